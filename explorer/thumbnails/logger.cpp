#include "explorer/thumbnails/logger.h"

#include "platform/routines/short_date.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kv::explorer {
namespace {

QMutex g_mutex;
QString g_logFile;

// The log file, opened for appending only as a regular file: never through a symbolic link
// (a planted link would make us append to another file), never waiting on a pipe.
class LogDescriptor {
public:
    ~LogDescriptor() { close(); }
    bool open(const QByteArray& name) {
        close();
        m_fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (m_fd < 0) return false;
        if (::fstat(m_fd, &m_stat) != 0 || !S_ISREG(m_stat.st_mode)) {
            close();
            return false;
        }
        return true;
    }
    qint64 size() const { return m_stat.st_size; }
    bool sameFile(const struct stat& other) const { return other.st_dev == m_stat.st_dev && other.st_ino == m_stat.st_ino; }
    bool write(const QByteArray& text) {
        qsizetype done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(m_fd, text.constData() + done, size_t(text.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += n;
        }
        return true;
    }

private:
    void close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
    struct stat m_stat {};
};

// The locale's long time without the time zone.
QString LongTimeText(const QTime& time) {
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale().toString(time, format.trimmed());
}

}  // namespace

bool SetLogFile(const QString& FileName) {
    QMutexLocker lock(&g_mutex);
    g_logFile = FileName;
    return true;
}

QString LogFile() {
    QMutexLocker lock(&g_mutex);
    return g_logFile;
}

void LevelText(bool IsInfo, QString& Text) { Text = IsInfo ? QStringLiteral("Info ") : QStringLiteral("Error"); }

QString EscapedForLog(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\') out += QStringLiteral("\\\\");
        else if (u == u'\n') out += QStringLiteral("\\n");
        else if (u == u'\r') out += QStringLiteral("\\r");
        else if (u == u'\t') out += QStringLiteral("\\t");
        else if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029) out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else out += c;
    }
    return out;
}

bool WriteLog(bool IsInfo, const QString& Source, const QString& Routine, const QString& Msg) {
    if (LogFile().isEmpty()) SetLogFile(QStringLiteral("Quillet.txt"));
    const QDateTime now = QDateTime::currentDateTime();
    QString level;
    LevelText(IsInfo, level);
    const QString line = ShortDateText(now.date()) + QLatin1Char(' ') + LongTimeText(now.time()) + QLatin1Char(' ') +
                         level + QStringLiteral(" - ") + EscapedForLog(Source) + QStringLiteral(" - ") +
                         EscapedForLog(Routine) + QStringLiteral(" - ") + EscapedForLog(Msg);
    // Workers of several list views write here; one line at a time keeps lines and the header whole.
    QMutexLocker lock(&g_mutex);
    const QByteArray name = QFile::encodeName(g_logFile);
    LogDescriptor log;
    if (!log.open(name)) return false;
    if (log.size() > kLogFileLimit) {
        // Start afresh, keeping one previous file. Only the file we examined is moved: another
        // process may have moved it already.
        struct stat current {};
        if (::lstat(name.constData(), &current) == 0 && log.sameFile(current))
            ::rename(name.constData(), (name + ".1").constData());
        if (!log.open(name)) return false;
    }
    QByteArray text;
    if (log.size() == 0) {
        text += g_logFile.toUtf8() + "\r\n";
        text += QByteArray(80, '-') + "\r\n";
    }
    text += line.toUtf8() + "\r\n";
    return log.write(text);
}

}  // namespace kv::explorer
