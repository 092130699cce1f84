#include "viewer/forms/frm_preferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/desktop/screen_fit.h"
#include "platform/desktop/vertical_scroll_area.h"
#include "platform/desktop/wrapping_button.h"
#include "platform/desktop/readable_colors.h"
#include "platform/win/message_dialog.h"
#include "viewer/core/kind_filters.h"
#include "viewer/core/player_settings.h"
#include "viewer/forms/frm_add_file_type.h"
#include "viewer/widgets/media_type_column.h"

namespace kv::viewer {

namespace {

const char kTraceHint[] = "Let the axis keep there values relative to each other";

QSlider* MakeBar(QWidget* parent, const char* name, const SizeRange& range, int position, int pageStep, int ticks) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(range.min, range.max);
    bar->setValue(position);
    bar->setPageStep(pageStep);
    bar->setTickInterval(ticks);
    bar->setTickPosition(QSlider::TicksBelow);
    return bar;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(48);
    return edit;
}

void SetTextIfDifferent(QLineEdit* edit, int value) {
    const QString text = QString::number(value);
    if (edit->text() != text) edit->setText(text);
}

}  // namespace

TfrmPreferences::TfrmPreferences(KindFilters& filters, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_filters(filters) {
    setObjectName(QStringLiteral("TfrmPreferences"));
    setWindowTitle(QStringLiteral("Options"));
    AskFileType = [this] { return AskNewFileType(this); };

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Each page scrolls up and down on a low screen; OK and Cancel stay in sight below.
    auto scrolling = [](QWidget* page) {
        auto* area = new VerticalScrollArea;
        area->setWidget(page);
        return area;
    };
    PageControl1->addTab(scrolling(BuildGeneralPage()), QStringLiteral("General"));
    PageControl1->addTab(scrolling(BuildFiletypesPage()), QStringLiteral("Filetypes"));
    PageControl1->addTab(scrolling(BuildDisplayPage()), QStringLiteral("Display"));

    btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &TfrmPreferences::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    // On a screen too narrow for the thumbnails' two groups side by side, one stands above the other.
    if (minimumSizeHint().width() > RoomForWindow(this).width()) {
        m_thumbLayout->setDirection(QBoxLayout::TopToBottom);
        layout->activate();  // the window's least size follows now, before it is fitted to the screen
    }
    resize(418, 360);
    ShowPositions();
    KeepOnScreen(this);
}

QWidget* TfrmPreferences::BuildGeneralPage() {
    auto* page = new QWidget;
    auto* background = new QGroupBox(QStringLiteral("Background"), page);
    panBackColor = new QPushButton(QStringLiteral("Background Color"), background);
    panBackColor->setObjectName(QStringLiteral("panBackColor"));
    panBackColor->setToolTip(QStringLiteral("Background Color"));
    panBackColor->setFlat(true);
    panBackColor->setAutoFillBackground(true);
    panBackColor->setMinimumHeight(26);
    connect(panBackColor, &QPushButton::clicked, this, &TfrmPreferences::ChooseBackColor);
    (new QVBoxLayout(background))->addWidget(panBackColor);
    SetBackColor(m_backColor);

    auto* thumbnails = new QGroupBox(QStringLiteral("Thumbnails"), page);
    auto* size = new QGroupBox(QStringLiteral("Size"), thumbnails);
    cbTraceMode = new QCheckBox(QStringLiteral("&Trace Mode"), size);
    cbTraceMode->setObjectName(QStringLiteral("cbTraceMode"));
    trThumbWidth = MakeBar(size, "trThumbWidth", kThumbSizeRange, 80, 10, 10);
    edWidth = MakeEdit(size, "edWidth");
    lbTrace = new QLabel(QStringLiteral("X"), size);
    lbTrace->setObjectName(QStringLiteral("lbTrace"));
    trThumbHeight = MakeBar(size, "trThumbHeight", kThumbSizeRange, 80, 10, 10);
    edHeight = MakeEdit(size, "edHeight");

    auto* space = new QGroupBox(QStringLiteral("Space between thumbnails"), thumbnails);
    cbSpaceTraceMode = new QCheckBox(QStringLiteral("&Trace Mode"), space);
    cbSpaceTraceMode->setObjectName(QStringLiteral("cbSpaceTraceMode"));
    trThumbSpaceWidth = MakeBar(space, "trThumbSpaceWidth", kThumbSpaceRange, 20, 10, 5);
    edThumbSpaceWidth = MakeEdit(space, "edThumbSpaceWidth");
    auto* spaceX = new QLabel(QStringLiteral("X"), space);
    trThumbSpaceHeight = MakeBar(space, "trThumbSpaceHeight", kThumbSpaceRange, 20, 5, 5);
    edThumbSpaceHeight = MakeEdit(space, "edThumbSpaceHeight");

    for (QCheckBox* box : {cbTraceMode, cbSpaceTraceMode}) {
        box->setChecked(true);
        box->setToolTip(QString::fromLatin1(kTraceHint));
        connect(box, &QCheckBox::toggled, this, &TfrmPreferences::TraceModeClick);
    }
    auto fillGroup = [](QGroupBox* group, QCheckBox* trace, QSlider* first, QLineEdit* firstEdit, QLabel* x,
                        QSlider* second, QLineEdit* secondEdit) {
        auto* grid = new QGridLayout(group);
        grid->addWidget(trace, 0, 0, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("Width:"), group), 1, 0);
        grid->addWidget(first, 1, 1);
        grid->addWidget(firstEdit, 1, 2);
        grid->addWidget(x, 2, 2, Qt::AlignHCenter);
        grid->addWidget(new QLabel(QStringLiteral("Height:"), group), 3, 0);
        grid->addWidget(second, 3, 1);
        grid->addWidget(secondEdit, 3, 2);
        grid->setVerticalSpacing(2);
    };
    fillGroup(size, cbTraceMode, trThumbWidth, edWidth, lbTrace, trThumbHeight, edHeight);
    fillGroup(space, cbSpaceTraceMode, trThumbSpaceWidth, edThumbSpaceWidth, spaceX, trThumbSpaceHeight,
              edThumbSpaceHeight);
    m_thumbLayout = new QHBoxLayout(thumbnails);
    m_thumbLayout->addWidget(size);
    m_thumbLayout->addWidget(space);

    connect(trThumbWidth, &QSlider::valueChanged, this,
            [this](int v) { SizeBarMoved(m_sizes, trThumbWidth, trThumbHeight, 0, v); });
    connect(trThumbHeight, &QSlider::valueChanged, this,
            [this](int v) { SizeBarMoved(m_sizes, trThumbWidth, trThumbHeight, 1, v); });
    connect(trThumbSpaceWidth, &QSlider::valueChanged, this,
            [this](int v) { SizeBarMoved(m_spaces, trThumbSpaceWidth, trThumbSpaceHeight, 0, v); });
    connect(trThumbSpaceHeight, &QSlider::valueChanged, this,
            [this](int v) { SizeBarMoved(m_spaces, trThumbSpaceWidth, trThumbSpaceHeight, 1, v); });
    for (QLineEdit* edit : {edWidth, edHeight, edThumbSpaceWidth, edThumbSpaceHeight})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditChanged(edit); });

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(background);
    layout->addWidget(thumbnails);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmPreferences::BuildFiletypesPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    for (const QString& text : {QStringLiteral("Choose the filetypes you want the Corvane to recognise."),
                                QStringLiteral("NOTE: Add filetypes by right clicking on the appropriate column.")}) {
        auto* label = new QLabel(text, page);
        label->setWordWrap(true);  // on a narrow screen at a large font
        layout->addWidget(label);
    }
    auto* columns = new QGridLayout;
    for (int kind = 0; kind < kMediaKindCount; ++kind) {
        auto* column = new MediaTypeColumn(MediaKind(kind), QAbstractItemView::SingleSelection, columns, page);
        column->caption->setStyleSheet(QStringLiteral("font-weight: bold"));
        column->AskFileType = [this] { return AskFileType ? AskFileType() : std::nullopt; };
        connect(column, &MediaTypeColumn::changed, this, [this] { Changed = true; });
        typeColumns[kind] = column;
        cbAll[kind] = column->cbAll;
        clb[kind] = column->clb;
        pmiAdd[kind] = column->pmiAdd;
        pmiDelete[kind] = column->pmiDelete;
    }
    layout->addLayout(columns, 1);
    cbDisableFilters = new WrappingCheckBox(QStringLiteral("Don't filter (Show all filetypes)"), page);
    cbDisableFilters->setObjectName(QStringLiteral("cbDisableFilters"));
    cbDisableFilters->setToolTip(QStringLiteral("Show all files disregarding its type"));
    connect(cbDisableFilters, &QCheckBox::toggled, this, &TfrmPreferences::DisableFiltersClick);
    btnRestore = new QPushButton(QStringLiteral("Restore to defaults"), page);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    connect(btnRestore, &QPushButton::clicked, this, &TfrmPreferences::btnRestoreClick);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cbDisableFilters);
    bottom->addStretch(1);
    bottom->addWidget(btnRestore);
    layout->addLayout(bottom);
    return page;
}

