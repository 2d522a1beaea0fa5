#pragma once

#include "store/LibraryStore.h"

#include <QString>

#include <chrono>
#include <optional>

// What the main window's root shows for a state of the store; no widgets, so tests read it directly.
namespace RootPresenter {

enum class Content { backdrop, welcome, library };
Content content(bool hasLoaded, qsizetype bookmarkCount);

// The overlay that covers the window while an organize run prepares or designs its categories.
bool showsOrganizingOverlay(bool isOrganizing, OrganizeProgress::Phase phase);
// The pill at the bottom while a run sorts or finishes. It takes the toast's place: a toast raised
// meanwhile is hidden and shows, for its whole time, once the pill goes (the store holds its timer).
bool showsSortingPill(bool isOrganizing, OrganizeProgress::Phase phase);
inline constexpr int toastBottom = 22;
inline constexpr int pillBottom = 20;

struct BannerText {
    QString symbol; // "exclamationmark.triangle.fill" or "arrow.uturn.backward.circle.fill"
    bool restored = false;
    QString title;
    QString explanation;
};
BannerText bannerText(const LibraryStore::LoadProblem& problem, const QLocale& locale);

// A reason as the system words it, without its closing full stop, to stand inside a sentence.
QString inSentence(const QString& reason);

// The banner while the library cannot be written; `reason` as the system words it.
BannerText saveProblemText(const QString& reason);

// The window title: once the banner is gone while saving stays blocked, the title keeps saying so;
// while writes fail (`saveFailing`) it says so all along.
QString windowTitle(const QString& title, bool savesBlocked, bool bannerShown, bool saveFailing = false);
inline const QString notSavingText = QStringLiteral("Not Saving Changes");

// The card asking once how Tidewell works: a trigger (the loaded library shown, the application
// activated, a run ended, a sheet closed) waits a few seconds, then shows it unless it was answered or
// the library is empty. While a load problem, a sheet or a run claims the window the answer is none:
// nothing changes and a later trigger asks again.
inline const QString feedbackPromptAnsweredKey = QStringLiteral("feedbackPromptAnswered");
inline constexpr std::chrono::seconds feedbackPromptDelay{4};
std::optional<bool> feedbackPrompt(bool loadProblem, bool sheetPresented, bool organizing, bool answered,
                                   qsizetype bookmarkCount);

// The undo manager a window hands to the store keeps at most 50 levels.
void attachUndoManager(LibraryStore& store, UndoManager* manager);

} // namespace RootPresenter
