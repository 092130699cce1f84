/*
 * Reads and writes registry export text. Parsing passes a QIODevice through LineReader, which
 * picks the encoding from the byte-order mark and hands out lines of bounded length. Parser checks
 * the header, builds RegFile::keys from [key] and value lines, and joins hex data continued over
 * lines ending in a backslash. Writing goes the other way: checkWritable refuses what the format
 * cannot hold, and serialize emits quoted strings, dwords or wrapped hex with CRLF line ends, as
 * UTF-8. Both directions share the RegFile::kMaxLineLength limit.
 */
#include "platform/registry/tool/reg_file.h"

#include <QBuffer>
#include <QStringDecoder>
#include <memory>
#include <QStringList>
#include <QtEndian>

namespace kv {

namespace {

// Written on export. On import it marks string hex data as UTF-16, while the older header marks it
// as 8-bit.
const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kOldHeader = QStringLiteral("REGEDIT4");
// Wrapped hex lines stay below this width, leaving room for the closing backslash.
constexpr int kLineWidth = 78;

// Encodes text as little-endian UTF-16 code units plus a two-byte zero terminator, so "ab" becomes
// 61 00 62 00 00 00.
QByteArray Utf16Bytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append('\0').append('\0');
    return bytes;
}

// Line breaks inside a quoted name would end its line, so they are escaped too.
QString Escape(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    // A backslash or quote gets a backslash in front, and CR and LF become \r and \n, so a"b
    // becomes a\"b. ReadQuoted undoes exactly these four escapes.
    for (const QChar c : text) {
        if (c == '\\' || c == '"')
            escaped += '\\';
        if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return escaped;
}

// Reads a quoted string starting at text[*pos] == '"'; leaves *pos after the closing quote.
bool ReadQuoted(const QString& text, int* pos, QString* out) {
    out->clear();
    int i = *pos + 1;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == '"') {
            *pos = i + 1;
            return true;
        }
        // Only the four escapes that Escape writes are decoded; any other backslash is kept
        // literally, so \x reads as \x.
        if (c == '\\' && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == '\\' || next == '"' || next == 'n' || next == 'r') {
                out->append(next == 'n' ? QChar('\n') : next == 'r' ? QChar('\r') : next);
                i += 2;
                continue;
            }
        }
        out->append(c);
        ++i;
    }
    // Running off the end means there is no closing quote; *pos is then unchanged.
    return false;
}

// Appends the bytes of "xx,xx,..." (a trailing comma allowed) to `bytes`.
bool ParseHexBytes(const QString& text, QByteArray* bytes) {
    auto digit = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return int(u - '0');
        if (u >= 'a' && u <= 'f')
            return int(u - 'a' + 10);
        if (u >= 'A' && u <= 'F')
            return int(u - 'A' + 10);
        return -1;
    };
    // Each pass reads optional spaces, one or two hex digits, optional spaces, then a comma or the
    // end. "0a, ff," gives two bytes, "" gives none and "a" alone gives 0x0a. A leading or doubled
    // comma has no digits and is refused.
    const qsizetype size = text.size();
    qsizetype i = 0;
    for (;;) {
        while (i < size && text.at(i).isSpace())
            ++i;
        if (i == size)
            return true;  // nothing, or a trailing comma
        // A byte is one or two digits: a longer run is refused as soon as it is one digit too
        // long, before its value could outgrow anything.
        int value = 0;
        int digits = 0;
        while (i < size && digit(text.at(i)) >= 0) {
            if (++digits > 2)
                return false;
            value = value * 16 + digit(text.at(i));
            ++i;
        }
        while (i < size && text.at(i).isSpace())
            ++i;
        if (digits == 0 || (i < size && text.at(i) != ','))
            return false;
        // Bytes parsed before a later failure stay appended; the caller drops the whole value on
        // failure.
        bytes->append(char(value));
        if (i == size)
            return true;
        ++i;  // the comma
    }
}

// Decides whether string data can go inline as a quoted string: it must have no NUL, CR or LF, and
// be UTF-8 that survives a decode and re-encode unchanged.
bool IsPlainString(const QByteArray& data) {
    if (data.contains('\0') || data.contains('\r') || data.contains('\n'))
        return false;
    return QString::fromUtf8(data).toUtf8() == data;
}

