#pragma once

#include "ai/OrganizerTypes.h"
#include "platform/core/LanguageModel.h"
#include "ui/app/DisplayPreferences.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class LibraryStore;
class LoginItem;
class Prompter;

// What the settings window shows and does. Stored settings are read from the settings file each
// time they are shown (a wrong type or unknown name reads as the default and is written correctly
// on the next change); the hot key, the login item and the appearance are mirrored once, when the
// window is made, and written with their action by the switch.
class SettingsPresenter : public QObject {
    Q_OBJECT
public:
    static inline const QString showMenuBarExtraKey = QStringLiteral("showMenuBarExtra");

    struct Dependencies {
        LibraryStore* store = nullptr;
        Prompter* prompter = nullptr;         // the erase confirmation
        std::shared_ptr<LoginItem> loginItem; // none: the switch stays off
        std::shared_ptr<LanguageModel> model; // none: the platform's
        std::function<void()> applyHotKey;    // brings the key grab in line with the setting
        std::function<void()> clearIconCache; // the loader's caches and the views' memo
        QString hotKeyText = QStringLiteral("Ctrl+Alt+B");
        QString version; // shown verbatim
    };

    explicit SettingsPresenter(Dependencies dependencies, QObject* parent = nullptr);
    ~SettingsPresenter() override;
    // The confirmation usually belongs to the window, which is made after the presenter.
    void setPrompter(Prompter* prompter) { m_dependencies.prompter = prompter; }

    // The pickers' cases, in order, with their labels. The language model's case says when the model
    // is missing ("On-device model (unavailable)"), read afresh every time.
    static QList<std::pair<AppearanceChoice, QString>> appearanceChoices();
    QList<std::pair<EnginePreference, QString>> engineChoices() const;
    static QList<std::pair<Granularity, QString>> granularityChoices();
    // "Balanced (8-12)"
    static QString granularityLabel(Granularity granularity);

    // The language model's row: none with the built-in engine; "Ready" when the model is available,
    // else the reason it is not.
    struct ModelStatus {
        bool ready = false;
        QString text;
        friend bool operator==(const ModelStatus&, const ModelStatus&) = default;
    };
    static std::optional<ModelStatus> modelStatus(EnginePreference engine,
                                                  const LanguageModel::Availability& availability);
    std::optional<ModelStatus> modelStatus() const; // read afresh every time
    // The title of the model's row: "On-device model".
    static QString modelRowLabel();

    // --- General ---
    AppearanceChoice appearance() const { return m_appearance; }
    void setAppearance(AppearanceChoice choice); // stores it and applies it to the application
    EnginePreference engine() const;
    void setEngine(EnginePreference engine);
    Granularity granularity() const;
    void setGranularity(Granularity granularity);
    bool autoSync() const;
    void setAutoSync(bool on);
    QString version() const { return m_dependencies.version; }

    // --- Shortcuts ---
    bool showMenuBarExtra() const;
    void setShowMenuBarExtra(bool on);
    bool hotKeyOn() const { return m_hotKeyOn; }
    void setHotKeyOn(bool on);
    QString hotKeyToggleLabel() const;
    bool launchAtLogin() const { return m_launchAtLogin; }
    // Asks for the change, then shows the real state: a refused change snaps back and leaves the
    // error until a later change works.
    void setLaunchAtLogin(bool on);
    const std::optional<QString>& loginItemError() const { return m_loginItemError; }
    struct Note {
        QString text;
        bool isError = false;
    };
    Note loginNote() const;

    // --- Privacy ---
    bool fetchIcons() const;
    void setFetchIcons(bool on);
    void clearIconCache();

    // --- Library ---
    QString bookmarkCount() const;
    QString duplicateCount() const;
    // "Bring Back 3" while deleted bookmarks are remembered; none otherwise.
    std::optional<QString> bringBackTitle() const;
    void bringBack();
    void showLibraryFolder();
    // Asks first; erases only when the person agrees.
    void eraseLibrary();

    // A count in the person's locale, with grouping.
    static QString count(qsizetype n);

signals:
    // Anything the window shows may have changed.
    void changed();
    // The window wrote a setting (for those who follow it, like the tray).
    void settingChanged(const QString& key);

private:
    void wrote(const QString& key);
    LibraryStore& store() const { return *m_dependencies.store; }

    Dependencies m_dependencies;
    AppearanceChoice m_appearance;
    bool m_hotKeyOn;
    bool m_launchAtLogin;
    std::optional<QString> m_loginItemError;
};
