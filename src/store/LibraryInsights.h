#pragma once

#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

// Statistics about the whole library for the insights sheet, computed afresh from the values
// handed in (nothing is cached or stored). Years are Gregorian years where the person lives.
struct LibraryInsights {
    struct YearCount {
        int year = 0;
        qsizetype count = 0;
        int id() const { return year; }
        friend bool operator==(const YearCount&, const YearCount&) = default;
    };
    struct SiteCount {
        QString host;
        qsizetype count = 0;
        const QString& id() const { return host; }
        friend bool operator==(const SiteCount&, const SiteCount&) = default;
    };
    struct CategoryCount {
        BookmarkCategory category;
        qsizetype count = 0;
        QUuid id() const { return category.id; }
        friend bool operator==(const CategoryCount&, const CategoryCount&) = default;
    };

    qsizetype total = 0;
    qsizetype sites = 0;             // distinct Bookmark::host() values
    std::optional<int> firstYear;    // none when no bookmark has a date added
    QList<YearCount> perYear;        // every year from the first to the last, gaps as 0
    QList<SiteCount> topSites;       // most bookmarks first, then host in code-point order
    QList<CategoryCount> categories; // non-empty categories, largest first, ties in given order
    std::optional<Bookmark> oldest;  // earliest date added, the first of equals
    qsizetype browsers = 0;          // distinct browsers among the sources (a bookmark file is none)

    static constexpr int sheetTopSiteCount = 8;
    static constexpr int sheetRediscoverYears = 3;
    static constexpr int sheetRediscoverCount = 3;

    LibraryInsights() = default;
    LibraryInsights(const QList<Bookmark>& bookmarks, const QList<BookmarkCategory>& categories,
                    int topSiteCount, const QTimeZone& zone = QTimeZone::systemTimeZone());

    // Up to `count` bookmarks added more than `olderThanYears` calendar years before `now` whose
    // link is not known to be broken, shuffled by the day: the same library gives the same picks
    // all day long (a local day in `zone`).
    static QList<Bookmark> rediscover(const QList<Bookmark>& bookmarks, int olderThanYears, int count,
                                      const QDateTime& now,
                                      const QTimeZone& zone = QTimeZone::systemTimeZone());

    // The ordinal of the day of `date` within the common era (1 January of year 1 is day 1).
    static qint64 dayInEra(const QDate& date);
};
