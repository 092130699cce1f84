#include "rerozed/core/drop_files_block.h"

#include <QtEndian>

namespace kv::rerozed {

QByteArray DropFilesBlock(const QString& path) {
    const QByteArray name = path.toUtf8();
    QByteArray block(20 + name.size() + 2, '\0');
    qToLittleEndian<quint32>(20, block.data());  // offset of the file list; the rest of the header is 0
    std::copy(name.begin(), name.end(), block.begin() + 20);
    return block;
}

}  // namespace kv::rerozed
