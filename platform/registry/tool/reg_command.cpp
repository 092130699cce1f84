/*
 * Implements the reg tool's commands against the registry store. run() turns the argument list
 * into an Options record, checks which options the operation allows and how many positional
 * arguments it has, parses the key name, then hands off to one handler per operation. Each handler
 * opens keys through the Reg* calls and closes them with KeyHandle. Each ends through error(),
 * failure(), cancelled() or succeeded(), which print the message and give the exit code. Export
 * walks a key tree into a RegFile with collect() and writes it; import parses a RegFile and
 * applies it inside one store transaction.
 */
#include "platform/registry/tool/reg_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/files/safe_file_writer.h"

#include "platform/registry/registry_store.h"
#include "platform/registry/tool/reg_file.h"

namespace kv {

namespace {

// Pairs the short and long spelling of a root so ParseRegKeyName accepts either and keeps the long
// one for display.
struct RootName {
    const char* shortName;
    const char* longName;
    HKEY key;
};

// The three roots the tool accepts; a key under any other root fails ParseRegKeyName.
constexpr RootName kRoots[] = {
    {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
};

struct TypeName {
    const char* name;
    DWORD type;
};

// Only these four types can be named with /t; TypeText also prints from this list, so any other
// stored type shows as REG_NONE or REG_TYPE_n.
constexpr TypeName kTypes[] = {
    {"REG_SZ", REG_SZ},
    {"REG_EXPAND_SZ", REG_EXPAND_SZ},
    {"REG_DWORD", REG_DWORD},
    {"REG_BINARY", REG_BINARY},
};

QString TypeText(DWORD type) {
    for (const TypeName& t : kTypes) {
        if (t.type == type)
            return t.name;
    }
    // A type outside the table prints by number, e.g. type 11 as REG_TYPE_11.
    return type == REG_NONE ? QString("REG_NONE") : QString("REG_TYPE_%1").arg(type);
}

// Matches without case, so reg_dword is accepted; on failure *type is left untouched.
bool ParseType(const QString& text, DWORD* type) {
    for (const TypeName& t : kTypes) {
        if (text.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
            *type = t.type;
            return true;
        }
    }
    return false;
}

// Trims whitespace, then accepts either 0x with one to eight hex digits or a decimal in the range
// that int32 and uint32 cover together. For example, "0xFFFFFFFF" and "-1" both give 0xFFFFFFFF;
// "0x" alone fails because no digits convert.
bool ParseDword(const QString& text, DWORD* value) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith("0x", Qt::CaseInsensitive)) {
        const QString digits = trimmed.mid(2);
        const qulonglong number = digits.toULongLong(&ok, 16);
        // The digit count, not the value, limits hex input, so "0x000000001" is refused for its
        // nine digits even though its value fits.
        if (!ok || digits.size() > 8)
            return false;
        *value = DWORD(number);
        return true;
    }
    const qlonglong number = trimmed.toLongLong(&ok, 10);
    // -2147483648 and 4294967295 are both accepted and 4294967296 is not; a negative keeps its
    // 32-bit pattern.
    if (!ok || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<uint32_t>::max())
        return false;
    *value = DWORD(uint32_t(number));  // negatives are kept as their two's complement
    return true;
}

// Needs an even count of characters, each a hex digit, checked before decoding. Empty text passes
// and gives no bytes, which is what add stores for REG_BINARY without /d.
bool ParseBinary(const QString& text, QByteArray* bytes) {
    if (text.size() % 2 != 0)
        return false;
    // Cleared first, so input refused in the digit check leaves the array empty rather than
    // holding earlier bytes.
    bytes->clear();
    const QByteArray digits = text.toLatin1();
    for (const char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    *bytes = QByteArray::fromHex(digits);
    return true;
}

// Formats data for query output. Strings print as text. A four-byte REG_DWORD prints as 0x and
// lowercase hex without padding, so 26 prints as 0x1a. Anything else, including a DWORD of another
// size, prints as uppercase hex pairs.
QString DataText(DWORD type, const QByteArray& data) {
    if (type == REG_SZ || type == REG_EXPAND_SZ)
        return RegStringFromData(data);
    if (type == REG_DWORD && data.size() == 4) {
        return QString("0x%1").arg(qFromLittleEndian<quint32>(data.constData()), 0, 16);
    }
    return QString::fromLatin1(data.toHex().toUpper());
}

// Closes a key handle when it goes out of scope.
class KeyHandle {
public:
    KeyHandle() = default;
    // A zero handle means nothing was opened, so a failed open leaves nothing to close.
    ~KeyHandle() {
        if (m_key)
            RegCloseKey(m_key);
    }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    // Gives the address for an open or create call to fill; use each KeyHandle for one open, since
    // a second fill would replace the first handle without closing it.
    HKEY* out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = 0;
};

// Reads a key's values with their data, in enumeration order, in one read; with `onlyName`
// just the value of that name (compared without case).
LONG ReadValues(HKEY key, const QString* onlyName, QList<RegistryValue>* values) {
    // RegReadValues fills the whole list first and the name filter runs afterwards. A name given
    // in another case still finds the value, and no match leaves an empty list rather than an
    // error.
    if (const LONG rc = RegReadValues(key, values); rc != ERROR_SUCCESS)
        return rc;
    if (onlyName) {
        values->removeIf([&](const RegistryValue& value) {
            return value.name.compare(*onlyName, Qt::CaseInsensitive) != 0;
        });
    }
    return ERROR_SUCCESS;
}

// Opens a file for reading only when it is a regular file, so a FIFO or a device never blocks
// or feeds the reader without end.
bool OpenRegularFile(const QString& fileName, QFile* file, QString* error) {
    // O_NONBLOCK keeps the open itself from waiting on a FIFO that has no writer; O_CLOEXEC keeps
    // the descriptor out of child processes.
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info {};
    // The type is checked on the open descriptor, so the file checked is the same file that gets
    // read, not whatever the path names later.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *error = "it is not a regular file";
        return false;
    }
    // On success the QFile owns the descriptor and closes it with the file; on failure it is
    // closed here.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file->errorString();
        return false;
    }
    return true;
}

