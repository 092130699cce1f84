#include "viewer/print/print_command.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/win/message_dialog.h"
#include "viewer/print/print_job.h"
#include "viewer/print/print_pictures.h"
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
}

void TfrmPrintProgress::showEvent(QShowEvent* event) {
    Cancelled = false;
    QDialog::showEvent(event);
}

void TfrmPrintProgress::closeEvent(QCloseEvent* event) {
    lPrint->clear();
    QDialog::closeEvent(event);
}

PrintRun LayOutPrintJob(PrintKind kind, const QStringList& paths, const QString& folder, QSize printable,
                        TfrmPrintProgress* progress) {
    PrintRun run;
    TPrint job(printable.width(), printable.height(), ReadPrintPicture);
    job.SetTitle(folder);
    if (kind == PrintKind::Singles)
        job.BeginSingles();
    else
        job.BeginThumbnailSheet(300, 300, 150);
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
        if (kind == PrintKind::Singles) {
            job.PrintSingle(path);
        } else if (!job.AddThumbnail(path, &run.error)) {
            break;
        }
    }
    // A Cancel pressed while the last picture was drawn still counts.
    if (progress && !run.cancelled && run.error.isEmpty()) {
        QCoreApplication::processEvents();
        run.cancelled = progress->Cancelled;
    }
    run.document = job.document();
    return run;
}

void RunPrintCommand(QWidget* owner, PrintKind kind, const QStringList& selected, const QString& folder) {
    if (selected.isEmpty()) {
        MessageDlg(QStringLiteral("Select files before you execute this command"), MsgDlgType::Information, mbOK);
        return;
    }
    // Disabling the owner while the job is laid out takes the focus from it.
    const FocusReturn focusReturn;
    QPrinter printer(QPrinter::HighResolution);
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    const QSize printable(int(area.width() * 10), int(area.height() * 10));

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

    QPrintPreviewDialog preview(&printer, owner);
    preview.setWindowTitle(QStringLiteral("Preview"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&run](QPrinter* target) {
        QPainter painter(target);
        DrawPrintDocument(run.document, painter, *target, target->resolution() / 254.0);
    });
    preview.exec();
}

}  // namespace kv::viewer
