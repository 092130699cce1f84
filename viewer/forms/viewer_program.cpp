#include "viewer/forms/viewer_program.h"

#include <QApplication>
#include <QIcon>
#include <QStandardPaths>
#include <memory>

#include "platform/com/com_runtime.h"
#include "viewer/forms/splash.h"
#include "viewer/forms/viewer_window.h"

namespace kv::viewer {

TfmViewer* fmViewer = nullptr;

namespace {

// Module start-up and clean-up: COM for the flyer builder's object, around the whole program.
class ComApartment {
public:
    ComApartment() : m_result(CoInitialize(nullptr)) {}
    ~ComApartment() {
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
    ComApartment com;
    UseProgramIconTheme();
    std::unique_ptr<TfmViewer> window;
    {
        TSplash splash;
        ShowSplash(splash, false);
        splash.repaint();
        QApplication::setApplicationName(QStringLiteral("Tavolin Corvane"));
        QApplication::setApplicationDisplayName(QStringLiteral("Tavolin Corvane"));
        window = std::make_unique<TfmViewer>();
        fmViewer = window.get();
        // The splash stays until its timer has fired, however fast the window was made.
        while (!splash.CanClose()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    window->showMaximized();
    const int result = app.exec();
    fmViewer = nullptr;
    window.reset();  // before COM is shut down: it releases the flyer builder's object
    return result;
}

}  // namespace kv::viewer
