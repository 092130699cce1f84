#pragma once
// Files the tests make in their sandbox folders.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kv::test {

// Writes `bytes` to the file, making its folders first; a failure to open it fails the test.
void WriteFile(const QString& path, const QByteArray& bytes);

// A fresh sandbox folder named after `name` holding the `folders` (relative paths, made with their
// parents); a folder that cannot be made fails the test.
QString MakeFolderTree(const QString& name, const QStringList& folders);

}  // namespace kv::test
