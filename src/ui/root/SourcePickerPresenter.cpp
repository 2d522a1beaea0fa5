/*
 * Turns the stores a search found into the picker's choices, counts and wording, as functions that
 * keep no state. The result of chosen() feeds chosenCount(), whose number goes to primaryTitle();
 * the row functions each take a single source. A missing count means the store could not be read,
 * while zero means it was read and nothing can be imported. rowDetail() and trailing() keep the
 * two apart, and test needsPermission before either.
 */
#include "ui/root/SourcePickerPresenter.h"

#include "ai/FoundationModelOrganizer.h"
#include "platform/core/PlatformWording.h"

#include <QDir>
#include <QFileInfo>

namespace SourcePickerPresenter {

QList<DetectedSource> importable(const QList<DetectedSource>& sources)
{
    QList<DetectedSource> result;
    for (const DetectedSource& source : sources)
        if (!source.needsPermission && source.count && *source.count > 0)
            result.append(source);
    return result;
}

QList<DetectedSource> chosen(const QList<DetectedSource>& sources, const QSet<QString>& excluded)
{
    QList<DetectedSource> result;
    for (const DetectedSource& source : importable(sources))
        if (!excluded.contains(source.fileURL))
            result.append(source);
    return result;
}

qsizetype chosenCount(const QList<DetectedSource>& chosen, const QSet<QString>& libraryKeys)
{
    // A single store without keys switches the whole count to the sum, since a union would leave
    // its bookmarks out: 10 keyed and 5 unkeyed give 15, not 10. The sum ignores overlaps and what
    // the library already holds, so it can be too high.
    const bool anyWithoutKeys = std::any_of(chosen.begin(), chosen.end(),
                                            [](const DetectedSource& s) { return s.dedupKeys.isEmpty(); });
    if (anyWithoutKeys) {
        qsizetype sum = 0;
        for (const DetectedSource& source : chosen)
            sum += source.count.value_or(0);
        return sum;
    }
    // Stores with keys {a, b} and {b, c} and a library holding {c} give 2: the shared b counts
    // once and c is not new.
    QSet<QString> keys;
    for (const DetectedSource& source : chosen)
        keys.unite(source.dedupKeys);
    keys.subtract(libraryKeys);
    return keys.size();
}

QString primaryTitle(const QString& title, qsizetype count, const QLocale& locale)
{
    if (count < 1)
        return title;
    return title + QLatin1Char(' ') + locale.toString(count);
}

QString rowDetail(const DetectedSource& source, const QLocale& locale)
{
    if (source.needsPermission)
        return PlatformWording::notAllowedToRead(source.browserName);
    if (!source.count) { // read, and failed: no count was made, which is not the same as none
        if (source.problem)
            return QStringLiteral("Couldn't read: ") + *source.problem;
        return QStringLiteral("Couldn't read");
    }
    QString detail = locale.toString(*source.count) + QStringLiteral(" bookmarks");
    if (source.tooLong > 0)
        detail += QStringLiteral(" \u00B7 ") + locale.toString(source.tooLong) +
                  (source.tooLong == 1 ? QStringLiteral(" link") : QStringLiteral(" links")) +
                  QStringLiteral(" too long to keep");
    return detail;
}

std::optional<QString> permissionHint(const DetectedSource& source, const QString& home)
{
    if (!source.needsPermission)
        return std::nullopt;
    QString path = source.refusedPath.isEmpty() ? source.fileURL : source.refusedPath;
    // The closing slash keeps /home/me from matching /home/me2. An empty home is ruled out below
    // because its prefix would be a bare "/", which starts every absolute Unix path.
    const QString prefix = QDir::cleanPath(home) + u'/';
    if (!home.isEmpty() && path.startsWith(prefix))
        path = QStringLiteral("~/") + path.mid(prefix.size());
    return PlatformWording::readAccessNeeded(path);
}

QString allowFolder(const DetectedSource& source)
{
    if (!source.openableFolder.isEmpty())
        return source.openableFolder;
    return QFileInfo(source.fileURL).absolutePath(); // a source made without a search: its own folder
}

Trailing trailing(const DetectedSource& source)
{
    if (source.needsPermission)
        return Trailing::allow;
    if (!source.count)
        return Trailing::unreadable;
    // The count is known to exist here, so reading it is valid. What passes this test meets the
    // same conditions as importable(), so a row has a switch exactly when its store can be chosen.
    if (*source.count < 1)
        return source.tooLong > 0 ? Trailing::tooLong : Trailing::empty; // not empty: nothing fits
    return Trailing::toggle;
}

Footnote privacyFootnote(EnginePreference preference,
                         const std::optional<LanguageModel::UnavailableReason>& unavailable)
{
    const bool wantsModel = preference != EnginePreference::builtIn;
    Footnote footnote;
    footnote.text = PlatformWording::text(
        wantsModel && !unavailable
            ? QStringLiteral("Sorted on-device by Apple Intelligence. Your bookmarks never leave your Mac.")
            : QStringLiteral("Sorted on-device. Your bookmarks never leave your Mac."));
    // With the built-in sorter preferred, no reason is given even if the model is unavailable.
    if (wantsModel && unavailable)
        footnote.reason = FoundationModelOrganizer::unavailableText(*unavailable);
    return footnote;
}

} // namespace SourcePickerPresenter
