/*
 * Turns the store's settings, the language model and the login item into the values and texts of a
 * settings view, and carries its edits back. Appearance, hot key and login state are held in
 * members, read at construction and updated by their setters; engine, granularity, sync and icon
 * state are asked for afresh. Setters for stored settings save first and then announce the key
 * followed by a general change. The login switch has no settings key here and announces only the
 * general change.
 */
#include "ui/windows/SettingsPresenter.h"

#include "ai/FoundationModelOrganizer.h"
#include "platform/core/GlobalHotKey.h"
#include "platform/core/LoginItem.h"
#include "platform/core/PlatformWording.h"
#include "platform/core/Prompter.h"
#include "platform/core/Settings.h"
#include "platform/core/Workspace.h"
#include "services/FaviconLoader.h"
#include "store/LibraryStore.h"
#include "store/Persistence.h"
#include "ui/search/TraySearch.h"

#include <QLocale>
#include <QPointer>

SettingsPresenter::SettingsPresenter(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_dependencies(std::move(dependencies))
{
    // The model is used without a null check further down, so an empty one is replaced before
    // anything can ask for its availability.
    if (!m_dependencies.model)
        m_dependencies.model = LanguageModel::platform();
    const Settings& settings = store().settings();
    m_appearance = Appearance::current(settings);
    // A setting never written counts as on; without a login item, the launch switch below starts
    // off.
    m_hotKeyOn = settings.boolean(GlobalHotKey::enabledKey).value_or(true);
    m_launchAtLogin = m_dependencies.loginItem && m_dependencies.loginItem->isEnabled();
    // The counts and the bring-back title are computed on request, so passing these signals on is
    // enough for a listener to read them again.
    connect(&store(), &LibraryStore::bookmarksChanged, this, &SettingsPresenter::changed);
    connect(&store(), &LibraryStore::deletedKeysChanged, this, &SettingsPresenter::changed);
}

SettingsPresenter::~SettingsPresenter() = default;

QList<std::pair<AppearanceChoice, QString>> SettingsPresenter::appearanceChoices()
{
    return {{AppearanceChoice::system, QStringLiteral("Match System")},
            {AppearanceChoice::light, QStringLiteral("Light")},
            {AppearanceChoice::dark, QStringLiteral("Dark")}};
}

QList<std::pair<EnginePreference, QString>> SettingsPresenter::engineChoices() const
{
    // The case stays while no model is there (choosing it shows why the built-in sorter runs).
    QString model = modelRowLabel();
    if (!m_dependencies.model->availability().isAvailable())
        model += QStringLiteral(" (unavailable)");
    return {{EnginePreference::automatic, QStringLiteral("Automatic")},
            {EnginePreference::appleIntelligence, model},
            {EnginePreference::builtIn, QStringLiteral("Built-in rules")}};
}

QList<std::pair<Granularity, QString>> SettingsPresenter::granularityChoices()
{
    QList<std::pair<Granularity, QString>> choices;
    for (const Granularity granularity : {Granularity::fewer, Granularity::balanced, Granularity::more})
        choices.append({granularity, granularityLabel(granularity)});
    return choices;
}

QString SettingsPresenter::granularityLabel(Granularity granularity)
{
    QString name;
    int lower = 0, upper = 0;
    // The bounds serve only the label: balanced, with 8 and 12, gives "Balanced (8-12)".
    // Neighbouring ranges share their end values.
    switch (granularity) {
    case Granularity::fewer:
        name = QStringLiteral("Fewer, broader"), lower = 5, upper = 8;
        break;
    case Granularity::balanced:
        name = QStringLiteral("Balanced"), lower = 8, upper = 12;
        break;
    case Granularity::more:
        name = QStringLiteral("More, specific"), lower = 12, upper = 18;
        break;
    }
    return name + QStringLiteral(" (") + QString::number(lower) + u'-' + QString::number(upper) + u')';
}

std::optional<SettingsPresenter::ModelStatus>
SettingsPresenter::modelStatus(EnginePreference engine, const LanguageModel::Availability& availability)
{
    // The built-in rules don't use the model, so there is no status to show, whether or not a
    // model is available.
    if (engine == EnginePreference::builtIn)
        return std::nullopt;
    if (availability.isAvailable())
        return ModelStatus{true, QStringLiteral("Ready")};
    // Reached only when the model is unavailable; the dereference relies on a reason being set in
    // that case.
    return ModelStatus{false, FoundationModelOrganizer::unavailableText(*availability.unavailableReason)};
}

std::optional<SettingsPresenter::ModelStatus> SettingsPresenter::modelStatus() const
{
    // Availability is asked on each call rather than kept, so a model that becomes ready shows as
    // such at the next read.
    return modelStatus(engine(), m_dependencies.model->availability());
}

QString SettingsPresenter::modelRowLabel()
{
    return PlatformWording::text(QStringLiteral("Apple Intelligence"));
}

void SettingsPresenter::setAppearance(AppearanceChoice choice)
{
    // Both the member and the stored setting change before the signals go out, so a listener
    // reading either one sees the new choice.
    m_appearance = choice;
    Appearance::store(store().settings(), choice);
    wrote(Appearance::key);
}

EnginePreference SettingsPresenter::engine() const
{
    return store().enginePreference();
}

void SettingsPresenter::setEngine(EnginePreference engine)
{
    store().settings().setString(LibraryStore::engineKey, rawValue(engine));
    wrote(LibraryStore::engineKey);
}

Granularity SettingsPresenter::granularity() const
{
    return store().granularity();
}

void SettingsPresenter::setGranularity(Granularity granularity)
{
    store().settings().setString(LibraryStore::granularityKey, rawValue(granularity));
    wrote(LibraryStore::granularityKey);
}

bool SettingsPresenter::autoSync() const
{
    return store().autoSync();
}

void SettingsPresenter::setAutoSync(bool on)
{
    store().settings().setBoolean(LibraryStore::autoSyncKey, on);
    wrote(LibraryStore::autoSyncKey);
}

bool SettingsPresenter::showMenuBarExtra() const
{
    return TraySearch::isShownBy(store().settings());
}

void SettingsPresenter::setShowMenuBarExtra(bool on)
{
    store().settings().setBoolean(showMenuBarExtraKey, on);
    wrote(showMenuBarExtraKey);
}

void SettingsPresenter::setHotKeyOn(bool on)
{
    m_hotKeyOn = on;
    store().settings().setBoolean(GlobalHotKey::enabledKey, on);
    // The callback gets no argument, so the setting is saved before it runs: whatever it looks up
    // is already the new value.
    if (m_dependencies.applyHotKey)
        m_dependencies.applyHotKey();
    wrote(GlobalHotKey::enabledKey);
}

QString SettingsPresenter::hotKeyToggleLabel() const
{
    return QStringLiteral("Open Quick Open from anywhere with ") + m_dependencies.hotKeyText;
}

void SettingsPresenter::setLaunchAtLogin(bool on)
{
    if (m_dependencies.loginItem) {
        const std::optional<QString> error = m_dependencies.loginItem->setEnabled(on);
        // A change that worked takes the last refusal away: the note never contradicts the switch.
        m_loginItemError = error ? std::optional(PlatformWording::systemRefused(*error)) : std::nullopt;
        // Read back instead of taking `on`, because the system may refuse. If turning it on fails
        // and the item still reports off, the switch shows off and loginNote gives the refusal.
        m_launchAtLogin = m_dependencies.loginItem->isEnabled();
    }
    // Sent after a refusal or without a login item too, so a view whose switch has already flipped
    // can return to the real state.
    emit changed();
}

SettingsPresenter::Note SettingsPresenter::loginNote() const
{
    // A refusal takes the place of the usual hint, and the flag `true` tells the two apart.
    if (m_loginItemError)
        return {*m_loginItemError, true};
    return {PlatformWording::text(QStringLiteral("Keeps the menu bar search and ")) +
                m_dependencies.hotKeyText + QStringLiteral(" ready after you restart."),
            false};
}

bool SettingsPresenter::fetchIcons() const
{
    return store().settings().boolean(FaviconLoader::enabledKey).value_or(true);
}

void SettingsPresenter::setFetchIcons(bool on)
{
    store().settings().setBoolean(FaviconLoader::enabledKey, on);
    wrote(FaviconLoader::enabledKey);
}

void SettingsPresenter::clearIconCache()
{
    if (m_dependencies.clearIconCache)
        m_dependencies.clearIconCache();
}

QString SettingsPresenter::bookmarkCount() const
{
    return count(store().bookmarks().size());
}

QString SettingsPresenter::duplicateCount() const
{
    return count(store().duplicateCountFolded());
}

std::optional<QString> SettingsPresenter::bringBackTitle() const
{
    // No title means there is nothing to bring back. With three deleted keys it reads "Bring Back
    // 3".
    if (store().deletedKeys().isEmpty())
        return std::nullopt;
    return QStringLiteral("Bring Back ") + count(store().deletedKeys().size());
}

void SettingsPresenter::bringBack()
{
    // The lambda captures nothing and takes the store as a parameter, because parameters are
    // copied into the coroutine's frame, while captures would die with the temporary lambda at the
    // end of this statement. The returned task is dropped on purpose: a QCoro task starts at once
    // and runs on without its handle.
    [](QPointer<LibraryStore> store) -> QCoro::Task<> {
        // A named task: GCC 12 destroys temporaries of a co_await expression twice.
        QCoro::Task<> bringing = store->bringBackDeleted();
        co_await bringing;
    }(QPointer<LibraryStore>(&store()));
}

void SettingsPresenter::showLibraryFolder()
{
    store().workspace().openFolder(store().persistence().directory());
}

void SettingsPresenter::eraseLibrary()
{
    // Without a prompter nobody can be asked, so nothing is erased; the reset happens only after a
    // confirmed answer.
    if (!m_dependencies.prompter)
        return;
    const Prompter::Confirmation confirmation{
        QStringLiteral("Erase your Tidewell library?"),
        QStringLiteral(
            "This removes bookmarks from Tidewell only. Your browsers' bookmarks are never touched."),
        QStringLiteral("Erase Library"), true};
    if (m_dependencies.prompter->confirm(confirmation))
        store().resetLibrary();
}

QString SettingsPresenter::count(qsizetype n)
{
    // Groups digits as the default locale does, so 1234 becomes "1,234" in US English. The cast
    // picks one overload whatever the width of qsizetype.
    return QLocale().toString(qint64(n));
}

// Call it only once the new value is in place: directly connected listeners run inside these emits
// and may read the setting straight away.
void SettingsPresenter::wrote(const QString& key)
{
    emit settingChanged(key);
    emit changed();
}
