#pragma once

#include "ai/OrganizerTypes.h"
#include "import/DetectedSource.h"
#include "platform/core/LanguageModel.h"

#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

#include <optional>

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
// The line under a store's name: its count, with the links too long to keep when there are any
// ("0 bookmarks · 2 links too long to keep"), or why it has none ("Couldn't read: the file is cut off").
QString rowDetail(const DetectedSource& source, const QLocale& locale);

// Of a store that needs permission, what the person has to change, with the home folder written
// "~" ("Give your user read access to ~/.config/google-chrome"); none for any other store.
std::optional<QString> permissionHint(const DetectedSource& source, const QString& home);
// The folder "Allow…" opens: the nearest one above the store that the person may open.
QString allowFolder(const DetectedSource& source);

// What ends a store's row: "Allow…", "Empty", nothing (a store that could not be read, or whose
// links are all too long to keep, as its detail says), a switch.
enum class Trailing { allow, empty, unreadable, tooLong, toggle };
Trailing trailing(const DetectedSource& source);

// The privacy footnote under the welcome picker: where sorting happens and, when the language model
// is wanted (the engine setting is not the built-in sorter) but unavailable, the reason it is not used.
struct Footnote {
    QString text;
    std::optional<QString> reason;
};
Footnote privacyFootnote(EnginePreference preference,
                         const std::optional<LanguageModel::UnavailableReason>& unavailable);

} // namespace SourcePickerPresenter
