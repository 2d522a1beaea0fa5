#pragma once

#include "ui/windows/FeedbackPresenter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class LibraryWindow;
class LibraryStore;
class LoginItem;
class Prompter;
class SettingsPresenter;
class LanguageModel;

// The application's windows besides the main one, each opened by its identifier: "tips",
// "feedback" and "settings". A window is made on its first request and only shown and raised on
// later ones, so there is at most one of each; closing it hides it, and it keeps its state.
//
//     SecondaryWindows windows(store);
//     windows.attach(mainWindow);                  // the menus' and the root view's requests
//     windows.show(SecondaryWindows::settings);    // Settings… (Ctrl+,), the tray, …
//
// settingChanged(key) tells when the settings window wrote a setting (e.g. "showMenuBarExtra").
class SecondaryWindows : public QObject {
    Q_OBJECT
public:
    static inline const QString tips = QStringLiteral("tips");
    static inline const QString feedback = QStringLiteral("feedback");
    static inline const QString settings = QStringLiteral("settings");

    // What the windows work with; empty members get the application's own.
    struct Dependencies {
        // The erase confirmation over the settings window (none: a dialog over it).
        std::function<std::unique_ptr<Prompter>(QWidget* window)> makePrompter;
        std::shared_ptr<LoginItem> loginItem;
        std::shared_ptr<LanguageModel> model;
        std::function<void()> applyHotKey;
        std::function<void()> clearIconCache;
        FeedbackPresenter::Sender sendFeedback; // none: the feedback service, as configured
        QString supportAddress;                 // empty: the configured one
    };

    explicit SecondaryWindows(LibraryStore& store, Dependencies dependencies = {}, QObject* parent = nullptr);
    ~SecondaryWindows() override;

    // Shows the window (making it first when needed), raises and activates it. None for an
    // identifier that names no window.
    QWidget* show(const QString& identifier);
    // The window when it was made; none otherwise.
    QWidget* window(const QString& identifier) const;
    // The main window's requests open the windows: its menus' and its root view's ("tips", "feedback").
    void attach(LibraryWindow& main);

signals:
    void settingChanged(const QString& key);

private:
    QWidget* make(const QString& identifier);
    // The settings key of a window's place: "tipsWindowPlace", "feedbackWindowPlace", "settingsWindowPlace".
    static QString placeKey(const QString& identifier);

    LibraryStore& m_store;
    Dependencies m_dependencies;
    QHash<QString, QPointer<QWidget>> m_windows;
    std::unique_ptr<Prompter> m_prompter;
    std::unique_ptr<FeedbackPresenter> m_feedback;
    std::unique_ptr<SettingsPresenter> m_settings;
};
