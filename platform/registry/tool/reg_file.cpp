#include "platform/registry/tool/reg_file.h"

#include <QStringDecoder>
#include <QStringList>
#include <QtEndian>

namespace kv {

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kOldHeader = QStringLiteral("REGEDIT4");
constexpr int kLineWidth = 78;

QString DecodeText(const QByteArray& bytes) {
    if (bytes.startsWith("\xff\xfe")) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        return decoder(bytes.mid(2));
    }
    if (bytes.startsWith("\xfe\xff")) {
        QStringDecoder decoder(QStringConverter::Utf16BE);
        return decoder(bytes.mid(2));
    }
    if (bytes.startsWith("\xef\xbb\xbf"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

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

QString Escape(const QString& text) {
    QString escaped = text;
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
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
        if (c == '\\' && i + 1 < text.size() && (text.at(i + 1) == '\\' || text.at(i + 1) == '"')) {
            out->append(text.at(i + 1));
            i += 2;
            continue;
        }
        out->append(c);
        ++i;
    }
    return false;
}

bool ParseHexBytes(const QString& text, QByteArray* bytes) {
    bytes->clear();
    const QStringList tokens = text.split(',');
    for (int i = 0; i < tokens.size(); ++i) {
        const QString token = tokens.at(i).trimmed();
        if (token.isEmpty() && i == tokens.size() - 1)
            break;  // nothing, or a trailing comma
        bool ok = false;
        const uint value = token.toUInt(&ok, 16);
        if (!ok || token.size() > 2 || value > 0xff)
            return false;
        bytes->append(char(value));
    }
    return true;
}

bool IsPlainString(const QByteArray& data) {
    if (data.contains('\0') || data.contains('\r') || data.contains('\n'))
        return false;
    return QString::fromUtf8(data).toUtf8() == data;
}

QString HexLine(const QString& prefix, const QByteArray& bytes) {
    QString out;
    QString line = prefix;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QString token = QString("%1").arg(uchar(bytes.at(i)), 2, 16, QChar('0'));
        if (i + 1 < bytes.size())
            token += ',';
        if (line.size() + token.size() > kLineWidth - 1 && line.size() > 2) {
            out += line + "\\\r\n";
            line = "  ";
        }
        line += token;
    }
    return out + line;
}

class Parser {
public:
    Parser(const QStringList& lines, RegFile* file, QString* error)
        : m_lines(lines), m_file(file), m_error(error) {}

    bool run() {
        int i = 0;
        while (i < m_lines.size() && m_lines.at(i).trimmed().isEmpty())
            ++i;
        if (i == m_lines.size())
            return fail(1, QString("the file is empty; it must start with \"%1\"").arg(kHeader));
        const QString header = m_lines.at(i).trimmed();
        if (header == kOldHeader) {
            m_eightBitStrings = true;
        } else if (header != kHeader) {
            return fail(i + 1, QString("the file does not start with \"%1\"").arg(kHeader));
        }
        for (++i; i < m_lines.size(); ++i) {
            const QString line = m_lines.at(i).trimmed();
            if (line.isEmpty() || line.startsWith(';'))
                continue;
            if (line.startsWith('[')) {
                if (!section(line, i + 1))
                    return false;
                continue;
            }
            if (m_file->keys.isEmpty())
                return fail(i + 1, "a value comes before the first [key] line");
            if (!value(&i))
                return false;
        }
        return true;
    }

private:
    bool fail(int line, const QString& what) {
        *m_error = QString("line %1: %2").arg(line).arg(what);
        return false;
    }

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

    bool value(int* index) {
        const int number = *index + 1;
        QString line = m_lines.at(*index).trimmed();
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
        QString data = line.mid(pos);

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
            if (!ok || digits.isEmpty() || digits.size() > 8)
                return fail(number,
                            QString("\"%1\" is not a dword (1 to 8 hex digits)").arg(digits));
            value.type = REG_DWORD;
            value.data = RegDwordData(number32);
        } else if (data.startsWith("hex", Qt::CaseInsensitive)) {
            // Hex data may go on over lines that end in a backslash.
            while (data.endsWith('\\') && *index + 1 < m_lines.size()) {
                data.chop(1);
                ++*index;
                data += m_lines.at(*index).trimmed();
            }
            if (!hexValue(data, number, &value))
                return false;
        } else {
            return fail(number, QString("unrecognised value data \"%1\"").arg(data));
        }
        m_file->keys.last().values.append(value);
        return true;
    }

    bool hexValue(const QString& data, int number, RegFileValue* value) {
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
        if (!ParseHexBytes(data.mid(colon + 1), &bytes))
            return fail(number, "the hex data must be bytes of two hex digits separated by commas");
        if (type == REG_DWORD && bytes.size() != 4)
            return fail(number, "a hex(4) value must have 4 bytes");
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
            while (text.endsWith(QChar('\0')))
                text.chop(1);
            bytes = RegStringData(text);
        }
        value->type = type;
        value->data = bytes;
        return true;
    }

    const QStringList& m_lines;
    RegFile* m_file;
    QString* m_error;
    bool m_eightBitStrings = false;
};

}  // namespace

bool RegFile::parse(const QByteArray& bytes, RegFile* file, QString* error) {
    file->keys.clear();
    QStringList lines = DecodeText(bytes).split('\n');
    for (QString& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return Parser(lines, file, error).run();
}

QByteArray RegFile::serialize() const {
    QString out = kHeader + "\r\n\r\n";
    for (const RegFileKey& key : keys) {
        out += QString("[%1%2]\r\n").arg(key.remove ? "-" : "", key.path);
        for (const RegFileValue& value : key.values) {
            const QString name = value.name.isEmpty() ? "@" : '"' + Escape(value.name) + '"';
            if (value.remove) {
                out += name + "=-\r\n";
            } else if (value.type == REG_SZ && IsPlainString(value.data)) {
                out += name + "=\"" + Escape(RegStringFromData(value.data)) + "\"\r\n";
            } else if (value.type == REG_DWORD && value.data.size() == 4) {
                const quint32 number = qFromLittleEndian<quint32>(value.data.constData());
                out += name + QString("=dword:%1\r\n").arg(number, 8, 16, QChar('0'));
            } else if (value.type == REG_BINARY) {
                out += HexLine(name + "=hex:", value.data) + "\r\n";
            } else if (value.type == REG_SZ || value.type == REG_EXPAND_SZ) {
                out += HexLine(name + QString("=hex(%1):").arg(value.type),
                               Utf16Bytes(RegStringFromData(value.data))) +
                       "\r\n";
            } else {
                out += HexLine(name + QString("=hex(%1):").arg(value.type, 0, 16), value.data) +
                       "\r\n";
            }
        }
        out += "\r\n";
    }
    return out.toUtf8();
}

}  // namespace kv