// Printed to stdout for help, and to stderr after an empty command line.
const char* kUsage =
    "Usage:\n"
    "  reg --help | -h | /?\n"
    "  reg query KEY [/v NAME | /ve] [/s]\n"
    "  reg add KEY [/v NAME | /ve] [/t REG_SZ|REG_EXPAND_SZ|REG_DWORD|REG_BINARY] [/d DATA] [/f]\n"
    "  reg delete KEY [/v NAME | /ve | /va] [/f]\n"
    "  reg export KEY FILE [/y]\n"
    "  reg import FILE\n"
    "  reg access KEY [none|read|full]\n"
    "KEY starts with HKLM, HKCU, HKCR or HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, "
    "HKEY_CLASSES_ROOT.\n"
    "REG_DWORD data is a decimal number or 0x and hex digits; REG_BINARY data is hex digits.\n"
    "The registry database is the file KESTROVA_REGISTRY names, else the default one; query,\n"
    "export, delete and reading the access never create it.\n";

// Accepts both the slash and the dash spellings of help.
bool IsHelp(const QString& argument) {
    return argument == "/?" || argument == "-?" || argument == "--help" || argument == "-h";
}

}  // namespace

// Splits at the first backslash; the text before it must be a root name in either spelling and any
// case. One trailing backslash is dropped, so "hkcu\Software\" parses like HKCU\Software with
// rootName HKEY_CURRENT_USER. A rest that starts with a backslash, as in HKCU\\x, is refused. The
// stored path is the split components joined again with single backslashes.
bool ParseRegKeyName(const QString& text, RegKeyName* key) {
    const int slash = text.indexOf('\\');
    const QString root = slash < 0 ? text : text.left(slash);
    QString path = slash < 0 ? QString() : text.mid(slash + 1);
    if (path.endsWith('\\'))
        path.chop(1);
    for (const RootName& r : kRoots) {
        if (root.compare(QLatin1String(r.shortName), Qt::CaseInsensitive) == 0 ||
            root.compare(QLatin1String(r.longName), Qt::CaseInsensitive) == 0) {
            QStringList components;
            // SplitRegistryPath decides which paths are accepted; on refusal *key keeps its
            // previous contents.
            if (path.startsWith('\\') || !SplitRegistryPath(path, &components))
                return false;
            key->root = r.key;
            key->rootName = r.longName;
            key->path = components.join('\\');
            return true;
        }
    }
    return false;
}

