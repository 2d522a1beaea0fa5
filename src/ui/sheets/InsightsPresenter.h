#pragma once

#include "store/LibraryInsights.h"

#include <QLocale>
#include <QString>

#include <optional>

// The texts and figures of the insights sheet, from the store's statistics.
namespace InsightsPresenter {

// "1,204 bookmarks from 310 sites, saved since 2014, gathered from 3 browsers." — the first year
// only when some bookmark has a date, the browsers only when there are two or more.
QString summary(const LibraryInsights& insights, const QLocale& locale);
// The position in perYear of the year with the most bookmarks; on equal counts the earliest.
std::optional<qsizetype> busiestYear(const QList<LibraryInsights::YearCount>& perYear);
// "2019 was your busiest year, with 1,024 bookmarks."
QString busiestSentence(const LibraryInsights::YearCount& year, const QLocale& locale);
// The rediscover rows: the picks in their order, then the oldest bookmark unless it is a pick.
// Empty without picks.
QList<Bookmark> rediscoverRows(const QList<Bookmark>& picks, const std::optional<Bookmark>& oldest);
// The date beside a rediscover row: "Oldest, " and the date for the oldest bookmark, else the
// month and year; empty without a date.
QString dateText(const Bookmark& bookmark, const std::optional<Bookmark>& oldest, const QLocale& locale);
// Every how many years the years chart names a year (1, 2, 5, 10, 20, 50, …) so that each name has
// room for itself: `years` bars share `axisWidth`, each name `labelWidth` wide. The years named are
// those the step divides.
int yearLabelStep(qsizetype years, qreal axisWidth, qreal labelWidth);
// The categories that get a bar: the ten biggest (the insights list them largest first).
inline constexpr qsizetype categoryBarCount = 10;
QList<LibraryInsights::CategoryCount> categoryBars(const QList<LibraryInsights::CategoryCount>& categories);
// A category bar's width: its share of the biggest category's, at least 4 points.
qreal barWidth(qsizetype count, qsizetype largest, qreal available);

// What the sheet draws, section by section. Two are equal when they draw the same: opening a
// bookmark counts a visit, which the sheet does not show, so the sheet stays as it is.
struct Drawn {
    struct Row {
        QUuid id;
        QString title;
        QString host;
        QString address;
        QString date;
        friend bool operator==(const Row&, const Row&) = default;
    };
    QString summary;
    QList<LibraryInsights::YearCount> perYear;
    QList<LibraryInsights::SiteCount> topSites;
    QList<LibraryInsights::CategoryCount> categories; // those with bars
    QList<Row> rediscover;
    friend bool operator==(const Drawn&, const Drawn&) = default;
};
// `rows`: the rediscover rows (rediscoverRows()).
Drawn drawn(const LibraryInsights& insights, const QList<Bookmark>& rows, const QLocale& locale);

} // namespace InsightsPresenter
