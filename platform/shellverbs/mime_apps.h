#pragma once
// The desktop's applications for a MIME type, from the freedesktop mimeapps.list files and the
// applications' .desktop entries, and their command lines as argument arrays.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kv::shellverbs {

struct DesktopApp {
    QString id;    // "org.example.Viewer.desktop"
    QString name;  // Name=
    QString exec;  // Exec=, unescaped
    QString icon;
    QString file;  // the .desktop file
};

class MimeApps {
public:
    // Reads the XDG folders as the environment names them now.
    MimeApps();

    // The applications that open the type (its parent types included): the default first,
    // then added associations, then those whose entries list the type; removed ones left out.
    QList<DesktopApp> appsFor(const QString& mimeType) const;
    std::optional<DesktopApp> defaultFor(const QString& mimeType) const;
    std::optional<DesktopApp> find(const QString& desktopId) const;

    // A .desktop file's application entry; nullopt when it is hidden, not an application or has no Exec.
    static std::optional<DesktopApp> readDesktopFile(const QString& file, const QString& id);
    // The argument arrays (program first) that open files with app: one per file when the entry
    // takes a single file (%f, %u), one for all (%F, %U). Empty when the Exec line is malformed.
    static QList<QStringList> commandLines(const DesktopApp& app, const QStringList& files);
    // Exec= split into arguments by the desktop entry quoting rules; nullopt when malformed.
    static std::optional<QStringList> splitExec(const QString& exec);

private:
    struct Associations {
        QStringList defaults, added, removed;
    };
    Associations associationsFor(const QString& mimeType) const;
    QStringList cachedAppsFor(const QString& mimeType) const;

    QStringList m_mimeappsFiles;     // most important first
    QStringList m_applicationDirs;   // most important first
};

}  // namespace kv::shellverbs
