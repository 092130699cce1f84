#pragma once

#include <QByteArray>
#include <QString>

#include "platform/translation/dictionary.h"

namespace kv {

// The binary .mld dictionary file (layout in README.md). Readers bound every count and length
// and check the checksum; a damaged file raises DictionaryError naming the file.

// The largest file the reader accepts.
constexpr qint64 kMaxDictionaryFileBytes = 256ll * 1024 * 1024;

// The bytes of a dictionary file or source of at most kMaxDictionaryFileBytes; the errors name
// the file as a `kind` ("dictionary", "dictionary source").
QByteArray ReadDictionaryBytes(const QString& path, const QString& kind);

Dictionary ReadDictionary(const QString& path);
// Decodes the bytes of a dictionary file; fileName only names it in error messages.
Dictionary DecodeDictionary(const QByteArray& bytes, const QString& fileName);

QByteArray EncodeDictionary(const Dictionary& dictionary);
// The size of EncodeDictionary's result, worked out without encoding.
qint64 EncodedDictionarySize(const Dictionary& dictionary);
// Writes through a temporary file and a rename; throws DictionaryError when it cannot.
void WriteDictionary(const Dictionary& dictionary, const QString& path);

}  // namespace kv
