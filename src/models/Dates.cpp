/*
 * Converts between dates and the library's fixed-width UTC text in whole seconds, with calendar
 * arithmetic of its own. Reading from numbers or text gives none outside earliestSeconds to
 * latestSeconds, whereas writing clamps into that range and so always yields a text. Both
 * directions meet in a count of days since 1970, which daysFromCivil() and civilFromDays() turn
 * from and into year, month and day. The file stamp is cut from the library text; only the
 * abbreviated form uses a locale and local time.
 */
#include "models/Dates.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last. 2000-03-01 has era 5 and day 0 within it: 5 * 146097 - 719468 = 11017.
    y -= m <= 2;
    // Integer division rounds toward zero; taking off 399 first makes it round down. Year -1 gets
    // era -1 and year 399 of that era, so `yoe` stays within 0 to 399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

struct Civil {
    qint64 year;
    unsigned month;
    unsigned day;
};

// The inverse of daysFromCivil(): 11017 becomes 730485 after the shift, which is era 5 with
// nothing left over, hence 2000-03-01.
constexpr Civil civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days before dividing. Day 1460, the leap day closing the
    // fourth year, gives 1459 / 365 = 3; undivided by them it would land in year 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = static_cast<qint64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // `mp` counts from March as 0, so 10 and 11 are January and February, and the year moves on by
    // one for them.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

