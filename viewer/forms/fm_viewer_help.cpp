// The main window's help commands: the help file, the web site and the about box.
#include "platform/win/program_folder.h"
#include "platform/win/program_start.h"
#include "viewer/core/viewer_texts.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/forms/splash.h"
#include "viewer/widgets/focus_return.h"

namespace kv::viewer {

void TfmViewer::mmiHelpContentsClick() {
    ProgramStartRequest request;
    request.file = m_helpFile.isEmpty() ? ExecutableFolder() + QStringLiteral("/HELP/CORVANE.HLP") : m_helpFile;
    request.openDocument = true;
    ProgramStarter().startAndReport(request, this, [this, file = request.file](int result) {
        if (result <= 32) ShowMessage(QStringLiteral("The help file %1 cannot be opened: %2").arg(file, OpenFailureMessage(result)));
    });
}

void TfmViewer::mmiHelpVisitOurWebsiteClick() {
    ProgramStartRequest request;
    request.file = QString::fromLatin1(kWebAddress);
    request.openDocument = true;
    ProgramStarter().startAndReport(request, this, [this](int result) { ReportOpenFailure(result); });
}

void TfmViewer::mmiHelpAboutPlayerClick() {
    const FocusReturn focusReturn;
    TSplash about;
    ShowSplash(about, true);
}

}  // namespace kv::viewer
