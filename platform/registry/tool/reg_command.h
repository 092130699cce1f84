#pragma once
// The reg command line: query, add, delete, export, import and access, run against the
// registry store that KESTROVA_REGISTRY names.
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "platform/registry/winreg.h"

namespace kv {

class RegFile;

// A key given on the command line or in a .reg file: HKLM\path, HKEY_LOCAL_MACHINE\path...
struct RegKeyName {
    HKEY root = 0;
    QString rootName;  // the long name, e.g. "HKEY_LOCAL_MACHINE"
    QString path;      // without leading or trailing backslash; "" is the root itself

    QString fullName() const { return path.isEmpty() ? rootName : rootName + '\\' + path; }
};

// Accepts the short and the long root names in any case; rejects unknown roots and empty
// path components.
bool ParseRegKeyName(const QString& text, RegKeyName* key);

// The message for a registry result code, as the tool prints it.
QString RegErrorText(LONG code);

class RegCommand {
public:
    // `in` answers the overwrite and delete questions; without it they are answered No.
    RegCommand(QTextStream& out, QTextStream& err, QTextStream* in = nullptr);

    // Runs one command (the arguments after the program name); answers the exit code.
    int run(const QStringList& arguments);

private:
    struct Options;

    int query(const Options& options);
    int add(const Options& options);
    int remove(const Options& options);
    int exportKey(const Options& options);
    int importFile(const Options& options);
    int access(const Options& options);

    int error(const QString& message);
    // Says so (and answers true) when the registry database does not exist.
    bool storeMissing();
    int failure(LONG code);
    // A question answered No, and the end of a change that went through.
    int cancelled();
    int succeeded();
    bool confirm(const QString& question);
    void printValue(const QString& name, DWORD type, const QByteArray& data);
    LONG printKey(HKEY key, const QString& fullName, const Options& options, int* matches);
    LONG collect(HKEY key, const QString& fullName, RegFile* file, QString* failedKey);

    QTextStream& m_out;
    QTextStream& m_err;
    QTextStream* m_in;
    bool m_skippedKeys = false;  // a recursive query could not open some subkey
};

}  // namespace kv