// Writes lowercase hex pairs separated by commas, wrapping with a backslash, CRLF and a two-space
// indent. lineStart is set so the indent counts toward the new line's width. A fresh continuation
// line holds only its indent, so the lineSize > 2 test stops a second break there.
QString HexLine(const QString& prefix, const QByteArray& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    QString out = prefix;
    out.reserve(prefix.size() + bytes.size() * 3 + bytes.size() / 24 * 5 + 8);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const bool last = i + 1 == bytes.size();
        const qsizetype lineSize = out.size() - lineStart;
        // The limit is 77 characters before the backslash: a line of 75 characters takes a final
        // pair (2 more) but not a middle one (3 with its comma).
        if (lineSize + (last ? 2 : 3) > kLineWidth - 1 && lineSize > 2) {
            out += QLatin1String("\\\r\n  ");
            lineStart = out.size() - 2;
        }
        const auto byte = uchar(bytes.at(i));
        out += QLatin1Char(kDigits[byte >> 4]);
        out += QLatin1Char(kDigits[byte & 15]);
        if (!last)
            out += QLatin1Char(',');
    }
    return out;
}

// Reads a file line by line in chunks, so memory stays near one line whatever the file's size.
// The encoding comes from the byte-order mark: UTF-16 either way, else UTF-8.
class LineReader {
public:
    explicit LineReader(QIODevice& in) : m_in(in) {}

    int lineNumber() const { return m_lineNumber; }
    QString error() const { return m_error; }

    // False at the end of the file, or with error() set when a line is too long or the file
    // cannot be read.
    bool next(QString* line) {
        for (;;) {
            // Searches only from m_scanned, so text already scanned without finding a newline is
            // not searched again after each fill.
            const qsizetype end = m_buffer.indexOf('\n', m_scanned);
            if (end >= 0) {
                *line = m_buffer.mid(m_start, end - m_start);
                m_start = end + 1;
                m_scanned = m_start;
                return take(line);
            }
            m_scanned = m_buffer.size();
            // The unfinished line is already over the limit, so reading on would only grow it; it
            // belongs to the next line number.
            if (m_buffer.size() - m_start > RegFile::kMaxLineLength)
                return tooLong(m_lineNumber + 1);
            // At the end a final line without a newline is still returned; an empty remainder
            // means the file is done.
            if (m_atEnd) {
                if (m_start >= m_buffer.size())
                    return false;
                *line = m_buffer.mid(m_start);
                m_start = m_scanned = m_buffer.size();
                return take(line);
            }
            // fill() fails only on a read error, with m_error set.
            if (!fill())
                return false;
        }
    }

private:
    // Counts every line handed out, so lineNumber() is the number of the line just returned. A CR
    // before the newline is removed, so CRLF files read like LF ones. A whole line can exceed the
    // limit when it arrived within one chunk, hence this second check.
    bool take(QString* line) {
        ++m_lineNumber;
        if (line->endsWith('\r'))
            line->chop(1);
        if (line->size() > RegFile::kMaxLineLength)
            return tooLong(m_lineNumber);
        return true;
    }

    bool tooLong(int line) {
        m_error = QString(
                      "line %1 is longer than %2 characters; long data is written as hex over "
                      "several lines")
                      .arg(line)
                      .arg(RegFile::kMaxLineLength);
        return false;
    }

    bool fill() {
        // Reads up to 64 KiB at a time; an empty read that is not at the end of the device is a
        // read error.
        constexpr qint64 kChunk = 1 << 16;
        QByteArray bytes = m_in.read(kChunk);
        if (bytes.isEmpty() && !m_in.atEnd()) {
            m_error = QString("the file cannot be read after line %1: %2")
                          .arg(m_lineNumber)
                          .arg(m_in.errorString());
            return false;
        }
        if (!m_decoder) {
            // The first bytes say the encoding; keep reading until there are enough to tell.
            m_head += bytes;
            // Waits for at least three bytes, the longest mark tested, unless the input ends
            // first.
            if (m_head.size() < 3 && !m_in.atEnd() && !bytes.isEmpty())
                return true;
            // All the held bytes go to the decoder, not just this chunk.
            bytes = m_head;
            // Without a mark the input is taken as UTF-8; any mark found is removed before
            // decoding.
            QStringConverter::Encoding encoding = QStringConverter::Utf8;
            if (bytes.startsWith("\xff\xfe")) {
                encoding = QStringConverter::Utf16LE;
                bytes.remove(0, 2);
            } else if (bytes.startsWith("\xfe\xff")) {
                encoding = QStringConverter::Utf16BE;
                bytes.remove(0, 2);
            } else if (bytes.startsWith("\xef\xbb\xbf")) {
                bytes.remove(0, 3);
            }
            m_decoder = std::make_unique<QStringDecoder>(encoding);
        }
        // Lines already handed out are dropped once per chunk, not once per line.
        m_buffer.remove(0, m_start);
        m_scanned -= m_start;
        m_start = 0;
        // The decoder keeps its state between calls, so a character split across two chunks still
        // decodes.
        m_buffer += (*m_decoder)(bytes);
        // Set only after the last chunk is in the buffer, so next() still returns the lines it
        // holds.
        if (m_in.atEnd())
            m_atEnd = true;
        return true;
    }