QString RegErrorText(LONG code) {
    switch (code) {
    case ERROR_SUCCESS:
        return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND:
        return "The system was unable to find the specified registry key or value.";
    case ERROR_ACCESS_DENIED:
        return "Access is denied.";
    case ERROR_INVALID_HANDLE:
        return "The handle is invalid.";
    case ERROR_INVALID_PARAMETER:
        return "The parameter is incorrect.";
    case ERROR_KEY_DELETED:
        return "The registry key was deleted meanwhile.";
    case ERROR_INVALID_DATATYPE:
        return "The data type is invalid.";
    // For the three database errors, the store's own last-error text is used when there is any,
    // and a generic sentence otherwise.
    case ERROR_BADDB:
    case ERROR_CANTOPEN:
    case ERROR_CANTWRITE: {
        const QString text = RegLastErrorText();
        if (!text.isEmpty())
            return text;
        return code == ERROR_BADDB      ? "The registry database is damaged."
               : code == ERROR_CANTOPEN ? "The registry database cannot be opened."
                                        : "The registry database cannot be written.";
    }
    default:
        // Codes without their own sentence print by number.
        return QString("Registry error %1.").arg(code);
    }
}

// What run() gathers from the arguments; the handlers only read it.
struct RegCommand::Options {
    QString operation;
    // Non-option arguments in order: the key, then FILE for export or the level for access; for
    // import only FILE.
    QStringList positional;
    RegKeyName key;
    // hasValueName with an empty valueName means /ve, the default value, which is why the flag is
    // kept apart from the name.
    bool hasValueName = false;
    QString valueName;
    bool allValues = false;
    bool recursive = false;
    bool force = false;
    bool overwriteFile = false;
    bool hasType = false;
    QString typeName;
    bool hasData = false;
    QString data;
};

RegCommand::RegCommand(QTextStream& out, QTextStream& err, QTextStream* in)
    : m_out(out), m_err(err), m_in(in) {}

bool RegCommand::storeMissing() {
    // Reading (or deleting from) a store that is not there must not create it.
    if (RegistryStore::global().exists())
        return false;
    error(QString("no registry database at %1").arg(RegistryStore::global().path()));
    return true;
}

// Every error path prints to stderr with an ERROR: prefix and exits 1. It flushes so the message
// appears before any later output.
int RegCommand::error(const QString& message) {
    m_err << "ERROR: " << message << "\n";
    m_err.flush();
    return 1;
}

int RegCommand::failure(LONG code) {
    return error(RegErrorText(code));
}

// The cancellation notice goes to stdout, yet the exit code is still 1.
int RegCommand::cancelled() {
    m_out << "The operation was cancelled.\n";
    m_out.flush();
    return 1;
}

int RegCommand::succeeded() {
    m_out << RegErrorText(ERROR_SUCCESS) << "\n";
    m_out.flush();
    return 0;
}

// The question ends without a newline, so the answer is typed on the same line. With no input
// stream the answer is No. Otherwise any answer starting with y or Y, such as "yes", "Y" or "yep",
// counts as Yes.
bool RegCommand::confirm(const QString& question) {
    m_out << question << " ";
    m_out.flush();
    if (!m_in)
        return false;
    const QString answer = m_in->readLine().trimmed();
    return answer.startsWith('y', Qt::CaseInsensitive);
}

