#pragma once

#include "platform/core/TaskHandle.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class LibraryStore;
class LibraryWindow;
class QAction;
class QMenu;
class QSystemTrayIcon;
class Settings;
class QuickSearchView;
class QWidget;

// Tidewell in the system tray: an icon whose activation drops down the search popup (the tray
// search view in a frameless popup window), placed below or above the icon and kept on screen. The
// popup closes on Escape with an empty query, when it loses focus and after a bookmark opens.
// The icon's context menu opens the main window or Quick Open over it, or quits.
// Where the desktop has no tray there is no icon: a tray is looked for every few seconds, and the
// icon comes when one appears (a session often starts Tidewell before its panel). The popup still
// works for whoever shows it.
//
// The owner binds setVisible() to the "showMenuBarExtra" setting and attaches the main window.
class TraySearch : public QObject {
    Q_OBJECT
public:
    // The setting that shows the tray icon (true when missing).
    static inline const QString settingKey = QStringLiteral("showMenuBarExtra");
    // Set once the icon has said that closing the window keeps Tidewell running in the tray.
    static inline const QString keptRunningNoticedKey = QStringLiteral("trayKeptRunningNoticed");
    // How often a tray is looked for while the icon is wanted and none is there.
    static constexpr std::chrono::milliseconds trayCheckInterval{2000};
    // Whether `settings` show the tray icon: unless "showMenuBarExtra" holds false.
    static bool isShownBy(const Settings& settings);

    explicit TraySearch(LibraryStore& store, QObject* parent = nullptr);
    ~TraySearch() override;

    // Whether the desktop has a tray now; tests replace it.
    std::function<bool()> trayAvailable;
    // Shows a message from the icon; tests replace it.
    std::function<void(const QString& title, const QString& text)> showMessage;

    // Joins the main window: the icon's menu brings it forward with `bringForward` (and Quick Open
    // over it) and quits through LibraryWindow::requestQuit(); closing the window hides it while
    // the icon is in a tray (keepRunningInTray()).
    void attach(LibraryWindow& window, std::function<void()> bringForward);

    // Shows or removes the tray icon (no icon where there is no tray); removing it closes the popup.
    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    // Whether an icon is in a tray now: made, and a tray there to hold it (one that went away took
    // the icon with it).
    bool hasIcon() const;
    QSystemTrayIcon* icon() const;
    // The main window is closing: true when it should only hide, since the icon can bring it back.
    // The first time ever, the icon says that Tidewell keeps running there. Should the tray go away
    // while the window is hidden, the window comes back (mainWindowRequested).
    bool keepRunningInTray();

    // Opens the popup by `anchor` (the icon's geometry; empty: at the pointer), or closes it when open.
    void togglePopup(const QRect& anchor);
    void showPopup(const QRect& anchor);
    void hidePopup();
    QWidget* popup() const { return m_popup.get(); }
    QuickSearchView* view() const { return m_view; }

    // Where a popup of `size` goes: below the icon, or above it when the screen has no room below,
    // left-aligned with it and moved inside `screen`.
    static QPoint popupPosition(const QRect& anchor, const QSize& size, const QRect& screen);

signals:
    // "Open Tidewell" and "Open Tidewell to Import": bring up the main window (the popup has closed).
    void mainWindowRequested();
    // The icon's "Quick Open…" and "Quit Tidewell".
    void quickOpenRequested();
    void quitRequested();

private:
    void updateIcon();
    void makeIcon();
    void updateMenu();
    // While the main window is hidden in the tray: brings it back once the tray has gone.
    void watchHiddenWindow();

    LibraryStore& m_store;
    bool m_visible = false;
    QPointer<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_quickOpen;
    std::optional<TaskHandle> m_trayCheck;   // while a tray is looked for
    std::optional<TaskHandle> m_hiddenCheck; // while the main window is hidden in the tray
    QPointer<QWidget> m_window;
    std::unique_ptr<QWidget> m_popup;
    QuickSearchView* m_view;
};
