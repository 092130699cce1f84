#include "platform/shellverbs/file_clipboard.h"

#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "platform/shell/native_path.h"
#include "platform/shellverbs/id_list_array.h"

namespace kv::shellverbs {
namespace {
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
    data->setData(QString::fromLatin1(kCutSelectionFormat), operation == ClipboardOperation::Cut ? "1" : "0");
    data->setText(paths.join(QLatin1Char('\n')));
    if (!idListArray.isEmpty()) data->setData(QString::fromLatin1(kShellIdListArrayFormat), idListArray);
    return data;
}

ClipboardFiles ReadClipboardFiles(const QMimeData* data) {
    ClipboardFiles files;
    if (!data) return files;
    QList<QUrl> urls;
    const QString copiedFormat = QString::fromLatin1(kCopiedFilesFormat);
    if (data->hasFormat(copiedFormat)) {
        const QList<QByteArray> lines = data->data(copiedFormat).split('\n');
        if (!lines.isEmpty() && lines.first().trimmed() == "cut") files.operation = ClipboardOperation::Cut;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (!line.isEmpty()) urls.append(QUrl::fromEncoded(line));
        }
    } else if (data->hasUrls()) {
        urls = data->urls();
        if (data->data(QString::fromLatin1(kCutSelectionFormat)).startsWith('1'))
            files.operation = ClipboardOperation::Cut;
    }
    for (const QUrl& url : urls) {
        if (!url.isLocalFile() || url.toLocalFile().isEmpty()) continue;
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        files.paths.append(kv::shell::PathFromBytes(bytes));
    }
    return files;
}

void PutImageBesideFiles(QClipboard& clipboard, const QImage& image) {
    auto data = std::make_unique<QMimeData>();
    if (const QMimeData* current = clipboard.mimeData()) {
        for (const QString& format : fileFormats())
            if (current->hasFormat(format)) data->setData(format, current->data(format));
    }
    data->setImageData(image);
    clipboard.setMimeData(data.release());  // the clipboard takes ownership
}

}  // namespace kv::shellverbs