    QIODevice& m_in;
    std::unique_ptr<QStringDecoder> m_decoder;
    QByteArray m_head;
    QString m_buffer;
    qsizetype m_start = 0;    // where the next line begins
    qsizetype m_scanned = 0;  // where the search for its end goes on
    bool m_atEnd = false;
    int m_lineNumber = 0;
    QString m_error;
};

// Builds RegFile::keys line by line and stops at the first bad line with a "line N:" error. Read
// errors from LineReader are passed on without that prefix.
class Parser {
public:
    Parser(LineReader& reader, RegFile* file, QString* error)
        : m_reader(reader), m_file(file), m_error(error) {}

    // Skips blank lines before the header and compares the header trimmed. After it, blank lines
    // and ; comments are skipped, [ lines open a key, and every other line is a value of the last
    // key.
    bool run() {
        QString line;
        bool found = false;
        while (nextLine(&line)) {
            if (!line.trimmed().isEmpty()) {
                found = true;
                break;
            }
        }
        // A read error has already been copied to *m_error by nextLine.
        if (!m_readError.isEmpty())
            return false;
        if (!found)
            return fail(1, QString("the file is empty; it must start with \"%1\"").arg(kHeader));
        const QString header = line.trimmed();
        const int headerLine = m_reader.lineNumber();
        if (header == kOldHeader) {
            // The older header makes string hex data 8-bit instead of UTF-16.
            m_eightBitStrings = true;
        } else if (header != kHeader) {
            return fail(headerLine, QString("the file does not start with \"%1\"").arg(kHeader));
        }
        while (nextLine(&line)) {
            const QString trimmed = line.trimmed();
            const int number = m_reader.lineNumber();
            if (trimmed.isEmpty() || trimmed.startsWith(';'))
                continue;
            if (trimmed.startsWith('[')) {
                if (!section(trimmed, number))
                    return false;
                continue;
            }
            if (m_file->keys.isEmpty())
                return fail(number, "a value comes before the first [key] line");
            if (!value(trimmed, number))
                return false;
        }
        // The loop also ends on a read error, which must not count as success.
        return m_readError.isEmpty();
    }

private:
    bool nextLine(QString* line) {
        if (m_reader.next(line))
            return true;
        // Kept in m_readError so callers can tell a read failure from the end of the input.
        if (!m_reader.error().isEmpty()) {
            m_readError = m_reader.error();
            *m_error = m_readError;
        }
        return false;
    }

    bool fail(int line, const QString& what) {
        *m_error = QString("line %1: %2").arg(line).arg(what);
        return false;
    }

    // Takes [path] or [-path], the minus marking the key for deletion, so [-HKCU\Old] gives path
    // HKCU\Old with remove set. The path is stored untrimmed and is checked later by
    // ParseRegKeyName in the import.
    bool section(const QString& line, int number) {
        if (!line.endsWith(']'))
            return fail(number, "a key line must end with \"]\"");
        RegFileKey key;
        key.line = number;
        QString path = line.mid(1, line.size() - 2);
        if (path.startsWith('-')) {
            key.remove = true;
            path.remove(0, 1);
        }
        if (path.trimmed().isEmpty())
            return fail(number, "the key name is empty");
        key.path = path;
        m_file->keys.append(key);
        return true;
    }

