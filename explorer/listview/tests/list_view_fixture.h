#pragma once
// Helpers of the list view tests: folders made in the sandbox, fake folders bound below them.
#include <QDir>
#include <QFile>
#include <QString>

#include "explorer/listview/explorer_list_view.h"
#include "platform/shell/fake_shell_folder.h"
#include "platform/shell/shell_common.h"
#include "tests/support/sandbox.h"

namespace kv::explorer::test {

inline void WriteFile(const QString& path, qint64 size = 1) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    if (size > 0) file.resize(size);
}

inline QString MakeFolder(const char* name, const QStringList& files, const QStringList& folders = {}) {
    const QString dir = kv::test::Sandbox::instance().makeFolder(QString::fromLatin1(name));
    for (const QString& f : files) WriteFile(dir + QLatin1Char('/') + f);
    for (const QString& d : folders) QDir().mkpath(dir + QLatin1Char('/') + d);
    return dir;
}

// The captions of the list's rows in row order, after fetching them.
inline QStringList RowNames(TGXExplorerListView& view) {
    QStringList names;
    for (int i = 0; i < view.ItemList().Count(); ++i) {
        view.ItemList().FetchName(*view.ItemList().Items(i));
        names << view.ItemList().Items(i)->DisplayName;
    }
    return names;
}

inline QStringList Sorted(QStringList list) {
    list.sort(Qt::CaseInsensitive);
    return list;
}

// A fake folder bound at a real (empty) sandbox folder's place, so the list treats it as a
// file-system folder and its file-system items have paths.
inline std::shared_ptr<kv::shell::FakeShellFolder> BindFakeAtFolder(TGXExplorerListView& view, const char* name) {
    const QString dir = kv::test::Sandbox::instance().makeFolder(QString::fromLatin1(name));
    kv::shell::ItemIdList pidl;
    kv::shell::GetPIDLFromPath(0, dir, pidl);
    auto fake = std::make_shared<kv::shell::FakeShellFolder>(pidl);
    return fake;
}

}  // namespace kv::explorer::test
