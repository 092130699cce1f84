#pragma once
// Shared pieces of the search dialog tests: a sandboxed registry, an album server with a small
// tag tree, recorded message boxes, a window that receives posted messages, and the dialogs'
// controls and trees by name.
#include <gtest/gtest.h>

#include <QDir>
#include <QTreeWidgetItemIterator>
#include <QWidget>

#include "orvanta/searchdlg/kv_select_tree_view.h"
#include "orvanta/settings/ureg.h"
#include "platform/registry/tests/registry_test_fixture.h"
#include "platform/win/message_dialog.h"
#include "platform/win/window_handles.h"
#include "tests/albumserver/album_server.h"
#include "tests/support/screenshots.h"
#include "tests/support/wait_until.h"
#include "tests/support/when_modal.h"

namespace kv::test {

// Tags: Family(1) > Anna(3), Ben(4) > Ben junior(6), Cleo(5); Travel(2) > Alps(7); Zoo(8).
inline void AddTagTree(AlbumServer& server) {
    for (const Tag& tag : {Tag{1, "Family", -1}, Tag{2, "Travel", -1}, Tag{3, "Anna", 1}, Tag{4, "Ben", 1},
                           Tag{5, "Cleo", 1}, Tag{6, "Ben junior", 4}, Tag{7, "Alps", 2}, Tag{8, "Zoo", -1}})
        server.addTag(tag);
}

class DialogTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        server = makeServer(AlbumServer::Offers{});
    }

    ComPtr<AlbumServer> makeServer(AlbumServer::Offers offers) {
        static int serial = 0;
        auto made = AlbumServer::create(folder() + QStringLiteral("/album%1.db").arg(++serial), offers);
        made->addAlbum(5, "Holidays");
        AddTagTree(*made.get());
        return made;
    }
    IUnknown* unknown(AlbumServer* of) { return static_cast<ISearch2*>(of); }

    // Criteria of the last search as (field, value) rows.
    std::vector<std::pair<QString, QString>> lastCriteria() const {
        return server->searches.empty() ? std::vector<std::pair<QString, QString>>{} : server->searches.back().criteria;
    }

    ComPtr<AlbumServer> server;
    RecordingMessageDialogService messages;
    ScopedMessageDialogService scopedMessages{messages};
};

// Receives posted window messages.
class MessageSink : public QWidget {
public:
    std::vector<UINT> received;

protected:
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::eventType()) {
            received.push_back(static_cast<WindowMessageEvent*>(e)->msg);
            return true;
        }
        return QWidget::event(e);
    }
};

// The states of a tree as "text=state" in tree order.
inline QStringList States(QTreeWidget* tree) {
    QStringList states;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        states << QStringLiteral("%1=%2").arg((*it)->text(0)).arg(orvanta::TKvSelectTreeView::stateIndex(*it));
    return states;
}

inline QStringList Texts(QTreeWidget* tree) {
    QStringList texts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QString indent;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            indent += QStringLiteral("  ");
        texts << indent + (*it)->text(0);
    }
    return texts;
}

// A control of the dialog by its name; a missing one fails the test.
template <class T>
T* Child(QWidget* dialog, const char* name) {
    T* child = dialog->findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(child) << name;
    return child;
}

inline QTreeWidgetItem* NodeNamed(QTreeWidget* tree, const QString& text) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

}  // namespace kv::test
