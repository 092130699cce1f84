#pragma once
// What the drop targets need to know of the dragged items, worked out once per drag: a drag of
// twenty thousand files must not parse, stat and resolve every one of them again at each mouse
// move. It rides on the drag's data object (as its child), so it goes with the data; the views
// forget it when a drag enters them and after a drop, so no later drag takes it for its own.
#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <sys/types.h>
#include <vector>

class QMimeData;

namespace kv::shelldrop {

class DraggedItems : public QObject {
    Q_OBJECT  // so that finding it among the data's children never takes another object for it

public:
    // The summary of the data's items, made at the first call for this data (since the last
    // Forget); null for no data.
    static const DraggedItems* Of(const QMimeData* data);
    // Drops the summary of the data, so the next Of() looks at the items afresh. The views call
    // it when a drag enters them and after a drop: a platform may hand every drag the same data
    // object, and the files may have changed between two drags of the same names.
    static void Forget(const QMimeData* data);

    // The local files the drag carries, in order (their names' bytes kept).
    const QStringList& Paths() const { return m_paths; }
    // The file URIs refused, for a message.
    const QStringList& Refused() const { return m_refused; }
    bool IsEmpty() const { return m_paths.isEmpty(); }
    // The message listing the refused URIs; empty when none was.
    QString RefusedMessage() const;

    bool Contains(const QString& path) const { return m_pathSet.contains(path); }
    // True when every item's real folder is `realFolder`.
    bool AllIn(const QString& realFolder) const;
    // True when `realPath` is a dragged folder or lies inside one (nothing goes into itself).
    bool IsDraggedFolderOrInside(const QString& realPath) const;
    // True when some item resolves to `realFolder` itself or to something inside it.
    bool AnyAtOrInside(const QString& realFolder) const;
    // True when every item lies on the file system of device `device`.
    bool AllOnDevice(dev_t device) const;

private:
    explicit DraggedItems(QMimeData* data);
    void Build();

    QStringList m_paths;
    QStringList m_refused;
    QSet<QString> m_pathSet;
    QSet<QString> m_realFolders;         // the real folders that hold the items
    QSet<QString> m_realDraggedFolders;  // the real paths of the items that are folders
    std::vector<QString> m_realPaths;    // the items' real paths, sorted
    QSet<dev_t> m_devices;
    bool m_allStat = true;
};

}  // namespace kv::shelldrop
