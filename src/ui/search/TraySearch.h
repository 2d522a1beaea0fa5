#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>

class LibraryStore;
class QSystemTrayIcon;
class Settings;
class QuickSearchView;
class QWidget;

// Tidewell in the system tray: an icon whose activation drops down the search popup (the tray
// search view in a frameless popup window), placed below or above the icon and kept on screen. The
// popup closes on Escape with an empty query, when it loses focus and after a bookmark opens.
// Where the desktop has no tray there is no icon; the popup still works for whoever shows it.
//
// The owner binds setVisible() to the "showMenuBarExtra" setting and connects
// mainWindowRequested() to bringing the main window forward.
class TraySearch : public QObject {
    Q_OBJECT
public:
    // The setting that shows the tray icon (true when missing).
    static inline const QString settingKey = QStringLiteral("showMenuBarExtra");
    // Whether `settings` show the tray icon: unless "showMenuBarExtra" holds false.
    static bool isShownBy(const Settings& settings);

    explicit TraySearch(LibraryStore& store, QObject* parent = nullptr);
    ~TraySearch() override;

    // Shows or removes the tray icon (no icon where there is no tray); removing it closes the popup.
    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    // Whether an icon is in the tray now.
    bool hasIcon() const;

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

private:
    void updateIcon();

    LibraryStore& m_store;
    bool m_visible = false;
    QPointer<QSystemTrayIcon> m_icon;
    std::unique_ptr<QWidget> m_popup;
    QuickSearchView* m_view;
};
