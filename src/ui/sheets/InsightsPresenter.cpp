/*
 * Turns the library's statistics into the sentences, rows and measures of the insights sheet,
 * keeping no state and touching no widget. The caller first settles the rediscover rows with
 * rediscoverRows(), then passes them to drawn(), which combines them with summary(),
 * categoryBars() and dateText() into one comparable value. The chart and bar helpers work on plain
 * numbers, so layout decisions can be checked without a window.
 */
#include "ui/sheets/InsightsPresenter.h"

#include <QStringList>

#include <algorithm>

namespace InsightsPresenter {

QString summary(const LibraryInsights& insights, const QLocale& locale)
{
    QStringList parts{locale.toString(insights.total) + QStringLiteral(" bookmarks from ") +
                      locale.toString(insights.sites) + QStringLiteral(" sites")};
    // Years go through QString::number() because the locale would group their digits, as in
    // "2,014".
    if (insights.firstYear)
        parts.append(QStringLiteral("saved since ") + QString::number(*insights.firstYear));
    if (insights.browsers > 1)
        parts.append(QStringLiteral("gathered from ") + QString::number(insights.browsers) +
                     QStringLiteral(" browsers"));
    return parts.join(QStringLiteral(", ")) + u'.';
}

std::optional<qsizetype> busiestYear(const QList<LibraryInsights::YearCount>& perYear)
{
    if (perYear.isEmpty())
        return std::nullopt;
    qsizetype kept = 0;
    // The strict comparison keeps the first of equals: counts 3, 7, 7 give position 1.
    for (qsizetype i = 1; i < perYear.size(); ++i)
        if (perYear[i].count > perYear[kept].count)
            kept = i;
    return kept;
}

QString busiestSentence(const LibraryInsights::YearCount& year, const QLocale& locale)
{
    return QString::number(year.year) + QStringLiteral(" was your busiest year, with ") +
           locale.toString(year.count) + QStringLiteral(" bookmarks.");
}

QList<Bookmark> rediscoverRows(const QList<Bookmark>& picks, const std::optional<Bookmark>& oldest)
{
    if (picks.isEmpty())
        return {};
    QList<Bookmark> rows = picks;
    if (oldest &&
        std::none_of(picks.cbegin(), picks.cend(), [&](const Bookmark& b) { return b.id == oldest->id; }))
        rows.append(*oldest);
    return rows;
}

QString dateText(const Bookmark& bookmark, const std::optional<Bookmark>& oldest, const QLocale& locale)
{
    if (!bookmark.dateAdded || !bookmark.dateAdded->isValid())
        return {};
    // The day is taken in local time, so a bookmark saved near midnight UTC can show the
    // neighbouring day or month.
    const QDate date = bookmark.dateAdded->toLocalTime().date();
    if (oldest && oldest->id == bookmark.id)
        return QStringLiteral("Oldest, ") + locale.toString(date, QStringLiteral("MMM d, yyyy"));
    return locale.toString(date, QStringLiteral("MMM yyyy"));
}

QList<LibraryInsights::CategoryCount> categoryBars(const QList<LibraryInsights::CategoryCount>& categories)
{
    return categories.mid(0, categoryBarCount);
}

qreal barWidth(qsizetype count, qsizetype largest, qreal available)
{
    // With 200 points available, 30 of 120 gives 50 and 1 of 120 gives about 1.7, raised to 4. A
    // largest count of zero skips the division and also gives 4.
    const qreal share = largest > 0 ? static_cast<qreal>(count) * available / static_cast<qreal>(largest) : 0;
    return std::max<qreal>(4, share);
}

int yearLabelStep(qsizetype years, qreal axisWidth, qreal labelWidth)
{
    if (years <= 0 || axisWidth <= 0)
        return 1;
    // For 30 years on 600 points each bar has 20; a label 36 wide fails at step 1 and fits at step
    // 2, which has 40.
    const qreal perYear = axisWidth / qreal(years);
    int step = 1;
    // 1, 2, 5, 10, 20, 50, …, up to a step that names at most one year of those shown.
    while (perYear * step < labelWidth && step < years) {
        // The leading digit tells where the step is in the series: 2 becomes 5 and 20 becomes 50,
        // while 1, 5 and 10 double.
        const int lead = QString::number(step).front().digitValue();
        step = lead == 2 ? step / 2 * 5 : step * 2;
    }
    return step;
}

Drawn drawn(const LibraryInsights& insights, const QList<Bookmark>& rows, const QLocale& locale)
{
    Drawn result{summary(insights, locale),
                 insights.perYear,
                 insights.topSites,
                 categoryBars(insights.categories),
                 {}};
    for (const Bookmark& bookmark : rows)
        result.rediscover.append(Drawn::Row{bookmark.id, bookmark.displayTitle(), bookmark.readableHost(),
                                            bookmark.url.absoluteString(),
                                            dateText(bookmark, insights.oldest, locale)});
    return result;
}

} // namespace InsightsPresenter