QWidget* TfrmPreferences::BuildDisplayPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* intro = new QLabel(QStringLiteral("Select the way you would like Corvane to handle thumbnail\nprocessing."), page);
    intro->setWordWrap(true);  // its lines wrap further on a narrow screen at a large font
    layout->addWidget(intro);
    rbDisplayOnDemand = new QRadioButton(QStringLiteral("Display on demand"), page);
    rbDisplayOnDemand->setObjectName(QStringLiteral("rbDisplayOnDemand"));
    rbDisplayOnDemand->setChecked(true);
    rbContiniusDisplay = new QRadioButton(QStringLiteral("Continius Display"), page);
    rbContiniusDisplay->setObjectName(QStringLiteral("rbContiniusDisplay"));
    auto explain = [page](const char* text) {
        auto* label = new QLabel(QString::fromLatin1(text), page);
        label->setWordWrap(true);
        label->setContentsMargins(22, 0, 0, 8);
        return label;
    };
    layout->addSpacing(8);
    layout->addWidget(rbDisplayOnDemand);
    layout->addWidget(explain("Thumbnails will be loaded after the user has stopped scrolling.\n"
                              "This will reduce CPU usage and memory."));
    layout->addWidget(rbContiniusDisplay);
    layout->addWidget(explain("Thumbnails will be loaded from the location it stopped until it\n"
                              "fills the currently visible pane."));
    layout->addStretch(1);
    return page;
}

