#pragma once
// The context menu of file-system items, as data: built apart from being shown, so the menu can
// be checked without a screen and run by any menu runner.
#include <QString>
#include <QStringList>
#include <vector>

namespace kv::shellverbs {

struct MenuItem {
    enum class Kind { Command, Separator, Submenu };
    Kind kind = Kind::Command;
    int id = 0;          // command id (first id + command offset); 0 for separators and submenus
    QString verb;        // canonical verb ("open", "cut", ...; "openwith:<desktop id>")
    QString text;        // caption with its "&" accelerator
    QString helpText;    // what the status bar says while the entry is highlighted
    bool enabled = true;
    bool isDefault = false;
    std::vector<MenuItem> children;  // a submenu's entries
};

class ShellMenu {
public:
    std::vector<MenuItem> items;

    bool isEmpty() const { return items.empty(); }
    const MenuItem* findById(int id) const;
    const MenuItem* findByVerb(const QString& verb) const;  // exact, case-sensitive
    // Every command id in order, submenus included.
    std::vector<const MenuItem*> commands() const;
};

struct MenuRequest {
    QStringList paths;        // the items, or the one folder whose background was clicked
    bool background = false;  // the menu of a folder's empty space
    bool canRename = false;   // offer "Rename" (the caller edits the name itself)
    bool canPaste = false;    // the clipboard holds files
    int firstId = 1;
};

// The items' menu: Open (default), Open with, Cut, Copy, Paste (one folder), Delete, Rename,
// Properties. The background menu: Paste, New Folder, Properties.
ShellMenu BuildShellMenu(const MenuRequest& request);

}  // namespace kv::shellverbs