    // @ names the default value, stored with an empty name; otherwise the name is quoted. After
    // the = sign, - removes the value, a quoted string is REG_SZ, dword: takes one to eight hex
    // digits, and hex forms go to hexValue. For example, "x"=dword:0000001a stores 26.
    bool value(const QString& line, int number) {
        RegFileValue value;
        int pos = 0;
        if (line.startsWith('@')) {
            pos = 1;
        } else if (line.startsWith('"')) {
            if (!ReadQuoted(line, &pos, &value.name))
                return fail(number, "the value name has no closing quote");
        } else {
            return fail(number, "a value line must start with a quoted name or @");
        }
        while (pos < line.size() && line.at(pos).isSpace())
            ++pos;
        if (pos >= line.size() || line.at(pos) != '=')
            return fail(number, "\"=\" is missing after the value name");
        ++pos;
        while (pos < line.size() && line.at(pos).isSpace())
            ++pos;
        const QString data = line.mid(pos);

        if (data == "-") {
            value.remove = true;
        } else if (data.startsWith('"')) {
            int end = 0;
            QString text;
            if (!ReadQuoted(data, &end, &text))
                return fail(number, "the string has no closing quote");
            if (!data.mid(end).trimmed().isEmpty())
                return fail(number, "unexpected text after the closing quote");
            value.type = REG_SZ;
            value.data = RegStringData(text);
        } else if (data.startsWith("dword:", Qt::CaseInsensitive)) {
            const QString digits = data.mid(6).trimmed();
            bool ok = false;
            const uint number32 = digits.toUInt(&ok, 16);
            // The size test refuses more than eight digits even when their value would fit.
            if (!ok || digits.isEmpty() || digits.size() > 8)
                return fail(number,
                            QString("\"%1\" is not a dword (1 to 8 hex digits)").arg(digits));
            value.type = REG_DWORD;
            value.data = RegDwordData(number32);
        } else if (data.startsWith("hex", Qt::CaseInsensitive)) {
            if (!hexValue(data, number, &value))
                return false;
        } else {
            return fail(number, QString("unrecognised value data \"%1\"").arg(data));
        }
        m_file->keys.last().values.append(value);
        return true;
    }

    // Hex data may go on over lines that end in a backslash; each line's bytes are taken as
    // it is read, so a long value never sits in memory as text.
    bool hexValue(const QString& data, int number, RegFileValue* value) {
        // hex: means REG_BINARY, and hex(n): takes n in hex as the type, so hex(2) is
        // REG_EXPAND_SZ and hex(b) is type 11.
        const int colon = data.indexOf(':');
        if (colon < 0)
            return fail(number, "\":\" is missing after hex");
        const QString kind = data.left(colon).toLower();
        DWORD type = REG_BINARY;
        if (kind != "hex") {
            bool ok = kind.startsWith("hex(") && kind.endsWith(')');
            type = ok ? kind.mid(4, kind.size() - 5).toUInt(&ok, 16) : 0;
            if (!ok)
                return fail(number, QString("unknown data kind \"%1\"").arg(data.left(colon)));
        }
        QByteArray bytes;
        QString pending = data.mid(colon + 1);
        for (;;) {
            // The digits after the last comma before the backslash may be half a byte, so they are
            // carried to the next line: "01,0\" followed by "2,03" reads as 01,02,03. With no
            // comma on the line, all of it is carried.
            const bool goesOn = pending.endsWith('\\');
            QString carried;
            if (goesOn) {
                pending.chop(1);
                // A byte split over the break is completed by the next line.
                const qsizetype comma = pending.lastIndexOf(',');
                carried = pending.mid(comma + 1).trimmed();
                pending.truncate(comma + 1);
            }
            if (!ParseHexBytes(pending, &bytes))
                return fail(number,
                            "the hex data must be bytes of two hex digits separated by commas");
            if (!goesOn)
                break;
            QString line;
            if (!nextLine(&line)) {
                if (!m_readError.isEmpty())
                    return false;
                return fail(number, "the hex data goes on past the end of the file");
            }
            pending = carried + line.trimmed();
        }
        // A REG_DWORD written as hex(4) must hold exactly four bytes.
        if (type == REG_DWORD && bytes.size() != 4)
            return fail(number, "a hex(4) value must have 4 bytes");
        // String types are stored as text through RegStringData, so the hex bytes are decoded
        // first: as UTF-8 under the older header, otherwise as UTF-16LE.
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            QString text;
            if (m_eightBitStrings) {
                text = QString::fromUtf8(bytes);
            } else {
                if (bytes.size() % 2 != 0)
                    return fail(number, "a UTF-16 string must have an even number of bytes");
                QStringDecoder decoder(QStringConverter::Utf16LE);
                text = decoder(bytes);
            }
            // One terminator ends the string; any other zero before it is the value's own.
            if (text.endsWith(QChar('\0')))
                text.chop(1);
            bytes = RegStringData(text);
        }
        value->type = type;
        value->data = bytes;
        return true;
    }

    LineReader& m_reader;
    RegFile* m_file;
    QString* m_error;
    QString m_readError;
    bool m_eightBitStrings = false;
};

}  // namespace

