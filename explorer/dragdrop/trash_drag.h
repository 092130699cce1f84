#pragma once
// A drag out of the trash: what happens to the dragged entries once the drag ended in a move.
#include <QStringList>

namespace kv::explorer {

// The entries are given by their paths in the trash. An entry still there goes back to where it
// came from; one that the drop moved elsewhere only loses its record. Answers one message per
// entry that could not be dealt with (it then stays as it was).
QStringList FinishTrashMove(const QStringList& trashedPaths);

}  // namespace kv::explorer
