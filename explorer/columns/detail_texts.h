#pragma once
// The detail texts of the own report columns: size, type, modified date and attribute letters of
// one file-system item, read from the file itself.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

#include "explorer/listview/gx_types.h"
#include "platform/shell/item_id_list.h"
#include "platform/shell/shell_folder.h"

namespace kv::explorer {

// Bytes in KB, rounded to the nearest integer with halves to the even neighbour; 1 when that
// gives 0.
qint64 AbbreviatedSizeKB(qint64 bytes);
// "1,536" or "2KB" (with the locale's thousands separator).
QString SizeText(qint64 value, TGXSizeStyle style, const QLocale& locale = QLocale());
// The locale's short date (four-digit year), a blank and its long time without time zone; the
// time is left out at exactly midnight. Empty for an invalid date.
QString DateTimeText(const QDateTime& local, const QLocale& locale = QLocale());
// The namespace's type name of an item by its name alone; empty for a file whose name the MIME
// database does not know (the generic binary type counts as unknown). Files' names are looked up
// once per extension.
QString ItemTypeName(const shell::ItemIdList& absolutePidl);
// typeName, or for an unnamed type "ext File" when the path has an extension; else empty.
QString TypeText(const QString& typeName, const QString& path);
// The type text of a file-system file (the last item of absolutePidl, named fileName): what
// TypeText(ItemTypeName(absolutePidl), its path) gives, worked out once per name suffix, since
// names that share their last two suffixes share it. A sort by type asks it for every row.
QString FileTypeText(QByteArrayView fileName, const shell::ItemIdList& absolutePidl);
// The attribute letters: "R" read-only, "H" hidden, "C" compressed, in this order.
QString AttributeLetters(bool readOnly, bool hidden, bool compressed);

struct FileDetailRequest {
    QString path;             // the item's file-system path; empty when it has none
    bool showSize = false;    // a non-folder item that its folder reports as file-system item
    TGXSizeStyle sizeStyle = ssAbbreviated;
    QString typeName;         // ItemTypeName of the item
    bool compressed = false;  // the namespace reported the item compressed
    // The folder that listed the item: it answers for an item that is not a file here (the
    // attributes it reports stand in for the file's).
    shell::ShellFolderPtr folder;
    shell::ItemIdList relativePidl;
    // What the listing read of the item; when set, the file is not read again.
    std::optional<shell::FindData> listed;
    bool dateText = true;  // false: the date text stays empty (a sort by another column needs none)
};

struct FileDetails {
    QStringList texts;   // size, type, modified, attributes
    qint64 modified = 0; // ms since the epoch behind the date text; 0 when not found
    qint64 size = 0;     // KB (abbreviated) or bytes (full); 0 when not found
    bool found = false;
    bool hidden = false; // the row is drawn ghosted
};

// Reads the item's file (a link is followed), or else what its folder knows of it, and builds
// the four texts. An item that is not
// found gets empty size, date and attribute texts; its type text still comes from its name.
FileDetails ReadFileDetails(const FileDetailRequest& request, const QLocale& locale = QLocale());

}  // namespace kv::explorer
