/*
 * Moves file lists between paths and clipboard or drag payloads. Writing puts every path in three
 * formats at once, each built from the name's raw bytes. Reading prefers the copied-files format
 * and falls back to text/uri-list with a separate cut mark. Each line then passes through
 * LocalPathOfUri, which sorts it into a local file, a refused file URI with a reason, or something
 * that is no file. Refusals are gathered for one message, and putting an image on the clipboard
 * carries the file formats already there into the new payload.
 */
#include "platform/shellverbs/file_clipboard.h"

#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "platform/shell/native_path.h"
#include "platform/shellverbs/id_list_array.h"
#include "platform/shellverbs/message_lines.h"

#include <unistd.h>

namespace kv::shellverbs {
namespace {
// This computer's name as file URIs carry it, in lower case.
QByteArray ThisHostName() {
    // The last byte stays zero and is left out of the size, so the name is terminated even when it
    // is cut short. On failure the empty result never equals a non-empty host, so such URIs stay
    // refused.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return QByteArray(name).toLower();
}

// These are the formats that describe files, the ones the image payload carries over; the list is
// built once, on first use.
const QStringList& fileFormats() {
    static const QStringList formats{QString::fromLatin1(kCopiedFilesFormat), QString::fromLatin1(kUriListFormat),
                                     QString::fromLatin1(kCutSelectionFormat),
                                     QStringLiteral("text/plain"), QString::fromLatin1(kShellIdListArrayFormat)};
    return formats;
}
}  // namespace

std::unique_ptr<QMimeData> MakeFileClipboardData(const QStringList& paths, ClipboardOperation operation,
                                                 const QByteArray& idListArray) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    QByteArray copied = operation == ClipboardOperation::Cut ? "cut" : "copy";
    for (const QString& path : paths) {
        // From the name's bytes, so a name that is not UTF-8 keeps them.
        const QUrl url = QUrl::fromEncoded("file://" + kv::shell::PathToBytes(path).toPercentEncoding("/"));
        urls.append(url);
        copied += '\n' + url.toEncoded();
    }
    data->setUrls(urls);  // text/uri-list
    data->setData(QString::fromLatin1(kCopiedFilesFormat), copied);
    // Both conventions are written, so a reader of either one finds the operation.
    data->setData(QString::fromLatin1(kCutSelectionFormat), operation == ClipboardOperation::Cut ? "1" : "0");
    data->setText(paths.join(QLatin1Char('\n')));
    // The ID-list bytes are added only when the caller passes them.
    if (!idListArray.isEmpty()) data->setData(QString::fromLatin1(kShellIdListArrayFormat), idListArray);
    return data;
}