constexpr bool isLeap(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr unsigned daysInMonth(qint64 y, unsigned m)
{
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `m` must be 1 to 12, as it indexes the table.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Setting the time on a copy of a UTC date is several times faster than building one from scratch,
// and every bookmark's dates are made this way at each start.
QDateTime utcFromMilliseconds(qint64 msecs)
{
    static const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    QDateTime date(epoch);
    date.setMSecsSinceEpoch(msecs);
    return date;
}

QDateTime fromSeconds(qint64 seconds)
{
    return utcFromMilliseconds(seconds * 1000);
}

// Floor division of milliseconds into whole seconds.
qint64 floorSeconds(qint64 msecs)
{
    // Plain division would put -1 ms into second 0; this gives -(1000 / 1000) = -1, while -1000 ms
    // also stays at -1.
    return msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
}

// Fills from the right with leading zeros, so 7 in two places is "07". The value must not be
// negative, and digits beyond the width are dropped.
void appendDigits(char* out, qint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// Does not check the length: the caller must know that `at + width` lies within the text. Signs
// and spaces are refused like any other non-digit.
bool readDigits(std::string_view text, size_t at, size_t width, unsigned& value)
{
    value = 0;
    for (size_t i = at; i < at + width; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

} // namespace

namespace Dates {

bool isStorable(const QDateTime& date)
{
    if (!date.isValid())
        return false;
    const qint64 seconds = floorSeconds(date.toMSecsSinceEpoch());
    return seconds >= earliestSeconds && seconds <= latestSeconds;
}

std::optional<QDateTime> fromUnixSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    // The upper bound is exclusive and one second later, so fractions of the last second are still
    // accepted. The test must precede the cast below, as converting a double too large for qint64
    // is undefined.
    if (seconds < static_cast<double>(earliestSeconds) || seconds >= static_cast<double>(latestSeconds + 1))
        return std::nullopt;
    // Rounds down before the cast, which would otherwise cut toward zero: -0.0005 s becomes -1 ms,
    // not 0.
    return utcFromMilliseconds(static_cast<qint64>(std::floor(seconds * 1000.0)));
}

std::optional<QDateTime> fromUnixMicroseconds(qint64 microseconds)
{
    if (microseconds < earliestSeconds * 1000000 || microseconds / 1000000 > latestSeconds)
        return std::nullopt;
    return utcFromMilliseconds(microseconds / 1000);
}

std::optional<QDateTime> storable(const std::optional<QDateTime>& date)
{
    if (date && isStorable(*date))
        return date;
    return std::nullopt;
}

QByteArray toLibraryText(const QDateTime& date)
{
    QByteArray text(libraryTextLength, Qt::Uninitialized);
    writeLibraryText(date, text.data());
    return text;
}

// Writes exactly 20 characters and no terminator, so `out` must have room for them. An invalid
// date is written as the earliest one.
void writeLibraryText(const QDateTime& date, char* out)
{
    qint64 seconds = date.isValid() ? floorSeconds(date.toMSecsSinceEpoch()) : earliestSeconds;
    // Clamped before any digit is written, because the year has four places and no sign.
    seconds = std::clamp(seconds, earliestSeconds, latestSeconds);
    const qint64 days = seconds / 86400;
    const qint64 secondOfDay = seconds % 86400;
    const Civil civil = civilFromDays(days);

    appendDigits(out, civil.year, 4);
    out[4] = '-';
    appendDigits(out + 5, civil.month, 2);
    out[7] = '-';
    appendDigits(out + 8, civil.day, 2);
    out[10] = 'T';
    appendDigits(out + 11, secondOfDay / 3600, 2);
    out[13] = ':';
    appendDigits(out + 14, secondOfDay / 60 % 60, 2);
    out[16] = ':';
    appendDigits(out + 17, secondOfDay % 60, 2);
    out[19] = 'Z';
}

namespace {

// Seconds since 1970 of a well-formed "YYYY-MM-DDTHH:MM:SSZ"; none for any other text.
std::optional<qint64> secondsOfLibraryText(std::string_view text)
{
    // The length is tested first, which makes the indexing here and in readDigits() valid.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    unsigned year, month, day, hour, minute, second;
    if (!readDigits(text, 0, 4, year) || !readDigits(text, 5, 2, month) || !readDigits(text, 8, 2, day) ||
        !readDigits(text, 11, 2, hour) || !readDigits(text, 14, 2, minute) ||
        !readDigits(text, 17, 2, second))
        return std::nullopt;
    // The month is checked before daysInMonth() uses it. A second of 60 is refused, so leap
    // seconds are not accepted.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

} // namespace

std::optional<QDateTime> fromLibraryText(std::string_view text)
{
    const std::optional<qint64> seconds = secondsOfLibraryText(text);
    if (!seconds || *seconds < earliestSeconds || *seconds > latestSeconds)
        return std::nullopt;
    return fromSeconds(*seconds);
}

// Judges form and calendar only: a text can pass here and still be refused by fromLibraryText()
// for lying outside the storable range.
bool isWellFormedLibraryText(std::string_view text)
{
    return secondsOfLibraryText(text).has_value();
}

QString fileStamp(const QDateTime& date)
{
    QByteArray text = toLibraryText(date);
    text.chop(1); // the zone designator
    // "2024-05-06T07:08:09Z" ends up as "2024-05-06T07-08-09", still in UTC.
    text.replace(':', '-');
    return QString::fromLatin1(text);
}

QString abbreviatedDateTime(const QDateTime& date, const QLocale& locale)
{
    // Qt knows no medium date format: the long one without its weekday, with the month's short name.
    static const QRegularExpression weekday(QStringLiteral("d{3,4}[,\\s]*"));
    // Hours and minutes only; the C locale's short time has seconds.
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?(\\.z+)?"));
    QString datePattern = locale.dateFormat(QLocale::LongFormat);
    // "dddd, MMMM d, yyyy" becomes "MMM d, yyyy". The expression needs at least three d's, so the
    // day of the month stays.
    datePattern.remove(weekday).replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // A pattern that ends with its weekday keeps the separator before it, which is cut here.
    while (datePattern.endsWith(u' ') || datePattern.endsWith(u','))
        datePattern.chop(1);
    // The separator goes with the seconds: "HH:mm:ss" becomes "HH:mm".
    const QString timePattern = locale.timeFormat(QLocale::ShortFormat).remove(seconds);
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), datePattern) + QStringLiteral(" at ") +
           locale.toString(local.time(), timePattern);
}

} // namespace Dates
