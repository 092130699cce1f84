#pragma once

#include <QString>

#include "platform/translation/dictionary.h"

namespace kv {

// The readable text a dictionary is compiled from (syntax in README.md). Errors raise
// DictionaryError as "<source>:<line>: <reason>".
Dictionary ParseDictionarySource(const QString& text, const QString& sourceName);
// Reads a UTF-8 source file (a leading byte order mark is skipped) and parses it.
Dictionary ReadDictionarySource(const QString& path);

}  // namespace kv
