#include "viewer/forms/file_details_panel.h"

#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QtMath>
#include <QVBoxLayout>

#include "platform/routines/orvanta_routines.h"
#include "viewer/preview/file_palette.h"
#include "viewer/preview/picture_comments.h"
#include "viewer/widgets/elided_label.h"
#include "viewer/widgets/link_label.h"

namespace kv::viewer {

namespace {

QLabel* Value(QWidget* parent, const char* name, int width = 0) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    if (width > 0) label->setFixedWidth(width);
    return label;
}

QFrame* HiddenPanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->hide();
    return panel;
}

void SetWithHint(QLabel* label, const QString& text) {
    label->setText(text);
    label->setToolTip(text);
}

}  // namespace

FileDetailsPanel::FileDetailsPanel(std::unique_ptr<media::MediaPlayer> player, std::function<QString()> selectedPath,
                                   QWidget* parent)
    : QFrame(parent), m_player(std::move(player)), m_control(*m_player), m_selectedPath(std::move(selectedPath)) {
    setObjectName(QStringLiteral("pnFileDetails"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    auto* facts = new QFormLayout;
    facts->setContentsMargins(0, 0, 0, 0);
    // A value too wide to stand beside its caption in a narrow pane (a date in a large font)
    // goes under it, whole.
    facts->setRowWrapPolicy(QFormLayout::WrapLongRows);
    lbFilename = new ElidedLabel(this);  // a long name elides rather than widen the folder pane
    lbFilename->setObjectName(QStringLiteral("lbFilename"));
    lbSize = Value(this, "lbSize");
    lbType = Value(this, "lbType");
    lbDate = Value(this, "lbDate");
    lbHeight = Value(this, "lbHeight");
    lbWidth = Value(this, "lbWidth");
    facts->addRow(QStringLiteral("Details of:"), lbFilename);
    facts->addRow(QStringLiteral("Size (Kb):"), lbSize);
    facts->addRow(QStringLiteral("Type:"), lbType);
    facts->addRow(QStringLiteral("Date:"), lbDate);
    facts->addRow(new QLabel(QStringLiteral("Thumbnail Size:"), this));
    facts->addRow(QStringLiteral("Height (Pixels):"), lbHeight);
    facts->addRow(QStringLiteral("Width (Pixels):"), lbWidth);
    column->addLayout(facts);

    auto link = [this](const char* name, const QString& text, const QString& hint, int tag) {
        auto* label = new LinkLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setToolTip(hint);
        label->setStyleSheet(QStringLiteral("color: blue;"));
        label->setProperty("Tag", tag);
        connect(label, &LinkLabel::activated, this, [this, label] { lbPlayClick(label); });
        label->hide();
        return label;
    };
    lbPlay = link("lbPlay", MediaControl::kPlay, QStringLiteral("Play this multimedia file"), 1);
    lbStop = link("lbStop", QStringLiteral("Stop"), QStringLiteral("Stop!"), MediaControl::kStopped);
    auto* links = new QHBoxLayout;
    links->addWidget(lbPlay);
    links->addWidget(lbStop);
    links->addStretch(1);
    column->addLayout(links);

    pnImage = HiddenPanel(this, "pnImage");
    auto* image = new QVBoxLayout(pnImage);
    image->setContentsMargins(0, 0, 0, 0);
    image->addWidget(new QLabel(QStringLiteral("Comments in File:"), pnImage));
    ImageComment = new QPlainTextEdit(pnImage);
    ImageComment->setObjectName(QStringLiteral("ImageComment"));
    ImageComment->setReadOnly(true);
    // It asks for a few lines and takes whatever height the page has beyond them: its own 192
    // pixels would make the Info page scroll in a window of the designed size. Longer comments
    // scroll inside it.
    ImageComment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    ImageComment->setMinimumHeight(4 * ImageComment->fontMetrics().lineSpacing() + 2 * ImageComment->frameWidth() +
                                   2 * qCeil(ImageComment->document()->documentMargin()));
    image->addWidget(ImageComment, 1);

    pnMP3 = HiddenPanel(this, "pnMP3");
    auto* tag = new QFormLayout(pnMP3);
    tag->setContentsMargins(0, 0, 0, 0);
    lbTitle = Value(pnMP3, "lbTitle", 150);
    lbArtist = Value(pnMP3, "lbArtist", 150);
    lbAlbum = Value(pnMP3, "lbAlbum", 150);
    lbYear = Value(pnMP3, "lbYear", 150);
    lbGenre = Value(pnMP3, "lbGenre", 150);
    tag->addRow(QStringLiteral("Title:"), lbTitle);
    tag->addRow(QStringLiteral("Artist:"), lbArtist);
    tag->addRow(QStringLiteral("Album:"), lbAlbum);
    tag->addRow(QStringLiteral("Year:"), lbYear);
    tag->addRow(QStringLiteral("Genre:"), lbGenre);

    pnVideo = HiddenPanel(this, "pnVideo");
    pnVideo->setAutoFillBackground(true);
    QPalette silver = pnVideo->palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    pnVideo->setPalette(silver);
    pnVideo->setMinimumHeight(120);
    pnVideo->installEventFilter(this);

    lbMediaErrorMsg = Value(pnMP3, "lbMediaErrorMsg");
    lbMediaErrorMsg->setText(QStringLiteral("Unable to play media"));
    lbMediaErrorMsg->setStyleSheet(QStringLiteral("color: red;"));
    tag->addRow(lbMediaErrorMsg);
    lbMediaErrorMsg->hide();

    column->addWidget(pnImage, 1);
    column->addWidget(pnMP3);
    column->addWidget(pnVideo, 1);
    column->addStretch(0);

    // The keys go from Play to Stop and on to the comments, whatever was made between them.
    setTabOrder(lbPlay, lbStop);
    setTabOrder(lbStop, ImageComment);

    m_player->OnNotify = [this] { oVidNotify(); };
}

FileDetailsPanel::~FileDetailsPanel() { m_player->OnNotify = nullptr; }

void FileDetailsPanel::moveErrorOnto(QFrame* panel) {
    if (lbMediaErrorMsg->parentWidget() == panel) return;
    lbMediaErrorMsg->setParent(panel);
    if (auto* form = qobject_cast<QFormLayout*>(panel->layout())) form->addRow(lbMediaErrorMsg);
    else lbMediaErrorMsg->move(4, 2);
}

void FileDetailsPanel::ShowFileDetails(const QString& fileName, int thumbWidth, int thumbHeight) {
    m_control.HideError();
    lbMediaErrorMsg->hide();
    lbFilename->setText(QFileInfo(fileName).fileName());
    TFilePalette palette;
    SetWithHint(lbWidth, QString::number(thumbWidth));
    SetWithHint(lbHeight, QString::number(thumbHeight));
    palette.ReadFile(fileName);
    SetWithHint(lbSize, palette.SizeText);
    SetWithHint(lbType, QFileInfo(fileName).suffix().toUpper());
    SetWithHint(lbDate, palette.DateText);
    SetWithHint(lbTitle, palette.Title);
    SetWithHint(lbArtist, palette.Artist);
    SetWithHint(lbAlbum, palette.Album);
    SetWithHint(lbYear, palette.Year);
    SetWithHint(lbGenre, palette.Genre);

    if (OrvantaRoutines::IsImageFile(fileName)) {
        // Read straight through: a selection change cannot slip in between two files' lines.
        ImageComment->setPlainText(ReadPictureComments(fileName).join(QLatin1Char('\n')));
        pnImage->show();
    } else {
        pnImage->hide();
    }
    const bool sound = OrvantaRoutines::IsSoundFile(fileName);
    const bool video = OrvantaRoutines::IsVideoFile(fileName);
    pnMP3->setVisible(sound);
    if (sound) {
        moveErrorOnto(pnMP3);
        m_control.Select();
    }
    if (video) {
        if (m_player->Mode() != media::TMPModes::mpPlaying) {
            pnVideo->show();
            moveErrorOnto(pnVideo);
            m_control.Select();
        }
    } else {
        pnVideo->hide();
    }
    lbPlay->setVisible(sound || video);
    lbStop->setVisible(sound || video);
    showControlState();
}

void FileDetailsPanel::lbPlayClick(QLabel* sender) {
    const QString selected = m_selectedPath ? m_selectedPath() : QString();
    if (sender->property("Tag").toInt() == 1) {
        if (OrvantaRoutines::IsVideoFile(selected)) LayoutVideo();
        m_control.Play(selected);
    } else {
        m_control.Stop(selected);
    }
    showControlState();
}

void FileDetailsPanel::LayoutVideo() {
    const int width = pnVideo->width();
    m_player->SetDisplay(pnVideo, QRect(QPoint(0, 20), QPoint(width - 1, int(width * 0.7) - 1)));
}

void FileDetailsPanel::oVidNotify() {
    m_control.Notify();
    showControlState();
}

void FileDetailsPanel::showControlState() {
    lbPlay->setText(m_control.PlayText());
    lbPlay->setStyleSheet(m_control.PlayGreen() ? QStringLiteral("color: green;") : QStringLiteral("color: blue;"));
    lbStop->setProperty("Tag", m_control.StopTag());
    lbMediaErrorMsg->setVisible(m_control.ErrorShown());
    lbMediaErrorMsg->setToolTip(m_control.Error());
}

bool FileDetailsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnVideo && event->type() == QEvent::Resize &&
        m_player->Mode() != media::TMPModes::mpNotReady)
        LayoutVideo();
    return QFrame::eventFilter(watched, event);
}

}  // namespace kv::viewer