void TfrmPreferences::SetBackColor(const QColor& color) {
    m_backColor = color;
    // The caption in the bitwise complement of the panel's colour; a mid grey is its own
    // complement near enough to hide the text, so there it is black or white.
    QColor text(~color.rgb() & 0xFFFFFF);
    const int distance = qAbs(text.red() - color.red()) + qAbs(text.green() - color.green()) +
                         qAbs(text.blue() - color.blue());
    if (distance < 192) text = color.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    panBackColor->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid gray; }")
                                    .arg(color.name(), text.name()));
}

void TfrmPreferences::ChooseBackColor() {
    const QColor chosen = QColorDialog::getColor(m_backColor, this, QStringLiteral("Background Color"));
    if (chosen.isValid()) SetBackColor(chosen);
}

void TfrmPreferences::PresetSizes(int width, int height, int spaceWidth, int spaceHeight) {
    m_sizes.Load(0, width);
    m_sizes.Load(1, height);
    m_spaces.Load(0, spaceWidth);
    m_spaces.Load(1, spaceHeight);
    ShowPositions();
}

void TfrmPreferences::ShowPositions() {
    m_syncing = true;
    const std::pair<QSlider*, int> bars[] = {{trThumbWidth, m_sizes.Position(0)},
                                              {trThumbHeight, m_sizes.Position(1)},
                                              {trThumbSpaceWidth, m_spaces.Position(0)},
                                              {trThumbSpaceHeight, m_spaces.Position(1)}};
    for (const auto& [bar, position] : bars) bar->setValue(position);
    SetTextIfDifferent(edWidth, m_sizes.Position(0));
    SetTextIfDifferent(edHeight, m_sizes.Position(1));
    SetTextIfDifferent(edThumbSpaceWidth, m_spaces.Position(0));
    SetTextIfDifferent(edThumbSpaceHeight, m_spaces.Position(1));
    for (QLineEdit* edit : {edWidth, edHeight, edThumbSpaceWidth, edThumbSpaceHeight}) ValidateEdit(edit);
    m_syncing = false;
}