int RegCommand::run(const QStringList& arguments) {
    // An empty command line is a syntax error, shown with the usage on stderr.
    if (arguments.isEmpty()) {
        m_err << "ERROR: Invalid syntax.\n" << kUsage;
        m_err.flush();
        return 1;
    }
    // Help comes first or right after the operation; later it may be a value's data.
    if (IsHelp(arguments.first()) || (arguments.size() > 1 && IsHelp(arguments.at(1)))) {
        m_out << kUsage;
        m_out.flush();
        return 0;
    }
    Options options;
    // The operation is matched without case, so QUERY works.
    options.operation = arguments.first().toLower();
    // The options each operation takes; access takes none, so any tool option given with it is a
    // syntax error.
    QStringList allowed;
    // 1 when the first positional argument is a key to parse; import takes only a file.
    int keyCount = 1;
    if (options.operation == "query") {
        allowed = {"/v", "/ve", "/s"};
    } else if (options.operation == "add") {
        allowed = {"/v", "/ve", "/t", "/d", "/f"};
    } else if (options.operation == "delete") {
        allowed = {"/v", "/ve", "/va", "/f"};
    } else if (options.operation == "export") {
        allowed = {"/y"};
    } else if (options.operation == "import") {
        keyCount = 0;
    } else if (options.operation == "access") {
    } else {
        return error(QString("Invalid operation \"%1\"; use query, add, delete, export, import "
                             "or access.")
                         .arg(arguments.first()));
    }

    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Only the tool's own option names are options, so absolute file paths stay paths.
        static const QStringList kOptions = {"/v", "/ve", "/va", "/s", "/f", "/y", "/t", "/d"};
        // Folds the - and / prefixes and the case together, so -V means /v. An argument such as
        // /home/x or /X is not in kOptions and stays positional.
        const QString option = '/' + argument.mid(1).toLower();
        const bool isOption =
            (argument.startsWith('/') || argument.startsWith('-')) && kOptions.contains(option);
        if (!isOption) {
            options.positional << argument;
            continue;
        }
        // A known option that this operation does not take is refused rather than treated as
        // positional.
        if (!allowed.contains(option))
            return error(QString("Invalid syntax: \"%1\" is not an option of reg %2.")
                             .arg(argument, options.operation));
        const bool takesValue = option == "/v" || option == "/t" || option == "/d";
        // A value-taking option at the end of the list has nothing to take.
        if (takesValue && i + 1 >= arguments.size())
            return error(QString("Invalid syntax: %1 needs a value.").arg(argument));
        if (option == "/v" || option == "/ve") {
            if (options.hasValueName)
                return error("Invalid syntax: give /v NAME or /ve once.");
            options.hasValueName = true;
            // The next argument is consumed even if it starts with / or -, so a value may be named
            // /s.
            options.valueName = option == "/v" ? arguments.at(++i) : QString();
        } else if (option == "/va") {
            options.allValues = true;
        } else if (option == "/s") {
            options.recursive = true;
        } else if (option == "/f") {
            options.force = true;
        } else if (option == "/y") {
            options.overwriteFile = true;
        } else if (option == "/t") {
            options.hasType = true;
            options.typeName = arguments.at(++i);
        } else if (option == "/d") {
            options.hasData = true;
            options.data = arguments.at(++i);
        }
    }
    if (options.allValues && options.hasValueName)
        return error("Invalid syntax: /va cannot be combined with /v or /ve.");

    // export and access take up to two positionals and the others take one. access needs only the
    // key: reg access HKCU\x reads the level, and reg access HKCU\x read sets it.
    const int expected = options.operation == "export" ? 2 : options.operation == "access" ? 2 : 1;
    const int minimum = options.operation == "access" ? 1 : expected;
    if (options.positional.size() < minimum || options.positional.size() > expected) {
        return error(QString("Invalid syntax: reg %1 takes %2.")
                         .arg(options.operation, options.operation == "export"   ? "KEY FILE"
                                                 : options.operation == "import" ? "FILE"
                                                 : options.operation == "access"
                                                     ? "KEY and none, read or full"
                                                     : "KEY"));
    }
    // For import the only positional is a file, so no key is parsed and options.key stays empty.
    if (keyCount == 1 && !ParseRegKeyName(options.positional.first(), &options.key)) {
        return error(QString("Invalid key name \"%1\"; a key starts with HKLM, HKCU or HKCR "
                             "(or their long names) and has no empty parts, no part longer than "
                             "%2 characters and at most %3 levels.")
                         .arg(options.positional.first())
                         .arg(kMaxKeyNameLength)
                         .arg(kMaxKeyDepth));
    }

    if (options.operation == "query")
        return query(options);
    if (options.operation == "add")
        return add(options);
    if (options.operation == "delete")
        return remove(options);
    if (options.operation == "export")
        return exportKey(options);
    if (options.operation == "import")
        return importFile(options);
    // Only access is left here, because every other name was rejected earlier.
    return access(options);
}

