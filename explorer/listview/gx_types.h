#pragma once
// The enumerations and list types of the explorer views.
#include <QFlags>
#include <QStringList>

namespace kv::explorer {

// Full paths of folders to list one after the other, each ending in "/", a root before the
// folders below it.
using TFolderList = QStringList;

enum TGXFolderType { ftFolders = 0x1, ftNonFolders = 0x2, ftIncludeHidden = 0x4, ftIncludeSystem = 0x8 };
Q_DECLARE_FLAGS(TGXFolderTypes, TGXFolderType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGXFolderTypes)

enum TGXFilterOption { foFilterFolders = 0x1 };
Q_DECLARE_FLAGS(TGXFilterOptions, TGXFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGXFilterOptions)

enum TGXViewStyle { gvsIcon, gvsSmallIcon, gvsList, gvsReport, gvsThumb };
enum TGXRefreshType { rtNone, rtNormal, rtAggressive };
enum TGXSizeStyle { ssAbbreviated, ssFull };
enum TGXSortDirection { sdAsc, sdDesc };
enum TGXScrollBarStyle { ssNormal, ssFlat, ssNone };

enum TGXETVOption {
    tvoContextMenu = 0x1, tvoAllowRename = 0x2, tvoAllowDelete = 0x4, tvoAllowCopy = 0x8, tvoAllowCut = 0x10,
    tvoAllowPaste = 0x20, tvoAllowExecute = 0x40, tvoDragDrop = 0x80,
};
Q_DECLARE_FLAGS(TGXETVOptions, TGXETVOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGXETVOptions)

}  // namespace kv::explorer
