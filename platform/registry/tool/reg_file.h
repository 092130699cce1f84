#pragma once
// The .reg text format: a header line, [ROOT\path] sections ([-ROOT\path] deletes), and value
// lines "name"="text", @= for the default value, dword:, hex: and hex(n): data, "name"=- to
// delete. Value data is kept as the registry keeps it (strings as UTF-8 without terminator).
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include "platform/registry/winreg.h"

namespace kv {

struct RegFileValue {
    QString name;  // "" is the default value
    bool remove = false;
    DWORD type = REG_SZ;
    QByteArray data;
};

struct RegFileKey {
    QString path;  // as written in the section, starting with the root's long name
    bool remove = false;
    int line = 0;
    QList<RegFileValue> values;
};

class RegFile {
public:
    QList<RegFileKey> keys;

    // The longest line read, in characters. Longer data is written as hex over several lines.
    static constexpr qsizetype kMaxLineLength = qsizetype(1) << 20;

    // Reads UTF-8 or UTF-16 (with its byte-order mark) text as a stream, so memory stays a
    // small multiple of the file. On failure `error` says which line and what is wrong with it.
    static bool parse(QIODevice& in, RegFile* file, QString* error);
    static bool parse(const QByteArray& bytes, RegFile* file, QString* error);
    // Whether serialize() can write every key and value so that parse() reads it back the
    // same; `error` names the first one it cannot.
    bool checkWritable(QString* error) const;
    // Writes the version 5.00 format as UTF-8 with CR LF line ends.
    QByteArray serialize() const;
};

}  // namespace kv
