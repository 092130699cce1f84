#include "flyer/maker/file_check_form.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/desktop/screen_fit.h"
#include "flyer/maker/maker_rules.h"
#include "platform/desktop/readable_colors.h"

namespace kv::flyer {

TFileCheckForm::TFileCheckForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFileCheckForm"));
    setWindowTitle(QStringLiteral("Checking File(s)..."));
    m_labFile = new QLabel(this);
    m_labFile->setObjectName(QStringLiteral("m_labFile"));
    // At least the width the shortening is measured for; wider glyphs must not clip the end.
    m_labFile->setMinimumWidth(kFileLabelWidth);
    const QColor navy(0x00, 0x00, 0x80);
    SetReadableTextColor(m_labFile, navy);
    m_pgrCheckProgress = new QProgressBar(this);
    m_pgrCheckProgress->setObjectName(QStringLiteral("m_pgrCheckProgress"));
    m_pgrCheckProgress->setTextVisible(false);
    m_pgrCheckProgress->setValue(0);
    m_labExpl = new QLabel(QStringLiteral("The following files are not available:"), this);
    m_labExpl->setObjectName(QStringLiteral("m_labExpl"));
    SetReadableTextColor(m_labExpl, navy);
    m_redInvFileLinks = new QPlainTextEdit(this);
    m_redInvFileLinks->setObjectName(QStringLiteral("m_redInvFileLinks"));
    m_redInvFileLinks->setReadOnly(true);
    m_redInvFileLinks->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_redInvFileLinks->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_redInvFileLinks->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
    m_btnContinue = new QPushButton(QStringLiteral("Con&tinue"), this);
    m_btnContinue->setObjectName(QStringLiteral("m_btnContinue"));
    connect(m_btnCancel, &QPushButton::clicked, this, &TFileCheckForm::m_btnCancelClick);
    connect(m_btnContinue, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnContinue);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_labFile);
    layout->addWidget(m_pgrCheckProgress);
    layout->addWidget(m_labExpl);
    layout->addWidget(m_redInvFileLinks, 1);
    layout->addLayout(buttons);

    const int average = QFontMetrics(m_labFile->font()).averageCharWidth();
    AverageCharWidth = average > 0 ? average : 7;
    m_labExpl->hide();
    m_redInvFileLinks->hide();
    m_btnContinue->hide();
    resize(kFileLabelWidth + 40, 113);
    KeepOnScreen(this);
}

void TFileCheckForm::ShowFile(const QString& path) {
    m_labFile->setText(ShortenedPath(path, kFileLabelWidth, AverageCharWidth));
}

void TFileCheckForm::AddMissing(const QString& path) {
    m_missing.append(path);
}

void TFileCheckForm::ShowMissingList() {
    // One line an entry, an empty name included; set once, however many entries there are.
    m_redInvFileLinks->setPlainText(m_missing.join(QLatin1Char('\n')));
    m_labFile->hide();
    m_pgrCheckProgress->hide();
    m_labExpl->show();
    m_redInvFileLinks->show();
    m_btnContinue->show();
    resize(width(), 219);
}

void TFileCheckForm::m_btnCancelClick() {
    CancelRequested = true;
    if (m_btnContinue->isVisible() || !m_btnContinue->isHidden()) reject();
}

}  // namespace kv::flyer
