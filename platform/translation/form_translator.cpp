/*
 * Translates the visible texts of a widget tree and of its actions, remembering for each text the
 * native text it came from. TranslateForm gathers the form, its descendant widgets and every
 * action reachable from them, then translates widgets before actions. Each text keeps a {native,
 * shown} pair in a dynamic property, read and rewritten by translateText; item lists keep all
 * their pairs flattened in one property. Because translated() recovers the native text from that
 * pair, a later call with another dictionary starts from the native text, not from a translation.
 */
#include "platform/translation/form_translator.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSet>
#include <QToolButton>
#include <QWidget>

namespace kv {

namespace {

// Dynamic property names under which a text keeps {native, shown}.
constexpr const char* kCaptionKey = "kvNativeCaption";
constexpr const char* kTitleKey = "kvNativeWindowTitle";
constexpr const char* kHintKey = "kvNativeHint";
constexpr const char* kItemsKey = "kvNativeItems";

// Returns the text to show for `current`, given the pair remembered from the last translation.
QString translated(const QString& current, QStringList& memory, const BinaryDictionary& dictionary) {
    // If the text is still what the last run set, the remembered native is used; otherwise the
    // program changed it and it becomes the native. With memory {"Search", "Suchen"}, current
    // "Suchen" gives native "Search", while current "Find" gives native "Find".
    const QString native = (memory.size() == 2 && memory[1] == current) ? memory[0] : current;
    // An empty text is never looked up and stays empty.
    const QString shown = native.isEmpty() ? native : dictionary.translate(native);
    memory = QStringList{native, shown};
    return shown;
}

template <typename Get, typename Set>
void translateText(QObject* object, const char* key, const BinaryDictionary& dictionary, Get get, Set set) {
    const QString current = get();
    QStringList memory = object->property(key).toStringList();
    // A text that was never set gets no property; a text cleared after a translation still has its
    // pair updated to empty.
    if (current.isEmpty() && memory.isEmpty())
        return;
    const QString shown = translated(current, memory, dictionary);
    object->setProperty(key, memory);
    // The setter runs only when the text changes, so unchanged texts are left untouched.
    if (shown != current)
        set(shown);
}

// Items keep one {native, shown} pair per row, flattened.
template <typename Count, typename Get, typename Set>
void translateItems(QObject* owner, const BinaryDictionary& dictionary, Count count, Get get, Set set) {
    const QStringList memory = owner->property(kItemsKey).toStringList();
    QStringList updated;
    const int rows = count();
    for (int row = 0; row < rows; ++row) {
        const QString current = get(row);
        // Pairs are matched by row; a row beyond the stored pairs gets an empty pair from mid(),
        // so its current text becomes its native.
        QStringList pair = memory.mid(2 * row, 2);
        const QString shown = translated(current, pair, dictionary);
        updated << pair;
        if (shown != current)
            set(row, shown);
    }
    // Rewritten whole each time, so pairs of removed rows are dropped.
    owner->setProperty(kItemsKey, updated);
}

void translateAction(QAction* action, const BinaryDictionary& dictionary, FormTexts texts) {
    // Separators have no text to translate.
    if (action->isSeparator())
        return;
    if (texts & FormText::Captions)
        translateText(action, kCaptionKey, dictionary, [&] { return action->text(); },
                      [&](const QString& t) { action->setText(t); });
    if (texts & FormText::Hints)
        translateText(action, kHintKey, dictionary, [&] { return action->toolTip(); },
                      [&](const QString& t) { action->setToolTip(t); });
}

void translateWidget(QWidget* widget, const BinaryDictionary& dictionary, FormTexts texts) {
    if (texts & FormText::Captions) {
        // Only top-level windows have their title translated.
        if (widget->isWindow())
            translateText(widget, kTitleKey, dictionary, [&] { return widget->windowTitle(); },
                          [&](const QString& t) { widget->setWindowTitle(t); });
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            translateText(label, kCaptionKey, dictionary, [&] { return label->text(); },
                          [&](const QString& t) { label->setText(t); });
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            translateText(group, kCaptionKey, dictionary, [&] { return group->title(); },
                          [&](const QString& t) { group->setTitle(t); });
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // A tool button showing an action takes its text from the action.
            auto* tool = qobject_cast<QToolButton*>(widget);
            if (!tool || !tool->defaultAction())
                translateText(button, kCaptionKey, dictionary, [&] { return button->text(); },
                              [&](const QString& t) { button->setText(t); });
        }
    }
    // Tool tips are translated for every widget, whatever its class.
    if (texts & FormText::Hints)
        translateText(widget, kHintKey, dictionary, [&] { return widget->toolTip(); },
                      [&](const QString& t) { widget->setToolTip(t); });
    if (texts & FormText::Items) {
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            translateItems(combo, dictionary, [&] { return combo->count(); },
                           [&](int row) { return combo->itemText(row); },
                           [&](int row, const QString& t) { combo->setItemText(row, t); });
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            translateItems(list, dictionary, [&] { return list->count(); },
                           [&](int row) { return list->item(row)->text(); },
                           [&](int row, const QString& t) { list->item(row)->setText(t); });
        }
    }
}

}  // namespace

void TranslateForm(QWidget* form, const BinaryDictionary& dictionary, FormTexts texts) {
    // A null form is ignored.
    if (!form)
        return;
    // The form itself comes first, then its descendant widgets at any depth.
    QList<QWidget*> widgets{form};
    widgets += form->findChildren<QWidget*>();
    // Menu titles are the texts of their menu actions, so menus are translated through those.
    QSet<QAction*> seen;
    // seen and actions keep each action once, in the order first found; an action shown on several
    // widgets is translated once.
    QList<QAction*> actions;
    auto collect = [&](QAction* action) {
        if (!seen.contains(action)) {
            seen.insert(action);
            actions.append(action);
        }
    };
    // Actions owned by the form, including those added to no widget.
    for (QAction* action : form->findChildren<QAction*>())
        collect(action);
    for (QWidget* widget : widgets) {
        // Actions added to a widget but owned outside the form are reached here.
        for (QAction* action : widget->actions())
            collect(action);
        if (auto* menu = qobject_cast<QMenu*>(widget))
            collect(menu->menuAction());
    }
    for (QWidget* widget : widgets)
        translateWidget(widget, dictionary, texts);
    for (QAction* action : actions)
        translateAction(action, dictionary, texts);
}

}  // namespace kv
