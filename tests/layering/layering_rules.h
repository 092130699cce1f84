#pragma once
// What may use what: the layers from the bottom up, and the libraries that must stay free of
// widgets.
#include <set>
#include <string>
#include <vector>

namespace kv::layering {

struct LayeringRules {
    // Top-level folders, lowest layer first; folders in one entry are one layer.
    std::vector<std::vector<std::string>> layers;
    // Folders above every layer (test support, benchmarks); a layer's own tests (files in a
    // tests/ folder, test programs) may use them, its code may not.
    std::set<std::string> testFolders;
    // Programs' and servers' folders: a server uses nothing of a program.
    std::set<std::string> programFolders;
    std::set<std::string> serverFolders;
    // Libraries whose sources include no QtWidgets header, directly or through our headers.
    std::set<std::string> widgetFreeLibraries;
    // Libraries that besides link no QtWidgets, directly or through the libraries they link.
    std::set<std::string> widgetFreeLinkLibraries;
    // The link names of QtWidgets.
    std::set<std::string> widgetsLinkNames = {"Qt6::Widgets", "Qt::Widgets"};
    // The header names QtWidgets installs ("QWidget", "qwidget.h", ...).
    std::set<std::string> qtWidgetsHeaders;
};

// The rules of this tree; qtWidgetsHeaders is left for the caller to fill.
LayeringRules ProjectLayeringRules();

}  // namespace kv::layering
