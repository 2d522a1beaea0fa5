#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>
#include <string_view>

// Dates as the library stores them: UTC instants, written as "YYYY-MM-DDTHH:MM:SSZ".
// Every date that enters from outside (the library file, a browser's store, a bookmark file)
// passes through here, so that the library never holds a date its own file cannot hold.
namespace Dates {

// 1970-01-01T00:00:01Z and 9999-12-31T23:59:59Z: the first and last instants a library file may hold.
inline constexpr qint64 earliestSeconds = 1;
inline constexpr qint64 latestSeconds = 253402300799;

// True when the date is valid and lies within [earliestSeconds, latestSeconds].
bool isStorable(const QDateTime& date);

// Seconds since 1970 from outside data; none when not finite or outside the storable range.
std::optional<QDateTime> fromUnixSeconds(double seconds);

// The same for an integral count of microseconds since 1970.
std::optional<QDateTime> fromUnixMicroseconds(qint64 microseconds);

// Keeps a date only when it is storable.
std::optional<QDateTime> storable(const std::optional<QDateTime>& date);

// "YYYY-MM-DDTHH:MM:SSZ" of a storable date; a fraction of a second is dropped (rounded down).
// A date outside the storable range is clamped into it, so the result always reads back.
QByteArray toLibraryText(const QDateTime& date);
// The same 20 characters written at `out`, for writers of many dates.
inline constexpr qsizetype libraryTextLength = 20;
void writeLibraryText(const QDateTime& date, char* out);

// Strict reading of "YYYY-MM-DDTHH:MM:SSZ": exactly 20 characters, a real calendar day,
// no fraction, no offset. None for anything else, and for dates outside the storable range.
std::optional<QDateTime> fromLibraryText(std::string_view text);

// True when the text has the form "YYYY-MM-DDTHH:MM:SSZ" and names a real calendar time,
// whether or not the library can hold that date.
bool isWellFormedLibraryText(std::string_view text);

// "YYYY-MM-DDTHH-MM-SS" in UTC: the stamp in the names of files set aside.
QString fileStamp(const QDateTime& date);

// A moment as people read it in sentences, in local time: the locale's abbreviated date (its long
// date without the weekday, the month abbreviated) and its short time, joined by " at ": "Mar 7,
// 2026 at 3:45 PM" in US English, "7 Mar 2026 at 15:45" in British English.
QString abbreviatedDateTime(const QDateTime& date, const QLocale& locale);

} // namespace Dates
