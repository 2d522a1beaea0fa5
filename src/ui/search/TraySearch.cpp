/*
 * Puts bookmark search in the system tray through a menu, an icon and a popup window that holds
 * the search view. setVisible() records whether the icon is wanted, and updateIcon() makes it,
 * removes it or retries later while the desktop has no tray. A click on the icon runs
 * togglePopup(), which wakes the model, sizes and places the popup, then gives the field the
 * focus. Hiding the popup by whatever route pauses the model again. After attach(), the menu's
 * signals act on the main window, whose closing asks keepRunningInTray() whether to hide instead
 * of ending.
 */
#include "ui/search/TraySearch.h"

#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/gui/ScreenFit.h"
#include "store/LibraryStore.h"
#include "ui/LibraryWindow.h"
#include "ui/app/AppIcon.h"
#include "ui/app/CommandState.h"
#include "ui/root/ContentView.h"
#include "ui/search/QuickSearchView.h"
#include "ui/theme/Accessibility.h"
#include "ui/theme/Look.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <functional>

namespace {

// The popup's window: the window colour with a hairline border, the search view inside.
class Popup : public QWidget {
public:
    Popup() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
    {
        Accessibility::provideFor(this, &Accessibility::withRole<QAccessible::Window>);
        // Without a translucent window the corners outside the rounded shape would be painted as a
        // square.
        setAttribute(Qt::WA_TranslucentBackground);
    }
    std::function<void()> onHide; // also when it closes itself (a click elsewhere, focus lost)

protected:
    void hideEvent(QHideEvent*) override
    {
        if (onHide)
            onHide();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 1 wide pen is centred on its path, so the half-point inset keeps the border whole: a
        // 380 wide popup has its path from 0.5 to 379.5 and ink from 0 to 380.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(Look::roundedRect(box, 10), palette().color(QPalette::Window));
        QColor border = Look::secondaryText(palette());
        border.setAlphaF(0.35f);
        painter.setPen(QPen(border, 1));
        painter.drawPath(Look::roundedRect(box, 10));
    }
};

} // namespace

TraySearch::TraySearch(LibraryStore& store, QObject* parent)
    : QObject(parent), m_store(store), m_menu(std::make_unique<QMenu>()), m_popup(std::make_unique<Popup>())
{
    trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    showMessage = [this](const QString& title, const QString& text) {
        // m_icon is null while no icon exists, and the message is then dropped.
        if (m_icon)
            m_icon->showMessage(title, text, AppIcon::icon());
    };
    m_menu->addAction(QStringLiteral("Open Tidewell"), this, &TraySearch::mainWindowRequested);
    m_quickOpen = m_menu->addAction(CommandState::entry(CommandState::Command::quickOpen).title, this,
                                    &TraySearch::quickOpenRequested);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Quit Tidewell"), this, &TraySearch::quitRequested);
    connect(&store, &LibraryStore::bookmarksChanged, this, &TraySearch::updateMenu);
    updateMenu();

    m_popup->setWindowTitle(QStringLiteral("Tidewell"));
    Accessibility::exposeWindow(m_popup.get());
    auto* column = new QVBoxLayout(m_popup.get());
    // One point is left free on each side so the view does not cover the border the popup paints.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSizeConstraint(QLayout::SetFixedSize);
    m_view = new QuickSearchView(store, QuickSearchModel::Flavor::tray, m_popup.get());
    column->addWidget(m_view);
    ScreenFit::install(*m_popup);
    m_view->model().setPaused(true); // the library is read only while the popup shows
    // Pausing hangs on the hide event rather than on hidePopup(), because Qt also closes a popup
    // window by itself without calling that method.
    static_cast<Popup*>(m_popup.get())->onHide = [this] { m_view->model().setPaused(true); };
    connect(m_view, &QuickSearchView::dismissRequested, this, &TraySearch::hidePopup);
    connect(m_view, &QuickSearchView::mainWindowRequested, this, [this] {
        hidePopup();
        emit mainWindowRequested();
    });
}

TraySearch::~TraySearch()
{
    // Both delayed tasks capture this, so neither may fire once destruction has begun.
    if (m_trayCheck)
        m_trayCheck->cancel();
    if (m_hiddenCheck)
        m_hiddenCheck->cancel();
    // As a child object the icon would otherwise last until the QObject destructor, which runs
    // after m_menu has been destroyed.
    delete m_icon; // before the menu it shows
}

void TraySearch::attach(LibraryWindow& window, std::function<void()> bringForward)
{
    m_window = &window;
    connect(this, &TraySearch::mainWindowRequested, &window, bringForward);
    connect(this, &TraySearch::quickOpenRequested, &window, [&window, bringForward] {
        bringForward();
        window.contentView()->quickOpenHotKeyPressed();
    });
    // As File ▸ Quit: unsaved edits are asked about.
    connect(this, &TraySearch::quitRequested, &window, &LibraryWindow::requestQuit);
    // The window may outlive this object; the QPointer is then null and the answer is false, so
    // the window does not stay hidden with no icon to reach it.
    window.keepsRunningWhenClosed = [tray = QPointer<TraySearch>(this)] {
        return tray && tray->keepRunningInTray();
    };
}

