#pragma once
// The .reg text format: a header line, [ROOT\path] sections ([-ROOT\path] deletes), and value
// lines "name"="text", @= for the default value, dword:, hex: and hex(n): data, "name"=- to
// delete. Value data is kept as the registry keeps it (strings as UTF-8 without terminator).
#include <QByteArray>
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

    // Reads UTF-8 or UTF-16 (with its byte-order mark) text. On failure `error` says which
    // line and what is wrong with it.
    static bool parse(const QByteArray& bytes, RegFile* file, QString* error);
    // Writes the version 5.00 format as UTF-8 with CR LF line ends.
    QByteArray serialize() const;
};

}  // namespace kv
