#pragma once
// Files the tests make in their sandbox folders.
#include <QByteArray>
#include <QString>

namespace kv::test {

// Writes `bytes` to the file, making its folders first; a failure to open it fails the test.
void WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace kv::test
