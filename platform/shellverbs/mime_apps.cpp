/*
 * Answers which desktop applications open a MIME type, following the freedesktop layout of
 * mimeapps.list files, mimeinfo.cache files and .desktop entries. The constructor only fixes the
 * search order of files and folders from the XDG variables. Every query reads the files again, so
 * the object keeps no results between calls. appsFor walks the type and its ancestors, merges
 * defaults, added associations and cached or scanned entries, drops removed ones, and resolves
 * each id through find and readDesktopFile. commandLines splits an entry's Exec line with
 * splitExec and expands its field codes into argument arrays.
 */
#include "platform/shellverbs/mime_apps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

namespace kv::shellverbs {
namespace {
// A set variable counts only when it is an absolute path; an empty or relative value falls back,
// so XDG_CONFIG_HOME=".cfg" gives ~/.config.
QString envFolder(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() || !QDir::isAbsolutePath(value) ? fallback : value;
}

// The fallback list is split like the variable, and relative or empty entries are dropped, so
// "/a:rel::/b" gives ["/a", "/b"].
QStringList envFolders(const char* name, const QString& fallback) {
    QStringList folders;
    for (const QString& folder : qEnvironmentVariable(name, fallback).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder)) folders.append(folder);
    return folders;
}

// Desktop entry string escapes: \s \n \t \r \\ .
QString unescapeValue(const QString& value) {
    // An unknown escape keeps its backslash ("\q" stays "\q"), a lone trailing backslash is copied
    // as is, and "a\sb" becomes "a b".
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar c = value[++i];
        if (c == QLatin1Char('s')) out += QLatin1Char(' ');
        else if (c == QLatin1Char('n')) out += QLatin1Char('\n');
        else if (c == QLatin1Char('t')) out += QLatin1Char('\t');
        else if (c == QLatin1Char('r')) out += QLatin1Char('\r');
        else if (c == QLatin1Char('\\')) out += QLatin1Char('\\');
        else out += QLatin1Char('\\') + c;
    }
    return out;
}

// Reads the keys of one group of an ini-style file ("key" -> value).
QList<QPair<QString, QString>> readGroup(const QString& file, const QString& group) {
    // Keys come back in file order with repeats kept; an unreadable file, or one without the
    // group, gives an empty list. Lines before any header belong to no group, and a later header
    // of the same name enters the group again.
    QList<QPair<QString, QString>> entries;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return entries;
    bool inGroup = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The header must match exactly, case included, so "[desktop entry]" is a different
            // group.
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line with no "=" or one starting with "=" is skipped; both sides are trimmed, so "Name
        // = Viewer" gives ("Name", "Viewer").
        if (eq > 0) entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return entries;
}

// The trailing separator yields nothing, so "a.desktop;b.desktop;" gives two ids.
QStringList listValue(const QString& value) { return value.split(QLatin1Char(';'), Qt::SkipEmptyParts); }

// The given name comes first, then its canonical name when it was an alias, then each ancestor
// once; an unknown type gives just itself.
QStringList typeAndParents(const QString& mimeType) {
    QStringList types{mimeType};
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    if (type.isValid()) {
        if (type.name() != mimeType) types.append(type.name());
        for (const QString& parent : type.allAncestors())
            if (!types.contains(parent)) types.append(parent);
    }
    return types;
}
}  // namespace