// Starts from an empty key list, so after a failure file holds only the keys read before the bad
// line.
bool RegFile::parse(QIODevice& in, RegFile* file, QString* error) {
    file->keys.clear();
    LineReader reader(in);
    return Parser(reader, file, error).run();
}

// The same parse over bytes in memory, read through a QBuffer.
bool RegFile::parse(const QByteArray& bytes, RegFile* file, QString* error) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return parse(buffer, file, error);
}

namespace {

// True when the bytes are valid UTF-8, tested by a decode and re-encode round trip.
bool IsText(const QByteArray& data) {
    return QString::fromUtf8(data).toUtf8() == data;
}

QString ValueLabel(const RegFileKey& key, const RegFileValue& value) {
    return QString("the value %1 of %2")
        .arg(value.name.isEmpty() ? QString("(Default)") : '"' + value.name + '"', key.path);
}

}  // namespace

// Finds what serialize could not write in a form parse reads back. That covers key names with line
// breaks (Escape is not applied to keys), key and name lines over the reader's limit, string data
// that is not UTF-8 and DWORDs not of four bytes. Values marked for removal skip the data checks.
bool RegFile::checkWritable(QString* error) const {
    for (const RegFileKey& key : keys) {
        if (key.path.contains('\n') || key.path.contains('\r')) {
            *error = QString(
                         "the key \"%1\" has a line break in its name, which a .reg file "
                         "cannot hold")
                         .arg(key.path);
            return false;
        }
        if (key.path.size() + 3 > kMaxLineLength) {
            *error = QString("the key \"%1...\" has a path too long for a .reg file")
                         .arg(key.path.left(80));
            return false;
        }
        for (const RegFileValue& value : key.values) {
            if (Escape(value.name).size() + 16 > kMaxLineLength) {
                *error = QString("the value \"%1...\" of %2 has a name too long for a .reg file")
                             .arg(value.name.left(80), key.path);
                return false;
            }
            if (value.remove)
                continue;
            if ((value.type == REG_SZ || value.type == REG_EXPAND_SZ) && !IsText(value.data)) {
                *error = ValueLabel(key, value) +
                         " is a string but holds bytes that are not "
                         "UTF-8 text";
                return false;
            }
            if (value.type == REG_DWORD && value.data.size() != 4) {
                *error = ValueLabel(key, value) +
                         QString(" is a REG_DWORD of %1 bytes instead of 4").arg(value.data.size());
                return false;
            }
        }
    }
    return true;
}

// Writes CRLF line ends and a blank line after the header and after each key. REG_SZ goes inline
// as a quoted string only when IsPlainString holds and the line fits the reader's limit. Otherwise
// it falls through to hex like REG_EXPAND_SZ.
QByteArray RegFile::serialize() const {
    QString out = kHeader + "\r\n\r\n";
    for (const RegFileKey& key : keys) {
        out += QString("[%1%2]\r\n").arg(key.remove ? "-" : "", key.path);
        for (const RegFileValue& value : key.values) {
            const QString name = value.name.isEmpty() ? "@" : '"' + Escape(value.name) + '"';
            if (value.remove) {
                out += name + "=-\r\n";
                continue;
            }
            QString quoted;
            if (value.type == REG_SZ && IsPlainString(value.data))
                quoted = name + "=\"" + Escape(QString::fromUtf8(value.data)) + '"';
            if (!quoted.isEmpty() && quoted.size() <= kMaxLineLength) {
                out += quoted + "\r\n";
            } else if (value.type == REG_DWORD && value.data.size() == 4) {
                const quint32 number = qFromLittleEndian<quint32>(value.data.constData());
                // Eight zero-padded hex digits, so 26 becomes dword:0000001a.
                out += name + QString("=dword:%1\r\n").arg(number, 8, 16, QChar('0'));
            } else if (value.type == REG_BINARY) {
                out += HexLine(name + "=hex:", value.data) + "\r\n";
            } else if (value.type == REG_SZ || value.type == REG_EXPAND_SZ) {
                // The whole text, zeros of its own included, and one terminator.
                out += HexLine(name + QString("=hex(%1):").arg(value.type),
                               Utf16Bytes(QString::fromUtf8(value.data))) +
                       "\r\n";
            } else {
                // Other types carry their number in hex, as hexValue reads hex(n), with their
                // bytes unchanged.
                out += HexLine(name + QString("=hex(%1):").arg(value.type, 0, 16), value.data) +
                       "\r\n";
            }
        }
        out += "\r\n";
    }
    // Returned as UTF-8 with no byte-order mark, which LineReader reads as UTF-8.
    return out.toUtf8();
}

}  // namespace kv
