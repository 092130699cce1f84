/*
 * Names file types from the name alone. MimeTypeOfName asks a shared MIME database by extension,
 * and MimeTypeComment turns that type's comment into a capitalised label. TypeNameOf uses that
 * label, or else the upper-case extension or a bare "File" when the database has nothing.
 */
#include "platform/shell/mime_type_names.h"

#include <QMimeDatabase>

namespace kv::shell {

QMimeType MimeTypeOfName(const QString& fileName) {
    // Built on the first call and shared by every later lookup.
    static const QMimeDatabase db;
    return db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
}

QString MimeTypeComment(const QString& fileName) {
    const QMimeType type = MimeTypeOfName(fileName);
    // The default type is what the database answers for a name it cannot match, so it yields no
    // label.
    if (!type.isValid() || type.isDefault()) return {};
    QString name = type.comment();
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name.left(80);
}

QString TypeNameOf(const QString& fileName, bool isFolder) {
    if (isFolder) return QStringLiteral("Folder");
    QString name = MimeTypeComment(fileName);
    if (name.isEmpty()) {
        const int dot = fileName.lastIndexOf(QLatin1Char('.'));
        // "scan.raw3" has its dot at 4, so it gives "RAW3 File"; ".bashrc" (dot 0) and "name."
        // (dot last) give "File".
        name = dot > 0 && dot < fileName.size() - 1 ? fileName.mid(dot + 1).toUpper() + QStringLiteral(" File")
                                                   : QStringLiteral("File");
    }
    return name.left(80);
}

}  // namespace kv::shell
