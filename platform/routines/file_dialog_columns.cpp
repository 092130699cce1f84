#include "platform/routines/file_dialog_columns.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLayout>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

#include "platform/desktop/screen_fit.h"

namespace kv {

void ShowFileColumnsWhole(QFileDialog* dialog) {
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree || !tree->header() || tree->header()->count() < 4) return;  // a platform's own dialog
    QHeaderView* header = tree->header();
    const QFontMetrics metrics(tree->font());
    const int padding = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                        2 * metrics.averageCharWidth();
    const auto widest = [&metrics](const QStringList& texts) {
        int width = 0;
        for (const QString& text : texts) width = std::max(width, metrics.horizontalAdvance(text));
        return width;
    };
    // The texts the dialog's model shows, in the system's locale as it does: sizes up to four digits before the
    // point, the types of pictures and folders, and a date late in a year at its widest time.
    const QLocale locale = QLocale::system();
    QStringList types;
    const QMimeDatabase mimes;
    for (const char* type : {"image/jpeg", "image/png", "image/tiff", "image/bmp", "image/gif", "inode/directory"})
        types << mimes.mimeTypeForName(QString::fromLatin1(type)).comment();
    const int wanted[] = {
        widest({locale.formattedDataSize(qint64(1023.9 * 1024)), locale.formattedDataSize(qint64(1023.9 * 1024 * 1024))}),
        widest(types),
        widest({locale.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat),
                locale.toString(QDateTime(QDate(2026, 9, 30), QTime(10, 58, 58)), QLocale::ShortFormat)})};
    for (int column = 1; column <= 3; ++column)
        header->resizeSection(column, std::max(header->sectionSize(column), wanted[column - 1] + padding));
    // The places list shows its names whole ("Computer", a home folder's name).
    auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog->findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!places || !splitter || splitter->count() != 2 || splitter->indexOf(places) != 0 || !dialog->layout()) return;
    const QList<int> sizes = splitter->sizes();
    const int placesWidth = std::max(sizes.value(0), places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                                                         metrics.averageCharWidth());
    splitter->setSizes({placesWidth, sizes.value(1)});
    // The splitter spans the dialog between its margins; the file list has what the places leave.
    int left = 0, right = 0;
    dialog->layout()->getContentsMargins(&left, nullptr, &right, nullptr);
    const int width = dialog->size().expandedTo(dialog->sizeHint()).width();
    const int shown = width - left - right - placesWidth - splitter->handleWidth() - 2 * tree->frameWidth() -
                      tree->verticalScrollBar()->sizeHint().width();
    int columns = 0;
    for (int column = 0; column < header->count(); ++column)
        if (!header->isSectionHidden(column)) columns += header->sectionSize(column);
    if (columns <= shown) return;
    dialog->resize(QSize(width + columns - shown, dialog->size().expandedTo(dialog->sizeHint()).height())
                       .boundedTo(RoomForWindow(dialog)));
}

}  // namespace kv