FileUriKind LocalPathOfUri(QByteArrayView uri, QString* path, QString* reason) {
    // The URI is trimmed first, so the '\r' that ends a text/uri-list line does not become part of
    // the name.
    uri = uri.trimmed();
    const qsizetype colon = uri.indexOf(':');
    // The scheme must be non-empty and equal "file" in any case; anything else is no file at all
    // rather than a refused one.
    if (colon <= 0 || uri.first(colon).toByteArray().toLower() != "file") return FileUriKind::NotAFile;
    QByteArrayView rest = uri.sliced(colon + 1);
    // The query and the fragment are no part of a file's name (a name's "?" and "#" are escaped).
    for (char delimiter : {'#', '?'})
        if (const qsizetype at = rest.indexOf(delimiter); at >= 0) rest = rest.first(at);
    if (rest.startsWith("//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf('/');
        // The host is compared decoded and in lower case, so "LOCALHOST" or an escaped host still
        // matches.
        const QByteArray host = QByteArray::fromPercentEncoding((slash < 0 ? rest : rest.first(slash)).toByteArray()).toLower();
        rest = slash < 0 ? QByteArrayView() : rest.sliced(slash);
        if (!host.isEmpty() && host != "localhost" && host != ThisHostName()) {
            *reason = QStringLiteral("it names a file on the computer \"%1\"; only files of this computer can be taken")
                          .arg(kv::shell::DisplayTextOfPath(kv::shell::PathFromBytes(host)));
            return FileUriKind::Refused;
        }
        if (rest.isEmpty()) {
            *reason = QStringLiteral("it names no file");
            return FileUriKind::Refused;
        }
    } else if (!rest.startsWith('/')) {
        *reason = QStringLiteral("it is a relative file address, which names no particular file");
        return FileUriKind::Refused;
    }
    // Escapes are decoded only after the cuts above, so an escaped '#' or '?' stays in the name
    // instead of cutting it short.
    const QByteArray bytes = QByteArray::fromPercentEncoding(rest.toByteArray());
    // For example, "a.jpg%00.png" decodes to a NUL byte and is refused rather than being read as
    // a.jpg.
    if (bytes.contains('\0')) {
        *reason = QStringLiteral("its name holds a NUL byte, which no file name can hold");
        return FileUriKind::Refused;
    }
    *path = kv::shell::PathFromBytes(bytes);
    return FileUriKind::LocalFile;
}

ClipboardFiles ReadClipboardFiles(const QMimeData* data) {
    ClipboardFiles files;
    // A null payload reads as no files with the copy operation.
    if (!data) return files;
    // The URIs are read from the payload's bytes: parsed into QUrl, a host or an escaped NUL
    // would be lost on the way to a path.
    QList<QByteArray> uris;
    const QString copiedFormat = QString::fromLatin1(kCopiedFilesFormat);
    const QString uriListFormat = QString::fromLatin1(kUriListFormat);
    if (data->hasFormat(copiedFormat)) {
        const QList<QByteArray> lines = data->data(copiedFormat).split('\n');
        // The first line names the operation and every later line is a URI; any first line other
        // than "cut" leaves the operation at copy.
        if (!lines.isEmpty() && lines.first().trimmed() == "cut") files.operation = ClipboardOperation::Cut;
        uris = lines.mid(1);
    } else if (data->hasFormat(uriListFormat)) {
        for (const QByteArray& line : data->data(uriListFormat).split('\n'))
            if (!line.trimmed().startsWith('#')) uris.append(line);  // text/uri-list comments
        // The cut mark counts only when text/uri-list is the source of the URIs.
        if (data->data(QString::fromLatin1(kCutSelectionFormat)).startsWith('1'))
            files.operation = ClipboardOperation::Cut;
    }
    // Empty lines, such as the one after a final newline, trim to nothing, have no colon and are
    // dropped as not a file.
    for (const QByteArray& uri : std::as_const(uris)) {
        QString path, reason;
        switch (LocalPathOfUri(uri, &path, &reason)) {
        case FileUriKind::LocalFile: files.paths.append(path); break;
        // The URI is shown trimmed and read as Latin-1, so its bytes appear as they came.
        case FileUriKind::Refused: files.refused.append(QStringLiteral("%1: %2").arg(QString::fromLatin1(uri.trimmed()), reason)); break;
        case FileUriKind::NotAFile: break;
        }
    }
    return files;
}

QString RefusedFilesMessage(const ClipboardFiles& files) {
    // An empty result means nothing was refused, so callers can tell from the text alone whether
    // to show a message.
    if (files.refused.isEmpty()) return {};
    return QStringLiteral("These items cannot be taken:\r") + MessageLines(files.refused);
}

void PutImageBesideFiles(QClipboard& clipboard, const QImage& image) {
    auto data = std::make_unique<QMimeData>();
    // Only formats already on the clipboard are carried over, byte for byte, so the file managers
    // still see the earlier copy.
    if (const QMimeData* current = clipboard.mimeData()) {
        for (const QString& format : fileFormats())
            if (current->hasFormat(format)) data->setData(format, current->data(format));
    }
    data->setImageData(image);
    clipboard.setMimeData(data.release());  // the clipboard takes ownership
}

}  // namespace kv::shellverbs
