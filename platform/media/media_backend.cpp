/*
 * Chooses Qt Multimedia's backend once per process and writes it to QT_MEDIA_BACKEND before Qt
 * reads it. PrepareMediaBackend gathers the inputs: the user's variable, the backend keys from
 * plugin metadata and, only when it could matter, whether GStreamer's playbin loads. It hands them
 * to ChooseMediaBackend, which holds the whole decision and changes nothing itself. The result is
 * cached in a function-local static, so every caller gets the same choice.
 */
#include "platform/media/media_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>

#include <dlfcn.h>

namespace kv::media {

namespace {

constexpr char kBackendVariable[] = "QT_MEDIA_BACKEND";
const QString kGStreamer = QStringLiteral("gstreamer");
const QString kFfmpeg = QStringLiteral("ffmpeg");

// GStreamer is looked up at run time, so that the program needs none of it to start.
bool PlaybinInstalled() {
    // Kept loaded: Qt's GStreamer backend uses the same library.
    void* gst = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    // Without the library, playbin cannot be present.
    if (!gst) return false;
    using InitCheck = int (*)(int*, char***, void**);
    using Find = void* (*)(const char*);
    using Unref = void (*)(void*);
    // A symbol that cannot be found counts as no playbin.
    auto init = reinterpret_cast<InitCheck>(dlsym(gst, "gst_init_check"));
    auto find = reinterpret_cast<Find>(dlsym(gst, "gst_element_factory_find"));
    auto unref = reinterpret_cast<Unref>(dlsym(gst, "gst_object_unref"));
    // GStreamer must be initialised before its factories are searched; with null arguments it
    // reads no command-line options.
    if (!init || !find || !unref || !init(nullptr, nullptr, nullptr)) return false;
    // find returns a new reference to the factory, dropped at once since only its presence
    // matters.
    void* factory = find("playbin");
    if (!factory) return false;
    unref(factory);
    return true;
}

}  // namespace

MediaBackendChoice ChooseMediaBackend(const QByteArray& userSetting, bool playbinInstalled,
                                      const QStringList& installedBackends) {
    MediaBackendChoice choice;
    // Qt matches the name exactly, case included.
    const QString named = QString::fromUtf8(userSetting);
    // Precedence is the user's name, even an unusable one, then GStreamer when playbin works, then
    // FFmpeg. With no setting, no playbin and {"ffmpeg", "gstreamer"} installed, FFmpeg is chosen
    // and written.
    const QString backend = !named.isEmpty()          ? named
                            : playbinInstalled && installedBackends.contains(kGStreamer) ? kGStreamer
                            : installedBackends.contains(kFfmpeg)                         ? kFfmpeg
                                                                                          : QString();
    if (backend.isEmpty()) {
        choice.reason = QStringLiteral("neither GStreamer's playbin nor Qt's FFmpeg media backend is installed");
    } else if (!installedBackends.contains(backend)) {
        // A user's name that matches no plugin key, "GStreamer" spelled with capitals included, is
        // refused with this reason.
        choice.reason = QStringLiteral("%1 names the media backend \"%2\", which is not installed")
                            .arg(QLatin1String(kBackendVariable), backend);
    } else if (backend == kGStreamer && !playbinInstalled) {
        // Reached only when the user named GStreamer, since GStreamer is never chosen otherwise
        // without playbin.
        choice.reason = QStringLiteral("GStreamer's playbin is not installed");
    } else {
        choice.usable = true;
        // GStreamer is Qt's own default here; only a change from it is written.
        if (named.isEmpty() && backend != kGStreamer) choice.setBackendTo = backend.toUtf8();
    }
    return choice;
}

QStringList InstalledMediaBackends() {
    static const QString kMediaPluginInterface = QStringLiteral("org.qt-project.Qt.QPlatformMediaPlugin");
    QStringList keys;
    for (const QString& pluginPath : QCoreApplication::libraryPaths()) {
        const QDir folder(pluginPath + QStringLiteral("/multimedia"));
        // Every file in each library path's multimedia folder is examined; the IID check skips
        // those that are not media plugins.
        for (const QString& file : folder.entryList(QDir::Files)) {
            // Reads the plugin's description only; the library is not loaded.
            const QJsonObject meta = QPluginLoader(folder.filePath(file)).metaData();
            if (meta.value(QStringLiteral("IID")).toString() != kMediaPluginInterface) continue;
            // A backend found under several library paths is listed once.
            for (const QJsonValue key : meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray())
                if (!keys.contains(key.toString())) keys << key.toString();
        }
    }
    return keys;
}

const MediaBackendChoice& PrepareMediaBackend() {
    // A function-local static is initialised once, even when first calls race.
    static const MediaBackendChoice choice = [] {
        const QByteArray user = qgetenv(kBackendVariable);
        const QStringList installed = InstalledMediaBackends();
        // GStreamer is only probed when it could be the one used.
        const bool mayUseGStreamer = installed.contains(kGStreamer) && (user.isEmpty() || user == "gstreamer");
        MediaBackendChoice made = ChooseMediaBackend(user, mayUseGStreamer && PlaybinInstalled(), installed);
        // Written here, before any multimedia object exists, so Qt's first read of the variable
        // sees it.
        if (!made.setBackendTo.isEmpty()) qputenv(kBackendVariable, made.setBackendTo);
        return made;
    }();
    return choice;
}

}  // namespace kv::media