void TfrmPreferences::SizeBarMoved(TracedSizePair& pair, QSlider* first, QSlider* second, int bar, int value) {
    if (m_syncing) return;
    pair.Move(bar, value);
    ShowPositions();
}

void TfrmPreferences::EditChanged(QLineEdit* edit) {
    if (m_syncing || !ValidateEdit(edit)) return;
    const int value = edit->text().trimmed().toInt();
    if (edit == edWidth) m_sizes.Move(0, value);
    else if (edit == edHeight) m_sizes.Move(1, value);
    else if (edit == edThumbSpaceWidth) m_spaces.Move(0, value);
    else m_spaces.Move(1, value);
    ShowPositions();
}

bool TfrmPreferences::ValidateEdit(QLineEdit* edit) {
    const bool sizeEdit = edit == edWidth || edit == edHeight;
    const bool valid = ParseSizeText(edit->text(), sizeEdit ? kThumbSizeRange : kThumbSpaceRange).has_value();
    // A valid entry in the palette's own text colour, a wrong one in a red that reads on its ground.
    QPalette palette = QApplication::palette(edit);
    if (!valid) palette.setColor(QPalette::Text, ReadableTextColor(Qt::red, palette.color(QPalette::Base)));
    edit->setPalette(palette);
    return valid;
}

void TfrmPreferences::TraceModeClick() {
    m_sizes.SetTracing(cbTraceMode->isChecked());
    m_spaces.SetTracing(cbSpaceTraceMode->isChecked());
    lbTrace->setVisible(cbTraceMode->isChecked());
}

QStringList TfrmPreferences::Types(MediaKind kind) const { return typeColumns[kind]->Types(); }

QStringList TfrmPreferences::CheckedTypes(MediaKind kind) const { return typeColumns[kind]->CheckedTypes(); }

bool TfrmPreferences::AnyItemChecked(MediaKind kind) const { return !CheckedTypes(kind).isEmpty(); }

void TfrmPreferences::DisableFiltersClick() {
    const bool enabled = !cbDisableFilters->isChecked();
    for (MediaTypeColumn* column : typeColumns) column->SetEnabled(enabled);
    Changed = true;
}

void TfrmPreferences::AddTypeClick(MediaKind kind) { typeColumns[kind]->AddTypeClick(); }

void TfrmPreferences::DeleteTypeClick(MediaKind kind) { typeColumns[kind]->DeleteTypeClick(); }

void TfrmPreferences::btnRestoreClick() {
    if (MessageDlg(QStringLiteral("Are you sure you want to restore filetypes to defaults"), MsgDlgType::Confirmation,
                   mbYes | mbNo) != mrYes)
        return;
    for (int kind = 0; kind < kMediaKindCount; ++kind) {
        MediaTypeColumn* column = typeColumns[kind];
        const QStringList types = FillTypeList(DefaultMaskString(MediaKind(kind)));
        column->FillTypeList(types);
        column->CheckTypeList(types);
        column->SyncAllBox();
    }
    Changed = true;
}

