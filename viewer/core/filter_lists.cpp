/*
 * Converts between mask strings, lists of masks and lists of bare file types, and cleans a type
 * the user typed. A mask string ends each mask with ";", as in "*.jpg;*.png;". Splitting relies on
 * that trailing ";", and joining and building from types produce it.
 */
#include "viewer/core/filter_lists.h"

#include "platform/routines/orvanta_routines.h"

namespace kv::viewer {

// The defaults come from the shared routines. A value outside the four kinds falls through to an
// empty string.
QString DefaultMaskString(MediaKind kind) {
    switch (kind) {
    case mkImages: return QString::fromLatin1(OrvantaRoutines::kImageMasks);
    case mkVideos: return QString::fromLatin1(OrvantaRoutines::kVideoMasks);
    case mkSounds: return QString::fromLatin1(OrvantaRoutines::kSoundMasks);
    case mkOthers: return QString::fromLatin1(OrvantaRoutines::kOtherMasks);
    }
    return {};
}

QString JoinFilterList(const TFileMaskList& masks) {
    QString joined;
    for (const QString& mask : masks) joined += mask + QLatin1Char(';');
    return joined;
}

TFileMaskList SplitFilterString(const QString& maskString) {
    QStringList masks = maskString.split(QLatin1Char(';'));
    // For "*.a;*.b;" the split gives "*.a", "*.b" and "", and the empty last part is dropped. A
    // string must therefore end its last mask with ";" to keep it.
    masks.removeLast();  // the text after the last ";" (all of it when there is none)
    return masks;
}

// Every "*" and "." is removed wherever it appears, so "*.jpg;*.tar.gz" gives "jpg" and "targz".
// With ";;", an empty type is added.
QStringList TypesOfMaskString(const QString& maskString) {
    QStringList types;
    QString type;
    for (const QChar c : maskString) {
        if (c == QLatin1Char('*') || c == QLatin1Char('.')) continue;
        if (c == QLatin1Char(';')) {
            types.append(type);
            type.clear();
        } else {
            type += c;
        }
    }
    if (!type.isEmpty()) types.append(type);
    return types;
}

QStringList FillTypeList(const QString& maskString) {
    QStringList types = TypesOfMaskString(maskString);
    // The empty entries left by ";;" are removed here.
    types.removeAll(QString());
    return types;
}

// Keeps the types whose name appears in the mask string, ignoring case and preserving the order of
// types.
QStringList CheckTypeList(const QStringList& types, const QString& maskString) {
    const QStringList named = TypesOfMaskString(maskString);
    QStringList checked;
    for (const QString& type : types)
        if (named.contains(type, Qt::CaseInsensitive)) checked.append(type);
    return checked;
}

QString MaskStringOfTypes(const QStringList& types) {
    QString masks;
    for (const QString& type : types) masks += QStringLiteral("*.") + type + QLatin1Char(';');
    return masks;
}

bool IsNewFileType(const QStringList& entries, const QString& type) {
    const QString wanted = type.toUpper();
    for (const QString& entry : entries)
        if (entry.toUpper() == wanted) return false;
    return true;
}

// For " *.jpg " the result is "JPG". On failure it returns an empty string and sets *error when it
// is given. On success *error is left untouched.
QString CleanTypedFileType(const QString& typed, QString* error) {
    QString type = typed.trimmed();
    type.remove(QLatin1Char('*')).remove(QLatin1Char('.'));
    type = type.trimmed();
    if (type.contains(QLatin1Char(';'))) {
        if (error) *error = QStringLiteral("A filetype cannot contain \";\".");
        return {};
    }
    if (type.isEmpty()) {
        if (error) *error = QStringLiteral("Enter a filetype, such as JPG.");
        return {};
    }
    return type.toUpper();
}

}  // namespace kv::viewer
