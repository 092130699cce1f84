#include "explorer/thumbnails/disk_cache.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

#include "explorer/routines/orvanta_routines.h"

namespace kv::explorer {
namespace {

// The folder part of a picture's path, without a trailing "/" except for the root.
QString FolderOf(const QString& fileName) {
    const QString absolute = QFileInfo(fileName).absoluteFilePath();
    const int slash = int(absolute.lastIndexOf(QLatin1Char('/')));
    return slash <= 0 ? QStringLiteral("/") : absolute.left(slash);
}

QString NameOf(const QString& fileName) {
    return QFileInfo(fileName).fileName();
}

}  // namespace

void TDiskCache::SetCacheFolder(const QString& Base) {
    QString folder = Base;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    CacheFolder = folder + QStringLiteral("Thumbnails/");
    QDir().mkdir(CacheFolder);
}

HRESULT TDiskCache::HashName(const QString& Name, QString& Hash) {
    QString text = Name;
    const QFileInfo info(Name);
    if (!Name.isEmpty() && info.isDir()) text = QDir::cleanPath(info.absoluteFilePath());
    quint32 h = 0;
    for (const QChar c : text) h ^= (h << 5) + (h >> 2) + c.unicode();
    Hash = QString::number(h);
    return S_OK;
}

QString TDiskCache::EntryPath(const QString& FileName) const {
    QString folderHash, nameHash;
    HashName(FolderOf(FileName), folderHash);
    HashName(NameOf(FileName), nameHash);
    return CacheFolder + folderHash + QLatin1Char('/') + nameHash;
}

HRESULT TDiskCache::Load(const QString& FileName, QVariant& Data, const QDateTime& Stamp) {
    Data = QVariant();
    const QString entry = EntryPath(FileName);
    if (!QFileInfo::exists(entry)) return S_OK;
    if (OrvantaRoutines::GetFileDate(entry) != Stamp) {
        QFile::remove(entry);
        return S_OK;
    }
    QFile file(entry);
    if (!file.open(QIODevice::ReadOnly)) {
        LastError = QStringLiteral("Cannot open \"%1\": %2").arg(entry, file.errorString());
        return E_FAIL;
    }
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    stream.write(file.readAll());
    if (file.error() != QFileDevice::NoError) {
        LastError = QStringLiteral("Cannot read \"%1\": %2").arg(entry, file.errorString());
        return E_FAIL;
    }
    OrvantaRoutines::StreamToVariant(stream, Data);
    return S_OK;
}

HRESULT TDiskCache::Store(const QString& FileName, const QVariant& Data, const QDateTime& Stamp) {
    QString folderHash;
    HashName(FolderOf(FileName), folderHash);
    const QString folder = CacheFolder + folderHash;
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) return E_FAIL;

    QBuffer stream;
    if (!OrvantaRoutines::VariantToStream(Data, stream)) return E_FAIL;
    const QByteArray bytes = stream.data();
    const QString entry = EntryPath(FileName);
    // Written under a temporary name in the same folder and renamed over the entry, so a reader
    // finds either the old entry, nothing, or the whole new one. The temporary file is dated
    // before the rename, so the entry never appears with a wrong date. It is not forced to disk:
    // an entry torn by a crash fails to decode and is simply made again.
    QFile file(entry + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate64(), 0, 16));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return E_FAIL;
    const bool written = file.write(bytes) == bytes.size() && file.flush() &&
                         file.setFileTime(Stamp, QFileDevice::FileModificationTime);
    file.close();
    if (!written || ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(entry).constData()) != 0) {
        file.remove();
        return E_FAIL;
    }
    return S_OK;
}

void TDiskCache::Remove(const QString& FileName) { QFile::remove(EntryPath(FileName)); }

}  // namespace kv::explorer
