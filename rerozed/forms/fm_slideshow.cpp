#include "rerozed/forms/fm_slideshow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/desktop/screen_fit.h"
#include "platform/desktop/desktop_fonts.h"
#include "platform/desktop/readable_colors.h"
#include "platform/win/message_dialog.h"
#include "rerozed/core/quick_viewer_texts.h"

namespace kv::rerozed {

TfmSlideshow::TfmSlideshow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfmSlideshow"));
    setWindowTitle(QStringLiteral("Slideshow"));
    PairTextWithBackground(this, QColor(0xC0, 0xC0, 0xC0));  // silver

    auto* heading = new QLabel(QStringLiteral("You're about to start a slideshow!"), this);
    heading->setFont(BoldFont(heading->font(), 1.2));

    lbLocation = new QLabel(this);
    lbLocation->setObjectName(QStringLiteral("lbLocation"));
    lbLocation->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbLocation->setWordWrap(true);
    lbFiles = new QLabel(this);
    lbFiles->setObjectName(QStringLiteral("lbFiles"));
    edDelay = new QLineEdit(this);
    edDelay->setObjectName(QStringLiteral("edDelay"));
    edDelay->setMaximumWidth(60);
    cbLoop = new QCheckBox(QStringLiteral("Loop (Start over again when finished)"), this);
    cbLoop->setObjectName(QStringLiteral("cbLoop"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Location:"), this), 0, 0, Qt::AlignTop);
    grid->addWidget(lbLocation, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Files:"), this), 1, 0);
    grid->addWidget(lbFiles, 1, 1);
    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(new QLabel(QStringLiteral("Image Delay"), this));
    delayRow->addWidget(edDelay);
    delayRow->addWidget(new QLabel(QStringLiteral("(in seconds)"), this));
    delayRow->addStretch();

    btPlay = new QPushButton(QStringLiteral("&Play"), this);
    btPlay->setObjectName(QStringLiteral("btPlay"));
    btPlay->setToolTip(QStringLiteral("Close this window and start the slideshow"));
    btPlay->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("C&lose"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setToolTip(QStringLiteral("Close this window and cancel the slideshow"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btPlay);
    buttons->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(grid);
    layout->addLayout(delayRow);
    layout->addWidget(cbLoop);
    // The notes wrap on a narrow screen at a large font rather than widen the window past it.
    for (const QString& note : {QStringLiteral("NOTE: Use the [Esc] key to close the slideshow."),
                                QStringLiteral("Use the right mouse button to display this window again.")}) {
        auto* label = new QLabel(note, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    layout->addLayout(buttons);

    connect(btPlay, &QPushButton::clicked, this, &TfmSlideshow::btPlayClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    KeepOnScreen(this);
}

void TfmSlideshow::showEvent(QShowEvent* event) {
    edDelay->setText(QString::number(Delay));
    cbLoop->setChecked(Loop);
    // A window's least height leaves out wrapped lines; it opens as high as its lines are at its width.
    if (const int lines = heightForWidth(width()); lines > height()) resize(width(), lines);
    QDialog::showEvent(event);
}

void TfmSlideshow::btPlayClick() {
    const DelayCheck check = CheckSlideshowDelay(edDelay->text());
    switch (check.outcome) {
    case DelayCheck::Accepted:
        Delay = check.delay;
        Loop = cbLoop->isChecked();
        accept();
        return;
    case DelayCheck::NotANumber:
        MessageDlg(this, check.message, MsgDlgType::Information, mbOK);
        edDelay->setText(QStringLiteral("2"));
        break;
    case DelayCheck::TooSmall:
    case DelayCheck::TooLarge:
        MessageDlg(this, check.message, MsgDlgType::Error, mbOK);
        break;
    }
    edDelay->setFocus();
}

}  // namespace kv::rerozed
