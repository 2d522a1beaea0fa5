/*
 * Turns a snapshot of organizing progress into the texts, bar fraction and colour index that the
 * overlay and the pill show. The functions keep no state and answer from their arguments, so a
 * view can call them in any order after each change. Counts are written in the given locale.
 */
#include "ui/root/OrganizingPresenter.h"

namespace OrganizingPresenter {

using Phase = OrganizeProgress::Phase;

// Each phase starts further along than the one before, so the bar moves forward through a run.
// Sorting runs from 0.1 to 0.98: with 50 of 200 done it is 50 * 0.88 / 200 + 0.1 = 0.32.
double fraction(const OrganizeProgress& progress)
{
    switch (progress.phase) {
    case Phase::preparing:
        return 0.02;
    case Phase::designing:
        return 0.08;
    case Phase::sorting:
        // Without this, a run with nothing to sort would divide by zero.
        if (progress.total == 0)
            return 0.1;
        return double(progress.completed) * 0.88 / double(progress.total) + 0.1;
    case Phase::finishing:
        return 1.0;
    }
    return 0;
}

QString title(Phase phase)
{
    switch (phase) {
    case Phase::preparing:
        return QStringLiteral("Reading your bookmarks");
    case Phase::designing:
        return QStringLiteral("Designing your categories");
    case Phase::sorting:
        return QStringLiteral("Sorting bookmarks");
    case Phase::finishing:
        return QStringLiteral("Putting it all together");
    }
    return {};
}

QString subtitle(const OrganizeProgress& progress, const std::optional<QString>& timeLeft,
                 const QLocale& locale)
{
    const QString total = locale.toString(progress.total);
    switch (progress.phase) {
    case Phase::preparing:
        return total + QStringLiteral(" bookmarks");
    case Phase::designing:
        return QStringLiteral("Reading ") + total + QStringLiteral(" bookmarks for themes");
    case Phase::sorting: {
        QString text = locale.toString(progress.completed) + QStringLiteral(" of ") + total;
        if (timeLeft)
            text += QStringLiteral(", ") + *timeLeft;
        return text;
    }
    case Phase::finishing:
        return QStringLiteral("Almost there");
    }
    return {};
}

QString pillStatus(const OrganizeProgress& progress, const QLocale& locale)
{
    if (progress.phase == Phase::finishing)
        return QStringLiteral("Finishing up");
    return QStringLiteral("Sorting ") + locale.toString(progress.completed) + QStringLiteral(" of ") +
           locale.toString(progress.total);
}

// The title comes back bare; SortingPill puts the dot in front.
std::optional<QString> pillLatest(const OrganizeProgress& progress)
{
    if (progress.phase != Phase::sorting || progress.recent.isEmpty())
        return std::nullopt;
    return progress.recent.first().title;
}

std::optional<qsizetype> categoryIndex(const OrganizeProgress& progress, const QString& category)
{
    const qsizetype index = progress.categories.indexOf(category);
    // indexOf gives -1 for an unknown name, which must not reach the palette as an index.
    if (index < 0)
        return std::nullopt;
    return index;
}

QString chipSymbol(const SymbolPicker& picker, const QString& name)
{
    return picker.validated(QString(), name, QString(), {});
}

} // namespace OrganizingPresenter