// Columns are separated by four spaces; an empty name is the default value and prints as
// (Default).
void RegCommand::printValue(const QString& name, DWORD type, const QByteArray& data) {
    m_out << "    " << (name.isEmpty() ? QString("(Default)") : name) << "    " << TypeText(type)
          << "    " << DataText(type, data) << "\n";
}

// Prints one key and, with /s, its subtree depth first, adding each value printed to *matches.
// With no value named, the header prints for every key. With /v or /ve it prints only for keys
// holding that value, so a recursive search lists only hits. Without /s the direct subkeys are
// listed by full name unless a value was named.
LONG RegCommand::printKey(HKEY key, const QString& fullName, const Options& options, int* matches) {
    QList<RegistryValue> values;
    if (const LONG rc =
            ReadValues(key, options.hasValueName ? &options.valueName : nullptr, &values);
        rc != ERROR_SUCCESS)
        return rc;
    QStringList subkeys;
    // Both reads finish before anything prints, so a read error aborts before this key shows a
    // partial listing.
    if (const LONG rc = RegReadSubKeyNames(key, &subkeys); rc != ERROR_SUCCESS)
        return rc;
    if (!options.hasValueName || !values.isEmpty()) {
        m_out << "\n" << fullName << "\n";
        for (const RegistryValue& value : values)
            printValue(value.name, value.type, value.data);
        *matches += int(values.size());
    }
    if (!options.recursive) {
        if (!subkeys.isEmpty() && !options.hasValueName) {
            m_out << "\n";
            for (const QString& subkey : subkeys)
                m_out << fullName << '\\' << subkey << "\n";
        }
        return ERROR_SUCCESS;
    }
    // A subkey that cannot be opened is reported and skipped so the rest still prints; an error
    // from the recursive call stops the whole walk.
    for (const QString& subkey : subkeys) {
        KeyHandle child;
        const QString childName = fullName + '\\' + subkey;
        if (const LONG rc = RegOpenKeyEx(key, subkey, 0, KEY_READ, child.out());
            rc != ERROR_SUCCESS) {
            m_err << "ERROR: " << childName << ": " << RegErrorText(rc) << "\n";
            // Marks the listing incomplete so query exits 1 after printing.
            m_skippedKeys = true;
            continue;
        }
        if (const LONG rc = printKey(child.get(), childName, options, matches); rc != ERROR_SUCCESS)
            return rc;
    }
    return ERROR_SUCCESS;
}

int RegCommand::query(const Options& options) {
    // Checked before the open so that querying never creates the database.
    if (storeMissing())
        return 1;
    KeyHandle key;
    if (const LONG rc = RegOpenKeyEx(options.key.root, options.key.path, 0, KEY_READ, key.out());
        rc != ERROR_SUCCESS)
        return failure(rc);
    int matches = 0;
    // Reset here, because printKey only ever sets it.
    m_skippedKeys = false;
    if (const LONG rc = printKey(key.get(), options.key.fullName(), options, &matches);
        rc != ERROR_SUCCESS)
        return failure(rc);
    // The count appears only for a recursive value search; a single-key search shows just the
    // value.
    if (options.recursive && options.hasValueName)
        m_out << "End of search: " << matches << " match(es) found.\n";
    m_out.flush();
    m_err.flush();
    // Skipped subkeys make the exit code 1 even when matches were found.
    if (m_skippedKeys)
        return 1;  // the listing is incomplete
    // A named value found nowhere is an error; an unnamed query of a key with no values is not.
    if (options.hasValueName && matches == 0)
        return failure(ERROR_FILE_NOT_FOUND);
    return 0;
}