void TfrmPreferences::LoadSettings(bool fillLists) {
    StoredPlayerSettings stored;
    const bool opened = LoadPlayerSettings(stored);
    if (opened) {
        if (stored.disableFilters) cbDisableFilters->setChecked(*stored.disableFilters);
        if (stored.processingMethod) {
            if (*stored.processingMethod == pmContinuousDisplay) rbContiniusDisplay->setChecked(true);
            else rbDisplayOnDemand->setChecked(true);
        }
        for (int kind = 0; kind < kMediaKindCount; ++kind)
            m_filters.SplitGeneral(MediaKind(kind), stored.selectionLists[kind]);
        // Stored sizes are set each on its own: reading one must not move the other through Trace Mode.
        if (stored.thumbWidth) m_sizes.Load(0, *stored.thumbWidth);
        if (stored.thumbHeight) m_sizes.Load(1, *stored.thumbHeight);
        if (stored.thumbSpaceWidth) m_spaces.Load(0, *stored.thumbSpaceWidth);
        if (stored.thumbSpaceHeight) m_spaces.Load(1, *stored.thumbSpaceHeight);
    }
    ShowPositions();
    if (!fillLists) return;
    for (int kind = 0; kind < kMediaKindCount; ++kind) {
        MediaTypeColumn* column = typeColumns[kind];
        if (!stored.typeLists[kind].isEmpty()) {
            const QStringList types = FillTypeList(stored.typeLists[kind]);
            column->FillTypeList(types);
            column->CheckTypeList(CheckTypeList(types, stored.selectionLists[kind]));
            column->SyncAllBox();
        } else {
            column->FillTypeList(FillTypeList(DefaultMaskString(MediaKind(kind))));
            column->ApplyAllBox();
        }
    }
}

bool TfrmPreferences::SaveSettings() {
    PlayerSettingsToSave settings;
    for (int kind = 0; kind < kMediaKindCount; ++kind) {
        settings.typeLists[kind] = MaskStringOfTypes(Types(MediaKind(kind)));
        settings.selectionLists[kind] = MaskStringOfTypes(CheckedTypes(MediaKind(kind)));
        m_filters.SplitGeneral(MediaKind(kind), settings.selectionLists[kind]);
    }
    settings.thumbWidth = edWidth->text();
    settings.thumbHeight = edHeight->text();
    settings.thumbSpaceWidth = edThumbSpaceWidth->text();
    settings.thumbSpaceHeight = edThumbSpaceHeight->text();
    settings.disableFilters = cbDisableFilters->isChecked();
    settings.processingMethod = rbDisplayOnDemand->isChecked() ? pmDisplayOnDemand : pmContinuousDisplay;
    QString error;
    if (SavePlayerSettings(settings, &error)) return true;
    MessageDlg(error, MsgDlgType::Error, mbOK);
    return false;
}

void TfrmPreferences::btnOkClick() {
    bool anyChecked = false;
    for (int kind = 0; kind < kMediaKindCount; ++kind) anyChecked = anyChecked || AnyItemChecked(MediaKind(kind));
    if (!anyChecked) {
        MessageDlg(QStringLiteral("At least one filetype must be checked"), MsgDlgType::Information, mbOK);
        return;
    }
    const std::pair<QLineEdit*, SizeRange> edits[] = {{edWidth, kThumbSizeRange},
                                                      {edHeight, kThumbSizeRange},
                                                      {edThumbSpaceWidth, kThumbSpaceRange},
                                                      {edThumbSpaceHeight, kThumbSpaceRange}};
    for (const auto& [edit, range] : edits) {
        if (ParseSizeText(edit->text(), range)) continue;
        MessageDlg(QStringLiteral("Enter values between %1 and %2.").arg(range.min).arg(range.max),
                   MsgDlgType::Information, mbOK);
        edit->setFocus();
        return;
    }
    SaveSettings();
    accept();
}

void TfrmPreferences::showEvent(QShowEvent* event) {
    PageControl1->setCurrentIndex(StartPage);
    LoadSettings(true);
    Changed = false;
    ShowPositions();
    layout()->activate();  // its least size as the filled lists make it, before it is fitted to the screen
    // Larger than designed where a page needs it and the screen has room: the pages scroll only
    // on a screen too small for them.
    ShowScrollingContentWhole(this);
    QDialog::showEvent(event);
}

}  // namespace kv::viewer
