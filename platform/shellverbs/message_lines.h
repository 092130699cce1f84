#pragma once
// A message that names many items names at most a screenful of them: a drop of a hundred
// thousand missing files must not become a dialog of millions of characters.
#include <QStringList>

namespace kv::shellverbs {

// The lines joined by carriage returns (the message dialogs' line break): at most maxLines of
// them, each cut to maxLineLength characters, and, when some were left out, a last line saying
// how many more there are.
QString MessageLines(const QStringList& lines, int maxLines = 20, int maxLineLength = 300);

}  // namespace kv::shellverbs