// Parses type and data before touching the registry, so bad input creates no key. Without /v or
// /ve it only creates the key. With one of them it writes the value, asking first if the value
// exists unless /f was given.
int RegCommand::add(const Options& options) {
    if ((options.hasType || options.hasData) && !options.hasValueName)
        return error("Invalid syntax: /t and /d need /v NAME or /ve.");
    // The default type is REG_SZ, so /d alone stores a string.
    DWORD type = REG_SZ;
    if (options.hasType && !ParseType(options.typeName, &type)) {
        return error(QString("Invalid type \"%1\"; use REG_SZ, REG_EXPAND_SZ, REG_DWORD or "
                             "REG_BINARY.")
                         .arg(options.typeName));
    }
    QByteArray data;
    // Without /d, a REG_DWORD stores 0, a REG_BINARY stores no bytes and the string types store
    // the string data of empty text.
    if (type == REG_DWORD) {
        DWORD number = 0;
        if (options.hasData && !ParseDword(options.data, &number)) {
            return error(QString("Invalid REG_DWORD data \"%1\"; give a number from -2147483648 "
                                 "to 4294967295 or 0x and up to 8 hex digits.")
                             .arg(options.data));
        }
        data = RegDwordData(number);
    } else if (type == REG_BINARY) {
        if (!ParseBinary(options.data, &data)) {
            return error(QString("Invalid REG_BINARY data \"%1\"; give pairs of hex digits.")
                             .arg(options.data));
        }
    } else {
        data = RegStringData(options.data);
    }

    KeyHandle key;
    // Creating the key alone needs only KEY_QUERY_VALUE; KEY_SET_VALUE is asked for only when a
    // value will be written.
    const REGSAM sam = options.hasValueName ? KEY_QUERY_VALUE | KEY_SET_VALUE : KEY_QUERY_VALUE;
    if (const LONG rc = RegCreateKeyEx(options.key.root, options.key.path, sam, key.out());
        rc != ERROR_SUCCESS)
        return failure(rc);
    if (options.hasValueName) {
        // Queried without buffers; any result other than success counts as absent, and the value
        // is then written without asking.
        const bool exists =
            RegQueryValueEx(key.get(), options.valueName, nullptr, nullptr) == ERROR_SUCCESS;
        const QString shown = options.valueName.isEmpty() ? "(Default)" : options.valueName;
        if (exists && !options.force &&
            !confirm(QString("Value %1 exists, overwrite (Yes/No)?").arg(shown))) {
            return cancelled();
        }
        if (const LONG rc = RegSetValueEx(key.get(), options.valueName, type, data);
            rc != ERROR_SUCCESS)
            return failure(rc);
    }
    return succeeded();
}

// Deletes the whole key when none of /v, /ve or /va is given, one value with /v or /ve, and every
// value of the key with /va. With /va the key and its subkeys stay.
int RegCommand::remove(const Options& options) {
    const QString fullName = options.key.fullName();
    if (!options.hasValueName && !options.allValues) {
        // The root check comes before storeMissing, so a root is refused even when there is no
        // database.
        if (options.key.path.isEmpty())
            return error(QString("%1 is a root key and cannot be deleted.").arg(fullName));
        if (storeMissing())
            return 1;
        if (!options.force &&
            !confirm(QString("Permanently delete the registry key %1 (Yes/No)?").arg(fullName))) {
            return cancelled();
        }
        if (const LONG rc = RegDeleteKey(options.key.root, options.key.path); rc != ERROR_SUCCESS)
            return failure(rc);
        return succeeded();
    }

    // Only opens the key, so a missing key fails with the open's error instead of being created.
    if (storeMissing())
        return 1;
    KeyHandle key;
    if (const LONG rc = RegOpenKeyEx(options.key.root, options.key.path, 0,
                                     KEY_QUERY_VALUE | KEY_SET_VALUE, key.out());
        rc != ERROR_SUCCESS)
        return failure(rc);
    const QString question =
        options.allValues
            ? QString("Delete all values under the registry key %1 (Yes/No)?").arg(fullName)
            : QString("Delete the registry value %1 (Yes/No)?")
                  .arg(options.valueName.isEmpty() ? "(Default)" : options.valueName);
    if (!options.force && !confirm(question)) {
        return cancelled();
    }
    if (options.hasValueName) {
        if (const LONG rc = RegDeleteValue(key.get(), options.valueName); rc != ERROR_SUCCESS)
            return failure(rc);
    } else {
        // All the deletions share one transaction, which is committed only after the loop.
        RegistryStore::Transaction transaction(RegistryStore::global());
        if (transaction.status() != ERROR_SUCCESS)
            return failure(transaction.status());
        QString name;
        // Always uses index 0, because each deletion shifts the remaining values down; the loop
        // ends when enumeration stops succeeding.
        while (RegEnumValue(key.get(), 0, &name) == ERROR_SUCCESS) {
            if (const LONG rc = RegDeleteValue(key.get(), name); rc != ERROR_SUCCESS)
                return failure(rc);
        }
        if (const LONG rc = transaction.commit(); rc != ERROR_SUCCESS)
            return failure(rc);
    }
    return succeeded();
}