void TraySearch::updateMenu()
{
    m_quickOpen->setEnabled(
        CommandState::enabled(CommandState::Command::quickOpen, CommandState::read(m_store)));
}

bool TraySearch::isShownBy(const Settings& settings)
{
    return settings.boolean(settingKey).value_or(true);
}

void TraySearch::setVisible(bool visible)
{
    m_visible = visible;
    if (!visible)
        hidePopup();
    updateIcon();
}

bool TraySearch::hasIcon() const
{
    return m_icon && m_icon->isVisible() && trayAvailable();
}

QSystemTrayIcon* TraySearch::icon() const
{
    return m_icon;
}

bool TraySearch::keepRunningInTray()
{
    if (!hasIcon())
        return false;
    Settings& settings = m_store.settings();
    // The flag is stored in the settings, so the message comes once across runs and not at each
    // closing.
    if (!settings.boolean(keptRunningNoticedKey).value_or(false)) {
        settings.setBoolean(keptRunningNoticedKey, true);
        showMessage(QStringLiteral("Tidewell is still running"),
                    QStringLiteral("It stays in the system tray: click the icon to search your bookmarks. "
                                   "To quit, choose Quit Tidewell from the icon's menu."));
    }
    watchHiddenWindow();
    return true;
}

void TraySearch::watchHiddenWindow()
{
    if (m_hiddenCheck)
        m_hiddenCheck->cancel();
    m_hiddenCheck = m_store.scheduler().after(trayCheckInterval, [this] {
        // The task has fired, so its handle is dropped before watchHiddenWindow() may store a new
        // one.
        m_hiddenCheck.reset();
        // Shown again (or gone): nothing to watch.
        if (!m_window || m_window->isVisible())
            return;
        if (hasIcon())
            watchHiddenWindow();
        else
            emit mainWindowRequested();
    });
}

void TraySearch::updateIcon()
{
    // Starting over from a clean state keeps at most one tray check pending, however often
    // setVisible() is called.
    if (m_trayCheck) {
        m_trayCheck->cancel();
        m_trayCheck.reset();
    }
    if (!m_visible) {
        // The QPointer turns null with the deletion, so a later call makes a new icon.
        delete m_icon;
        return;
    }
    if (m_icon)
        return;
    if (trayAvailable()) {
        makeIcon();
        return;
    }
    m_trayCheck = m_store.scheduler().after(trayCheckInterval, [this] { updateIcon(); });
}

void TraySearch::makeIcon()
{
    m_icon = new QSystemTrayIcon(this);
    // The application's own icon, as the window and the launchers show it.
    m_icon->setIcon(AppIcon::icon());
    m_icon->setToolTip(QStringLiteral("Tidewell"));
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as a middle click or the request for the context menu, leave the
        // popup alone.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            togglePopup(m_icon ? m_icon->geometry() : QRect());
    });
    m_icon->setContextMenu(m_menu.get());
    m_icon->show();
}

void TraySearch::togglePopup(const QRect& anchor)
{
    if (m_popup->isVisible())
        hidePopup();
    else
        showPopup(anchor);
}

void TraySearch::showPopup(const QRect& anchor)
{
    // A tray that reports no geometry: the popup drops down at the pointer.
    const QRect at = anchor.isValid() ? anchor : QRect(QCursor::pos(), QSize(1, 1));
    QScreen* screen = QGuiApplication::screenAt(at.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The model is woken before the view is prepared and measured, and the size must be settled
    // before popupPosition() uses it.
    m_view->model().setPaused(false);
    m_view->prepareToShow();
    m_popup->adjustSize();
    if (screen)
        m_popup->move(popupPosition(at, m_popup->size(), screen->availableGeometry()));
    m_popup->show();
    m_popup->activateWindow();
    m_view->field()->setFocus();
}

void TraySearch::hidePopup()
{
    m_popup->hide();
}

QPoint TraySearch::popupPosition(const QRect& anchor, const QSize& size, const QRect& screen)
{
    // QRect::bottom() is the last row inside, hence the + 1. For a 24 by 24 icon at (1800, 1050),
    // a 380 by 400 popup and a 1920 by 1080 screen, y starts at 1074; 1474 passes 1080, so y
    // becomes 650, and x is pulled back from 1800 to 1540.
    int y = anchor.bottom() + 1;
    if (y + size.height() > screen.bottom() + 1 && anchor.top() - size.height() >= screen.top())
        y = anchor.top() - size.height(); // a tray at the bottom of the screen: above the icon
    int x = anchor.left();
    // The outer max lets the left and top edges win when the popup is larger than the screen, so
    // its beginning stays in view.
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - size.width()));
    y = std::max(screen.top(), std::min(y, screen.bottom() + 1 - size.height()));
    return {x, y};
}
