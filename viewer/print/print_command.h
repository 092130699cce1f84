#pragma once
// The main window's print commands: a progress window while the job is laid out, then the
// print preview, from which the user picks the printer and prints.
#include <QDialog>
#include <QSize>
#include <QStringList>

#include <QHash>

#include "viewer/print/print_document.h"
#include "viewer/print/print_job.h"

class QLabel;
class QPrinter;
class QProgressBar;
class QPushButton;

namespace kv::viewer {

class TfrmPrintProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintProgress(QWidget* parent = nullptr);
    bool Cancelled = false;
    QLabel* lPrint = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

enum class PrintKind { Singles, Thumbnails };

struct PrintRun {
    bool cancelled = false;
    QString error;  // a sheet stopped at a picture that could not be read
    TSPrint document;
    // What the document was laid out from, so that it can be laid out again for other paper
    // without reading the pictures again.
    PrintKind kind = PrintKind::Singles;
    QString folder;
    QSize printable;
    QStringList laidOut;                    // the files handed to the job, in order
    QHash<QString, PrintPicture> pictures;  // those of them that could be read
};

// Lays out the job for a printable area of `printable` (0.1 mm): singles, or a sheet of 300 x 300
// cells with 150-pixel thumbnails under the folder's path. The progress window, when given,
// shows each file and can cancel between pictures.
PrintRun LayOutPrintJob(PrintKind kind, const QStringList& paths, const QString& folder, QSize printable,
                        TfrmPrintProgress* progress);

// `run`'s job laid out again for a printable area of `printable`, from the pictures it read (the
// paper or its orientation was changed in the preview).
TSPrint LayOutAgain(const PrintRun& run, QSize printable);

// The printable area of the printer's page in 0.1 mm.
QSize PrintableArea(const QPrinter& printer);

// The whole command on the selected files; `owner` is disabled while the job is laid out.
void RunPrintCommand(QWidget* owner, PrintKind kind, const QStringList& selected, const QString& folder);

}  // namespace kv::viewer