// Appends this key and then its subtree to file->keys, depth first and parents before children, so
// importing the result creates each parent before its subkeys. *failedKey is set before each step
// so a failure names the key it happened on.
LONG RegCommand::collect(HKEY key, const QString& fullName, RegFile* file, QString* failedKey) {
    *failedKey = fullName;
    QList<RegistryValue> values;
    if (const LONG rc = ReadValues(key, nullptr, &values); rc != ERROR_SUCCESS)
        return rc;
    RegFileKey entry;
    entry.path = fullName;
    for (const RegistryValue& value : std::as_const(values))
        entry.values << RegFileValue{value.name, false, value.type, value.data};
    file->keys << entry;
    QStringList subkeys;
    if (const LONG rc = RegReadSubKeyNames(key, &subkeys); rc != ERROR_SUCCESS)
        return rc;
    for (const QString& subkey : subkeys) {
        const QString childName = fullName + '\\' + subkey;
        KeyHandle child;
        if (const LONG rc = RegOpenKeyEx(key, subkey, 0, KEY_READ, child.out());
            rc != ERROR_SUCCESS) {
            *failedKey = childName;
            return rc;
        }
        if (const LONG rc = collect(child.get(), childName, file, failedKey); rc != ERROR_SUCCESS)
            return rc;
    }
    return ERROR_SUCCESS;
}

// Reads the whole tree into memory and checks that the format can hold it before asking about or
// touching the target file. A refused export leaves any existing file unchanged.
int RegCommand::exportKey(const Options& options) {
    const QString fileName = options.positional.at(1);
    if (storeMissing())
        return 1;
    KeyHandle key;
    if (const LONG rc = RegOpenKeyEx(options.key.root, options.key.path, 0, KEY_READ, key.out());
        rc != ERROR_SUCCESS)
        return failure(rc);
    RegFile file;
    QString failedKey;
    if (const LONG rc = collect(key.get(), options.key.fullName(), &file, &failedKey);
        rc != ERROR_SUCCESS)
        return error(QString("%1: %2").arg(failedKey, RegErrorText(rc)));
    QString unwritable;
    if (!file.checkWritable(&unwritable))
        return error(
            QString("Cannot export to \"%1\": %2. Nothing was written.").arg(fileName, unwritable));
    // Asks only when the file exists and /y was not given; without input the answer is No.
    if (QFileInfo::exists(fileName) && !options.overwriteFile &&
        !confirm(QString("File %1 already exists. Overwrite (Yes/No)?").arg(fileName))) {
        return cancelled();
    }
    QString writeError;
    if (!files::WriteFileSafely(fileName, file.serialize(), &writeError))
        return error(QString("Cannot write \"%1\": %2").arg(fileName, writeError));
    return succeeded();
}

