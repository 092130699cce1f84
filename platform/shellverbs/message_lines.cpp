/*
 * Joins at most maxLines lines with carriage returns, cutting overlong lines and adding a count of
 * the lines left out.
 */
#include "platform/shellverbs/message_lines.h"

namespace kv::shellverbs {

QString MessageLines(const QStringList& lines, int maxLines, int maxLineLength) {
    QStringList shown;
    const qsizetype count = std::min<qsizetype>(lines.size(), maxLines);
    for (qsizetype i = 0; i < count; ++i) {
        const QString& line = lines.at(i);
        // A cut line keeps maxLineLength characters plus "...", so with the default 300 a
        // 1000-character line becomes 303.
        shown.append(line.size() > maxLineLength ? line.left(maxLineLength) + QStringLiteral("...") : line);
    }
    if (lines.size() > count) shown.append(QStringLiteral("... and %1 more.").arg(lines.size() - count));
    return shown.join(QLatin1Char('\r'));
}

}  // namespace kv::shellverbs
