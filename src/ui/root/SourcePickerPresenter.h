#pragma once

#include "import/DetectedSource.h"

#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

// What the source picker offers: which found stores can be chosen, what choosing them would add.
namespace SourcePickerPresenter {

// Stores that can be read and hold at least one bookmark, in order.
QList<DetectedSource> importable(const QList<DetectedSource>& sources);
// The importable stores whose paths the person did not switch off.
QList<DetectedSource> chosen(const QList<DetectedSource>& sources, const QSet<QString>& excluded);
// Bookmarks the chosen stores would add: the new keys, or the plain sum when a store has no keys.
qsizetype chosenCount(const QList<DetectedSource>& chosen, const QSet<QString>& libraryKeys);
// "Import & Organize 1,204", or the bare title when nothing new would come.
QString primaryTitle(const QString& title, qsizetype count, const QLocale& locale);
// The line under a store's name: its count, or why it has none.
QString rowDetail(const DetectedSource& source, const QLocale& locale);

// What ends a store's row: "Allow…", "Empty", nothing (a store that could not be read), a switch.
enum class Trailing { allow, empty, unreadable, toggle };
Trailing trailing(const DetectedSource& source);

} // namespace SourcePickerPresenter