// Checks every key name in the file before any change is made. It then applies the entries in file
// order inside one transaction, committed only when all of them succeed.
int RegCommand::importFile(const Options& options) {
    const QString fileName = options.positional.first();
    QFile in;
    QString openError;
    if (!OpenRegularFile(fileName, &in, &openError))
        return error(QString("Cannot read \"%1\": %2").arg(fileName, openError));
    RegFile file;
    QString parseError;
    if (!RegFile::parse(in, &file, &parseError))
        return error(QString("\"%1\" %2").arg(fileName, parseError));
    // Closed once parsed; everything after this uses only the RegFile in memory.
    in.close();
    QList<RegKeyName> names;
    for (const RegFileKey& entry : std::as_const(file.keys)) {
        RegKeyName name;
        if (!ParseRegKeyName(entry.path, &name)) {
            return error(QString("\"%1\" line %2: invalid key name \"%3\"")
                             .arg(fileName)
                             .arg(entry.line)
                             .arg(entry.path));
        }
        // A line such as [-HKEY_LOCAL_MACHINE] would delete a root; it is refused here, before the
        // transaction starts.
        if (name.path.isEmpty() && entry.remove) {
            return error(QString("\"%1\" line %2: the root key %3 cannot be deleted")
                             .arg(fileName)
                             .arg(entry.line)
                             .arg(name.rootName));
        }
        // names stays index-aligned with file.keys for the loop below.
        names << name;
    }

    // All or nothing: a failure part way leaves the registry as it was.
    RegistryStore::Transaction transaction(RegistryStore::global());
    if (transaction.status() != ERROR_SUCCESS)
        return failure(transaction.status());
    for (qsizetype i = 0; i < file.keys.size(); ++i) {
        const RegFileKey& entry = file.keys.at(i);
        const RegKeyName& name = names.at(i);
        // Reports the file line of the failing entry together with the key's long-form name.
        auto failed = [&](LONG rc) {
            return error(QString("\"%1\" line %2: %3: %4 Nothing was imported.")
                             .arg(fileName)
                             .arg(entry.line)
                             .arg(name.fullName(), RegErrorText(rc)));
        };
        if (entry.remove) {
            const LONG rc = RegDeleteKey(name.root, name.path);
            // Deleting a key that is already missing counts as done.
            if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
                return failed(rc);
            continue;
        }
        KeyHandle key;
        // A key line with no values is only created, so query access is enough; any value line,
        // including a deletion, needs KEY_SET_VALUE.
        const REGSAM sam = entry.values.isEmpty() ? KEY_QUERY_VALUE : KEY_SET_VALUE;
        if (const LONG rc = RegCreateKeyEx(name.root, name.path, sam, key.out());
            rc != ERROR_SUCCESS)
            return failed(rc);
        for (const RegFileValue& value : entry.values) {
            const LONG rc = value.remove
                                ? RegDeleteValue(key.get(), value.name)
                                : RegSetValueEx(key.get(), value.name, value.type, value.data);
            // Removing a value that is not there is accepted; any other failure ends the import.
            if (rc != ERROR_SUCCESS && !(value.remove && rc == ERROR_FILE_NOT_FOUND))
                return failed(rc);
        }
    }
    if (const LONG rc = transaction.commit(); rc != ERROR_SUCCESS)
        return failure(rc);
    return succeeded();
}

// Given only the key, it reads and prints the access level and refuses to run without a database.
// Given a level, it sets it, checking the level word before the root so a bad word is reported
// first.
int RegCommand::access(const Options& options) {
    if (options.positional.size() == 1) {
        if (storeMissing())
            return 1;
        // Overwritten on success; on failure nothing is printed from it.
        KeyAccess current = KeyAccess::Full;
        if (const LONG rc = RegGetKeyAccess(options.key.root, options.key.path, &current);
            rc != ERROR_SUCCESS)
            return failure(rc);
        m_out << options.key.fullName() << "    "
              << (current == KeyAccess::Full   ? "full"
                  : current == KeyAccess::Read ? "read"
                                               : "none")
              << "\n";
        m_out.flush();
        return 0;
    }
    // Matched without case, so READ and read are the same.
    const QString level = options.positional.at(1).toLower();
    KeyAccess wanted = KeyAccess::Full;
    if (level == "none") {
        wanted = KeyAccess::None;
    } else if (level == "read") {
        wanted = KeyAccess::Read;
    } else if (level != "full") {
        return error(QString("Invalid access \"%1\"; use none, read or full.")
                         .arg(options.positional.at(1)));
    }
    // Roots keep their access; only keys below them can be changed.
    if (options.key.path.isEmpty())
        return error(
            QString("The access of the root key %1 cannot be changed.").arg(options.key.rootName));
    if (const LONG rc = RegSetKeyAccess(options.key.root, options.key.path, wanted);
        rc != ERROR_SUCCESS)
        return failure(rc);
    return succeeded();
}

}  // namespace kv
