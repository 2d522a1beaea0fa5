/*
 * Opens the secondary windows by identifier and keeps track of those already made. The constructor
 * fills empty dependencies with defaults, so that making a window can use them unchecked. A
 * request, direct or from the main window's signal, ends in `show`, which looks the window up, has
 * it made if there is none, restores its place and brings it to the front. The feedback and
 * settings windows work on presenters owned here, which must outlive them.
 */
#include "ui/windows/SecondaryWindows.h"

#include "platform/core/AppVersion.h"
#include "platform/core/GlobalHotKey.h"
#include "platform/core/LoginItem.h"
#include "platform/gui/DialogPrompter.h"
#include "services/FaviconLoader.h"
#include "services/FeedbackConfig.h"
#include "store/LibraryStore.h"
#include "ui/LibraryWindow.h"
#include "ui/app/CommandKeys.h"
#include "ui/app/WindowFrames.h"
#include "ui/app/WindowPlaces.h"
#include "ui/theme/FaviconView.h"
#include "ui/windows/FeedbackWindow.h"
#include "ui/windows/SettingsPresenter.h"
#include "ui/windows/SettingsWindow.h"
#include "ui/windows/TipsWindow.h"

SecondaryWindows::SecondaryWindows(LibraryStore& store, Dependencies dependencies, QObject* parent)
    : QObject(parent), m_store(store), m_dependencies(std::move(dependencies))
{
    if (!m_dependencies.makePrompter)
        m_dependencies.makePrompter = [](QWidget* window) {
            return std::make_unique<DialogPrompter>(window);
        };
    if (!m_dependencies.loginItem)
        m_dependencies.loginItem = std::make_shared<LoginItem>(LoginItem::standard());
    if (!m_dependencies.applyHotKey)
        m_dependencies.applyHotKey = [] {
            if (GlobalHotKey* hotKey = GlobalHotKey::shared())
                hotKey->apply();
        };
    if (!m_dependencies.clearIconCache)
        m_dependencies.clearIconCache = [] {
            FaviconLoader::shared()->clearCache();
            IconMemo::shared().clear();
        };
    const FeedbackConfig config = FeedbackConfig::application();
    if (m_dependencies.supportAddress.isEmpty())
        m_dependencies.supportAddress = config.supportAddress;
    if (!m_dependencies.sendFeedback) {
        // The store owns these settings, so the shared pointer's deleter does nothing; a normal
        // one would delete them with the last copy of the callback.
        std::shared_ptr<Settings> settings(&store.settings(),
                                           [](Settings*) {}); // the store outlives its windows
        m_dependencies.sendFeedback = [settings, config](Feedback::Report report) {
            return Feedback::send(std::move(report), settings, config);
        };
    }
}

SecondaryWindows::~SecondaryWindows()
{
    // The windows are made without a parent, so nothing else here deletes them. They go in the
    // destructor's body because the presenters they refer to are members, destroyed only after it.
    // A window already gone has a null QPointer, and deleting null does nothing.
    for (const QPointer<QWidget>& window : std::as_const(m_windows))
        delete window.data();
}

QString SecondaryWindows::placeKey(const QString& identifier)
{
    return identifier + QStringLiteral("WindowPlace");
}

QWidget* SecondaryWindows::window(const QString& identifier) const
{
    // Null both for an identifier never inserted and for a window destroyed since; `show` then
    // makes a new one.
    return m_windows.value(identifier).data();
}

QWidget* SecondaryWindows::show(const QString& identifier)
{
    QWidget* shown = window(identifier);
    const bool first = !shown;
    if (first)
        shown = make(identifier);
    if (!shown)
        return nullptr;
    // A window already on screen is not placed again, so asking for it twice doesn't move it.
    if (first || !shown->isVisible()) {
        // Where the person left it, else centred on the screen.
        WindowPlaces::restore(*shown, m_store.settings(), placeKey(identifier), shown->size());
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

void SecondaryWindows::attach(LibraryWindow& main)
{
    // With `this` as context the connection ends when either object is destroyed, so the lambda
    // can't run on a dead one.
    connect(&main, &LibraryWindow::windowRequested, this,
            [this](const QString& identifier) { show(identifier); });
}

QWidget* SecondaryWindows::make(const QString& identifier)
{
    QWidget* made = nullptr;
    if (identifier == tips) {
        made = new TipsWindow;
    } else if (identifier == feedback) {
        // `show` gets here only when no such window is alive, so replacing the earlier presenter
        // takes it from no window.
        m_feedback = std::make_unique<FeedbackPresenter>(
            FeedbackPresenter::Dependencies{m_dependencies.sendFeedback, &m_store.workspace(),
                                            Feedback::meta(), m_dependencies.supportAddress});
        made = new FeedbackWindow(*m_feedback);
    } else if (identifier == settings) {
        SettingsPresenter::Dependencies dependencies;
        dependencies.store = &m_store;
        dependencies.loginItem = m_dependencies.loginItem;
        dependencies.model = m_dependencies.model;
        dependencies.applyHotKey = m_dependencies.applyHotKey;
        dependencies.clearIconCache = m_dependencies.clearIconCache;
        dependencies.hotKeyText = CommandKeys::text(CommandKeys::globalHotKey());
        dependencies.version = QString::fromLatin1(AppVersion::version);
        m_settings = std::make_unique<SettingsPresenter>(std::move(dependencies));
        connect(m_settings.get(), &SettingsPresenter::settingChanged, this,
                &SecondaryWindows::settingChanged);
        auto* window = new SettingsWindow(*m_settings);
        // The order is forced: the window needs the presenter, and the prompter needs the window.
        // Until the prompter is set, the presenter's erase action does nothing.
        m_prompter = m_dependencies.makePrompter(window);
        m_settings->setPrompter(m_prompter.get());
        made = window;
    }
    if (made) {
        // Each is as large as its content: nothing to maximise.
        WindowFrames::fixedSize(*made);
        // Uses the same key that `show` restores from; if the two differed, the saved place would
        // not be found.
        WindowPlaces::remember(*made, m_store.settings(), placeKey(identifier));
        m_windows.insert(identifier, made);
    }
    return made;
}
