#include "viewer/forms/viewer_program.h"

#include <QApplication>
#include <QIcon>
#include <QStandardPaths>
#include <memory>

#include "explorer/columns/column_size_manager.h"
#include "platform/com/com_runtime.h"
#include "platform/shell/pidl_manager.h"
#include "viewer/forms/frm_add_file_type.h"
#include "viewer/forms/first_page_probe.h"
#include "viewer/forms/splash.h"
#include "viewer/forms/fm_viewer.h"

namespace kv::viewer {

TfmViewer* fmViewer = nullptr;

namespace {

// Module start-up and clean-up: the explorer's process-wide helpers before any view exists, and
// COM (for the flyer builder's object) around the whole program.
class ModuleStartUp {
public:
    ModuleStartUp() : m_result(CoInitialize(nullptr)) {
        shell::PidlManager();
        explorer::ColumnSizeManager();
    }
    ~ModuleStartUp() {
        if (SUCCEEDED(m_result)) CoUninitialize();
    }

private:
    HRESULT m_result;
};

}  // namespace

void UseProgramIconTheme() {
    // Desktops without a theme of their own get the one the install script brings.
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QLatin1String("hicolor")) return;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        if (!paths.contains(data + QStringLiteral("/icons"))) paths.append(data + QStringLiteral("/icons"));
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("Adwaita"));
}

int RunViewer(QApplication& app) {
    ModuleStartUp module;
    UseProgramIconTheme();
    std::unique_ptr<TfmViewer> window;
    std::unique_ptr<TfrmAddFileType> addFileType;
    auto makeForms = [&] {
        QApplication::setApplicationName(QStringLiteral("Tavolin Corvane"));
        QApplication::setApplicationDisplayName(QStringLiteral("Tavolin Corvane"));
        window = std::make_unique<TfmViewer>();
        fmViewer = window.get();
        addFileType = std::make_unique<TfrmAddFileType>();
        frmAddFileType = addFileType.get();
    };
    // A start-up measurement leaves out the splash: its fixed interval would be all it measured.
    const bool measuringStart = FirstPageProbe::Requested();
    if (measuringStart) {
        makeForms();
    } else {
        TSplash splash;
        ShowSplash(splash, false);
        splash.repaint();
        makeForms();
        // The splash stays until its timer has fired, however fast the window was made.
        while (!splash.CanClose()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (measuringStart) new FirstPageProbe(*window);
    window->showMaximized();
    const int result = app.exec();
    fmViewer = nullptr;
    frmAddFileType = nullptr;
    addFileType.reset();
    window.reset();  // before COM is shut down: it releases the flyer builder's object
    return result;
}

}  // namespace kv::viewer