// Both lists run from most to least important: config home, config dirs, data home, data dirs. In
// each folder the desktop-specific lists come first, so XDG_CURRENT_DESKTOP="KDE:GNOME" adds
// kde-mimeapps.list, gnome-mimeapps.list, then mimeapps.list.
MimeApps::MimeApps() {
    const QString configHome = envFolder("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    const QString dataHome = envFolder("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    const QStringList configDirs = envFolders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    const QStringList dataDirs = envFolders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    QStringList desktops;
    for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops.append(d.toLower());

    auto addMimeapps = [&](const QString& folder) {
        for (const QString& desktop : desktops) m_mimeappsFiles.append(folder + QLatin1Char('/') + desktop +
                                                                       QStringLiteral("-mimeapps.list"));
        m_mimeappsFiles.append(folder + QStringLiteral("/mimeapps.list"));
    };
    addMimeapps(configHome);
    for (const QString& d : configDirs) addMimeapps(d);
    addMimeapps(dataHome + QStringLiteral("/applications"));
    m_applicationDirs.append(dataHome + QStringLiteral("/applications"));
    for (const QString& d : dataDirs) {
        addMimeapps(d + QStringLiteral("/applications"));
        m_applicationDirs.append(d + QStringLiteral("/applications"));
    }
}

// Outside quotes only spaces and tabs split and backslashes are literal; inside double quotes a
// backslash escapes only ", `, $ and \. Quotes join with their neighbours, so a"b c" is the single
// argument "ab c", and "" alone gives an empty argument. An unclosed quote or a line of blanks
// gives nullopt.
std::optional<QStringList> MimeApps::splitExec(const QString& exec) {
    QStringList args;
    QString current;
    bool inQuotes = false, started = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size() &&
                       QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = started = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (started) args.append(current);
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (inQuotes) return std::nullopt;
    if (started) args.append(current);
    if (args.isEmpty()) return std::nullopt;
    return args;
}

// A repeated key takes its last value, and only the unlocalized Name counts, since "Name[de]" is
// another key. Hidden=true rejects the entry at once, and an entry without Name is named after its
// id, "org.example.Viewer.desktop" giving "org.example.Viewer".
std::optional<DesktopApp> MimeApps::readDesktopFile(const QString& file, const QString& id) {
    const auto entries = readGroup(file, QStringLiteral("Desktop Entry"));
    if (entries.isEmpty()) return std::nullopt;
    DesktopApp app;
    app.id = id;
    app.file = file;
    QString type;
    for (const auto& [key, value] : entries) {
        if (key == QLatin1String("Type")) type = value;
        else if (key == QLatin1String("Name")) app.name = unescapeValue(value);
        else if (key == QLatin1String("Exec")) app.exec = unescapeValue(value);
        else if (key == QLatin1String("Icon")) app.icon = unescapeValue(value);
        else if ((key == QLatin1String("Hidden")) && value == QLatin1String("true")) return std::nullopt;
    }
    if (type != QLatin1String("Application") || app.exec.isEmpty()) return std::nullopt;
    if (app.name.isEmpty()) app.name = QFileInfo(id).completeBaseName();
    return app;
}

QList<QStringList> MimeApps::commandLines(const DesktopApp& app, const QStringList& files) {
    const auto split = splitExec(app.exec);
    if (!split) return {};
    QStringList urls;
    // URIs are fully percent-encoded, so a space in a name becomes %20.
    for (const QString& f : files) urls.append(QUrl::fromLocalFile(f).toString(QUrl::FullyEncoded));

    bool single = false, any = false;
    for (const QString& arg : *split)
        for (const char* code : {"%f", "%u", "%F", "%U"})
            if (arg.contains(QLatin1String(code))) {
                any = true;
                single = single || code[1] == 'f' || code[1] == 'u';
            }
    auto expand = [&](const QStringList& paths, const QStringList& uris) {
        QStringList out;
        for (const QString& arg : *split) {
            // %F and %U standing alone become one argument per file; inside a longer argument they
            // take only the first file.
            if (arg == QLatin1String("%F")) { out += paths; continue; }
            if (arg == QLatin1String("%U")) { out += uris; continue; }
            // %i becomes two arguments, --icon and the icon name, or nothing when the entry has no
            // icon.
            if (arg == QLatin1String("%i")) {
                if (!app.icon.isEmpty()) out << QStringLiteral("--icon") << app.icon;
                continue;
            }
            QString expanded;
            for (qsizetype i = 0; i < arg.size(); ++i) {
                if (arg[i] != QLatin1Char('%') || i + 1 == arg.size()) { expanded += arg[i]; continue; }
                // %% gives a percent sign, %f and %F the first path, %u and %U the first URI
                // (empty when there are no files), %c the name and %k the entry's file.
                const QChar code = arg[++i];
                if (code == QLatin1Char('%')) expanded += QLatin1Char('%');
                else if (code == QLatin1Char('f') || code == QLatin1Char('F')) expanded += paths.value(0);
                else if (code == QLatin1Char('u') || code == QLatin1Char('U')) expanded += uris.value(0);
                else if (code == QLatin1Char('c')) expanded += app.name;
                else if (code == QLatin1Char('k')) expanded += app.file;
                // other field codes are deprecated and dropped
            }
            // An argument that began with a field code and expanded to nothing is dropped, so "%f"
            // with no files adds nothing, while "--in=%f" still adds "--in=".
            if (!expanded.isEmpty() || !arg.startsWith(QLatin1Char('%'))) out.append(expanded);
        }
        return out;
    };
    QList<QStringList> lines;
    if (any && single && files.size() > 1) {
        for (qsizetype i = 0; i < files.size(); ++i) lines.append(expand({files[i]}, {urls[i]}));
    } else {
        lines.append(expand(files, urls));
    }
    return lines;
}

// Ids containing ".." are refused before any path is built. Each folder tries the id as a name,
// then with its dashes turned into slashes from the left: "kde-foo-bar.desktop" tries
// kde-foo-bar.desktop, kde/foo-bar.desktop, then kde/foo/bar.desktop.
std::optional<DesktopApp> MimeApps::find(const QString& desktopId) const {
    if (desktopId.isEmpty() || desktopId.contains(QLatin1String(".."))) return std::nullopt;
    for (const QString& dir : m_applicationDirs) {
        // Desktop ids name subfolders with "-": "kde-foo.desktop" may be kde/foo.desktop.
        QString relative = desktopId;
        for (;;) {
            const QString path = dir + QLatin1Char('/') + relative;
            // The first existing file decides the answer; if it is hidden or not an application
            // the result is nullopt and later folders are not searched.
            if (QFileInfo(path).isFile()) return readDesktopFile(path, desktopId);
            const qsizetype dash = relative.indexOf(QLatin1Char('-'));
            if (dash < 0) break;
            relative[dash] = QLatin1Char('/');
        }
    }
    return std::nullopt;
}

MimeApps::Associations MimeApps::associationsFor(const QString& mimeType) const {
    Associations result;
    // Files are read in importance order, missing ones skipped, and each list keeps an id once, so
    // ids from more important files come first.
    for (const QString& file : m_mimeappsFiles) {
        if (!QFileInfo(file).isFile()) continue;
        for (const auto& [group, list] : {std::pair{QStringLiteral("Default Applications"), &result.defaults},
                                          std::pair{QStringLiteral("Added Associations"), &result.added},
                                          std::pair{QStringLiteral("Removed Associations"), &result.removed}}) {
            for (const auto& [key, value] : readGroup(file, group))
                if (key == mimeType)
                    for (const QString& id : listValue(value))
                        if (!list->contains(id)) list->append(id);
        }
    }
    return result;
}

// A folder's mimeinfo.cache, when present, is its whole answer; only folders without one are
// scanned.
QStringList MimeApps::cachedAppsFor(const QString& mimeType) const {
    QStringList ids;
    for (const QString& dir : m_applicationDirs) {
        const QString cache = dir + QStringLiteral("/mimeinfo.cache");
        if (QFileInfo(cache).isFile()) {
            for (const auto& [key, value] : readGroup(cache, QStringLiteral("MIME Cache")))
                if (key == mimeType)
                    for (const QString& id : listValue(value))
                        if (!ids.contains(id)) ids.append(id);
            continue;
        }
        // No cache: the entries themselves.
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The id is the path below the folder with slashes as dashes, "kde/foo.desktop" giving
            // "kde-foo.desktop", the form find turns back into a path.
            const QString id = QDir(dir).relativeFilePath(file).replace(QLatin1Char('/'), QLatin1Char('-'));
            for (const auto& [key, value] : readGroup(file, QStringLiteral("Desktop Entry")))
                if (key == QLatin1String("MimeType") && listValue(value).contains(mimeType) && !ids.contains(id))
                    ids.append(id);
        }
    }
    return ids;
}

// For each type, most specific first, come defaults, then added associations, then cached or
// scanned entries. An id is taken once across all types and counts as seen even when find cannot
// resolve it. A removal applies only to the type whose group lists it, so a parent type can still
// bring the same id back.
QList<DesktopApp> MimeApps::appsFor(const QString& mimeType) const {
    QList<DesktopApp> apps;
    QStringList seen;
    for (const QString& type : typeAndParents(mimeType)) {
        const Associations assoc = associationsFor(type);
        QStringList ids = assoc.defaults;
        ids += assoc.added;
        ids += cachedAppsFor(type);
        for (const QString& id : ids) {
            if (seen.contains(id) || assoc.removed.contains(id)) continue;
            seen.append(id);
            if (auto app = find(id)) apps.append(*app);
        }
    }
    return apps;
}

// The first of appsFor, so without a default association it is the first added or listed
// application.
std::optional<DesktopApp> MimeApps::defaultFor(const QString& mimeType) const {
    const QList<DesktopApp> apps = appsFor(mimeType);
    if (apps.isEmpty()) return std::nullopt;
    return apps.first();
}

}  // namespace kv::shellverbs
