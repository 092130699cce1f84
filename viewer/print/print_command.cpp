#include "viewer/print/print_command.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/desktop/screen_fit.h"
#include "platform/win/message_dialog.h"
#include "viewer/print/print_job.h"
#include "viewer/print/print_pictures.h"
#include "viewer/print/print_preview.h"
#include "viewer/widgets/focus_return.h"

namespace kv::viewer {

TfrmPrintProgress::TfrmPrintProgress(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmPrintProgress"));
    setWindowTitle(QStringLiteral("Printing..."));
    lPrint = new QLabel(this);
    lPrint->setObjectName(QStringLiteral("lPrint"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        Cancelled = true;
        close();
    });
    auto* row = new QHBoxLayout;
    row->addWidget(ProgressBar1, 1);
    row->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lPrint);
    layout->addLayout(row);
    resize(359, 84);
    KeepOnScreen(this);
}

void TfrmPrintProgress::showEvent(QShowEvent* event) {
    Cancelled = false;
    QDialog::showEvent(event);
}

void TfrmPrintProgress::closeEvent(QCloseEvent* event) {
    lPrint->clear();
    QDialog::closeEvent(event);
}

namespace {

void BeginJob(TPrint& job, PrintKind kind, const QString& folder) {
    job.SetTitle(folder);
    if (kind == PrintKind::Singles)
        job.BeginSingles();
    else
        job.BeginThumbnailSheet(300, 300, 150);
}

// False when a sheet stops at the picture.
bool AddToJob(TPrint& job, PrintKind kind, const QString& path, QString* error) {
    if (kind == PrintKind::Singles) {
        job.PrintSingle(path);
        return true;
    }
    return job.AddThumbnail(path, error);
}

}  // namespace

QSize PrintableArea(const QPrinter& printer) {
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    return QSize(int(area.width() * 10), int(area.height() * 10));
}

PrintRun LayOutPrintJob(PrintKind kind, const QStringList& paths, const QString& folder, QSize printable,
                        TfrmPrintProgress* progress) {
    PrintRun run;
    run.kind = kind;
    run.folder = folder;
    run.printable = printable;
    TPrint job(printable.width(), printable.height(),
               [&run](const QString& path, int thumbSize, PrintPicture* picture, QString* error) {
                   if (!ReadPrintPicture(path, thumbSize, picture, error)) return false;
                   run.pictures.insert(path, *picture);
                   return true;
               });
    BeginJob(job, kind, folder);
    if (progress) {
        progress->ProgressBar1->setRange(0, int(paths.size()));
        progress->ProgressBar1->setValue(0);
    }
    for (const QString& path : paths) {
        // The one pending-message pass per picture lets Cancel reach the job.
        QCoreApplication::processEvents();
        if (progress && progress->Cancelled) {
            run.cancelled = true;
            break;
        }
        if (progress) {
            progress->lPrint->setText(QFileInfo(path).fileName());
            progress->ProgressBar1->setValue(progress->ProgressBar1->value() + 1);
        }
        run.laidOut << path;
        if (!AddToJob(job, kind, path, &run.error)) break;
    }
    // A Cancel pressed while the last picture was drawn still counts.
    if (progress && !run.cancelled && run.error.isEmpty()) {
        QCoreApplication::processEvents();
        run.cancelled = progress->Cancelled;
    }
    run.document = job.document();
    return run;
}

TSPrint LayOutAgain(const PrintRun& run, QSize printable) {
    TPrint job(printable.width(), printable.height(),
               [&run](const QString& path, int, PrintPicture* picture, QString* error) {
                   const auto read = run.pictures.constFind(path);
                   if (read == run.pictures.constEnd()) {
                       *error = run.error;
                       return false;
                   }
                   *picture = *read;
                   return true;
               });
    BeginJob(job, run.kind, run.folder);
    QString ignored;
    for (const QString& path : run.laidOut)
        if (!AddToJob(job, run.kind, path, &ignored)) break;
    return job.document();
}

void RunPrintCommand(QWidget* owner, PrintKind kind, const QStringList& selected, const QString& folder) {
    if (selected.isEmpty()) {
        MessageDlg(QStringLiteral("Select files before you execute this command"), MsgDlgType::Information, mbOK);
        return;
    }
    // Disabling the owner while the job is laid out takes the focus from it.
    const FocusReturn focusReturn;
    QPrinter printer(QPrinter::HighResolution);
    const QSize printable = PrintableArea(printer);

    // Not a child of the owner: disabling the owner would disable Cancel with it. It still
    // stays above the owner's window.
    TfrmPrintProgress progress;
    if (owner) {
        progress.winId();
        if (QWindow* ownerWindow = owner->window()->windowHandle())
            progress.windowHandle()->setTransientParent(ownerWindow);
    }
    PrintRun run;
    {
        if (owner) owner->setEnabled(false);
        const auto restore = qScopeGuard([owner, &progress] {
            if (owner) owner->setEnabled(true);
            if (progress.isVisible()) progress.close();
        });
        progress.show();
        run = LayOutPrintJob(kind, selected, folder, printable, &progress);
    }
    if (run.cancelled) return;
    if (!run.error.isEmpty()) MessageDlg(run.error, MsgDlgType::Error, mbOK);

    PrintPreview preview(&printer, owner);
    preview.setWindowTitle(QStringLiteral("Preview"));
    QObject::connect(&preview, &PrintPreview::paintRequested, &preview, [&run](QPrinter* target) {
        // Paper or orientation picked in the preview gets a layout of its own.
        const QSize printable = PrintableArea(*target);
        if (printable != run.printable) {
            run.document = LayOutAgain(run, printable);
            run.printable = printable;
        }
        QPainter painter(target);
        DrawPrintDocument(run.document, painter, *target, target->resolution() / 254.0);
    });
    preview.exec();
}

}  // namespace kv::viewer
