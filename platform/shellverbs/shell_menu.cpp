/*
 * Builds the file context menu as a tree of MenuItem values and looks up entries in it. A Builder
 * numbers commands from the request's first id in creation order, leaving separators and submenus
 * at 0. The lookups walk the tree depth first, each parent before its children. BuildShellMenu
 * picks the folder-background layout or the items layout, and for files that share one MIME type
 * it adds an Open With submenu of the applications MimeApps lists.
 */
#include "platform/shellverbs/shell_menu.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include "platform/shell/native_path.h"
#include "platform/shellverbs/mime_apps.h"

namespace kv::shellverbs {
namespace {
// A pre-order search: each item is tested before its children, and the first match in menu order
// wins.
const MenuItem* findIn(const std::vector<MenuItem>& items, const auto& match) {
    for (const MenuItem& item : items) {
        if (match(item)) return &item;
        if (const MenuItem* found = findIn(item.children, match)) return found;
    }
    return nullptr;
}

// Submenus are not listed themselves, but their commands are, at the submenu's place in the order.
void collect(const std::vector<MenuItem>& items, std::vector<const MenuItem*>& out) {
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::Command) out.push_back(&item);
        collect(item.children, out);
    }
}

class Builder {
public:
    explicit Builder(int firstId) : m_next(firstId) {}
    MenuItem command(const QString& verb, const QString& text, const QString& help, bool enabled = true) {
        MenuItem item;
        // Ids follow creation order: with firstId 100 the background menu gets Paste 100, New
        // Folder 101 and Properties 102.
        item.id = m_next++;
        item.verb = verb;
        item.text = text;
        item.helpText = help;
        item.enabled = enabled;
        return item;
    }
    static MenuItem separator() {
        MenuItem item;
        item.kind = MenuItem::Kind::Separator;
        return item;
    }

private:
    int m_next;
};

// The type the items share, or empty when they differ.
QString commonMimeType(const QStringList& paths) {
    QMimeDatabase db;
    QString common;
    // Types come from QMimeDatabase for each path; an empty list gives an empty string.
    for (const QString& path : paths) {
        const QString type = db.mimeTypeForFile(path).name();
        if (!common.isEmpty() && type != common) return {};
        common = type;
    }
    return common;
}
}  // namespace

const MenuItem* ShellMenu::findById(int id) const {
    // Separators and submenus all have id 0, so an id of 0 or less never names a command.
    if (id <= 0) return nullptr;
    return findIn(items, [id](const MenuItem& item) { return item.kind == MenuItem::Kind::Command && item.id == id; });
}

const MenuItem* ShellMenu::findByVerb(const QString& verb) const {
    return findIn(items, [&verb](const MenuItem& item) {
        return item.kind == MenuItem::Kind::Command && item.verb == verb;
    });
}

std::vector<const MenuItem*> ShellMenu::commands() const {
    std::vector<const MenuItem*> out;
    collect(items, out);
    return out;
}

ShellMenu BuildShellMenu(const MenuRequest& request) {
    ShellMenu menu;
    Builder b(request.firstId);
    auto& items = menu.items;
    // With no paths the menu is empty, background menus included.
    if (request.paths.isEmpty()) return menu;

    if (request.background) {
        items.push_back(b.command(QStringLiteral("paste"), QStringLiteral("&Paste"),
                                  QStringLiteral("Inserts the items you have copied or cut into this folder."),
                                  request.canPaste));
        items.push_back(Builder::separator());
        items.push_back(b.command(QStringLiteral("newfolder"), QStringLiteral("New &Folder"),
                                  QStringLiteral("Creates a new, empty folder.")));
        items.push_back(Builder::separator());
        items.push_back(b.command(QStringLiteral("properties"), QStringLiteral("P&roperties"),
                                  QStringLiteral("Shows the properties of this folder.")));
        return menu;
    }

    const bool single = request.paths.size() == 1;
    // Only a lone folder gets Paste, which pastes into that folder.
    const bool singleFolder = single && kv::shell::IsDirectoryPath(request.paths.first());
    MenuItem open = b.command(QStringLiteral("open"), QStringLiteral("&Open"),
                              single ? QStringLiteral("Opens the selected item.")
                                     : QStringLiteral("Opens the selected items."));
    open.isDefault = true;
    items.push_back(open);

    // "Open with" lists the applications for the type the items share.
    bool anyFolder = false;
    for (const QString& path : request.paths) anyFolder = anyFolder || kv::shell::IsDirectoryPath(path);
    // Any folder in the selection leaves out Open With, and so do files of differing types or a
    // type no application opens.
    if (!anyFolder) {
        if (const QString type = commonMimeType(request.paths); !type.isEmpty()) {
            // A fresh MimeApps reads the XDG variables and files again on every build.
            const QList<DesktopApp> apps = MimeApps().appsFor(type);
            if (!apps.isEmpty()) {
                MenuItem with;
                with.kind = MenuItem::Kind::Submenu;
                with.text = QStringLiteral("Open Wit&h");
                with.helpText = QStringLiteral("Opens the selected items with the application you choose.");
                for (const DesktopApp& app : apps) {
                    QString caption = app.name;
                    // Doubling "&" keeps an application named "A&B" from gaining an accelerator;
                    // the help text keeps the plain name.
                    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
                    // These ids come right after Open and before Cut: with firstId 1 and two
                    // applications, Open is 1, the applications 2 and 3, and Cut 4.
                    with.children.push_back(b.command(QStringLiteral("openwith:") + app.id, caption,
                                                      QStringLiteral("Opens the selected items with %1.").arg(app.name)));
                }
                items.push_back(std::move(with));
            }
        }
    }
    items.push_back(Builder::separator());
    items.push_back(b.command(QStringLiteral("cut"), QStringLiteral("Cu&t"),
                              QStringLiteral("Removes the selected items and copies them onto the Clipboard.")));
    items.push_back(b.command(QStringLiteral("copy"), QStringLiteral("&Copy"),
                              QStringLiteral("Copies the selected items onto the Clipboard.")));
    // Paste is shown disabled, not left out, when the clipboard holds no files.
    if (singleFolder)
        items.push_back(b.command(QStringLiteral("paste"), QStringLiteral("&Paste"),
                                  QStringLiteral("Inserts the items you have copied or cut into the selected folder."),
                                  request.canPaste));
    items.push_back(Builder::separator());
    items.push_back(b.command(QStringLiteral("delete"), QStringLiteral("&Delete"),
                              QStringLiteral("Moves the selected items to the Trash.")));
    // Rename needs exactly one item and a caller that can edit names.
    if (request.canRename && single)
        items.push_back(b.command(QStringLiteral("rename"), QStringLiteral("Rena&me"),
                                  QStringLiteral("Renames the selected item.")));
    items.push_back(Builder::separator());
    items.push_back(b.command(QStringLiteral("properties"), QStringLiteral("P&roperties"),
                              QStringLiteral("Shows the properties of the selected items.")));
    return menu;
}

}  // namespace kv::shellverbs
