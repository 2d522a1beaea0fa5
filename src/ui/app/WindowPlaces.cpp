/*
 * Turns a window's geometry into a short text in the settings and back into a geometry that suits
 * the screens present. On opening, restore() reads the text, passes it through decode() and fit(),
 * and applies the result. From then on remember() leaves an event filter on the window that writes
 * encode()'s text when the window goes away. Both calls need the same key for a window to find its
 * place again.
 */
#include "ui/app/WindowPlaces.h"

#include "platform/core/Settings.h"
#include "platform/gui/ScreenFit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace WindowPlaces {

namespace {

const QString maximizedWord = QStringLiteral("maximized");
// Multiplied in 64 bits: sides of 100000, which decode() lets through, give 10,000,000,000, too
// large for a 32-bit int.
qint64 overlap(const QRect& a, const QRect& b)
{
    const QRect both = a & b;
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

// Qt expresses a fixed size as equal minimum and maximum sizes.
bool resizable(const QWidget& window)
{
    return window.minimumSize() != window.maximumSize();
}

} // namespace

QString encode(const Place& place)
{
    QString text = QStringLiteral("%1 %2 %3 %4")
                       .arg(place.inside.x())
                       .arg(place.inside.y())
                       .arg(place.inside.width())
                       .arg(place.inside.height());
    if (place.maximized)
        text += u' ' + maximizedWord;
    return text;
}

// For example "10 20 800 600 maximized" gives the rectangle at 10, 20 of 800 by 600 with the flag
// set, while "10 20 0 600" gives none because its width is below 1.
std::optional<Place> decode(const QString& text)
{
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    if (words.size() != 4 && !(words.size() == 5 && words[4] == maximizedWord))
        return std::nullopt;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = words[i].toInt(&ok);
        // Coordinates of any screen arrangement; sizes of a real window.
        if (!ok || std::abs(numbers[i]) > 100000)
            return std::nullopt;
    }
    if (numbers[2] < 1 || numbers[3] < 1)
        return std::nullopt;
    return Place{QRect(numbers[0], numbers[1], numbers[2], numbers[3]), words.size() == 5};
}

// For example, with an area of 1920 by 1080 at 0, 0 and a frame of 30 at the top only, a
// remembered 800 by 600 at 1800, 100 has x limited to 1920 - 800 = 1120. Its y stays 100, within
// 30 to 480, and the size is unchanged.
QRect fit(const std::optional<QRect>& remembered, QSize size, bool resizable, const QList<QRect>& areas,
          const QRect& primary, const QMargins& frame)
{
    QRect area = primary;
    std::optional<QRect> kept;
    if (remembered && remembered->isValid()) {
        // Starting at 0 with a strict comparison leaves the primary area chosen when nothing
        // overlaps, and the first of several areas that overlap equally.
        qint64 best = 0;
        for (const QRect& candidate : areas) {
            const qint64 shared = overlap(candidate, remembered->marginsAdded(frame));
            if (shared > best) {
                best = shared;
                area = candidate;
            }
        }
        if (best > 0)
            kept = remembered;
        // The size is taken over even when no screen shows the remembered place any more; only the
        // position is dropped then.
        if (resizable)
            size = remembered->size();
    }
    const QRect room = area.marginsRemoved(frame);
    // The lower bound keeps the size at 1 by 1 or more when the frame takes up the whole area.
    size = size.boundedTo(room.size()).expandedTo(QSize(1, 1));
    QPoint corner = kept ? kept->topLeft()
                         : room.topLeft() +
                               QPoint((room.width() - size.width()) / 2, (room.height() - size.height()) / 2);
    // QRect's right() is the last column inside, hence the + 1. The inner max keeps the upper
    // limit from falling below the lower one, which std::clamp does not allow.
    corner.setX(std::clamp(corner.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    corner.setY(std::clamp(corner.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    return QRect(corner, size);
}

void restore(QWidget& window, const Settings& settings, const QString& key, QSize size)
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    const std::optional<Place> place = decode(settings.string(key).value_or(QString()));
    const QMargins frame = ScreenFit::frameOf(window);
    const QRect inside = fit(place ? std::optional<QRect>(place->inside) : std::nullopt, size,
                             resizable(window), areas, primary->availableGeometry(), frame);
    if (resizable(window)) {
        // The design's smallest window may be larger than a small screen at a large scale.
        const QScreen* screen = QGuiApplication::screenAt(inside.center());
        const QRect area = (screen ? screen : primary)->availableGeometry().marginsRemoved(frame);
        // Has to come before setGeometry(), which would otherwise enlarge the window to its old
        // minimum again.
        window.setMinimumSize(window.minimumSize().boundedTo(area.size()));
    }
    window.setGeometry(inside);
    // Set after the geometry, so that leaving the maximised state returns to the rectangle just
    // applied.
    if (place && place->maximized && resizable(window))
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

namespace {

// Lives as a child of the window it watches, so it is deleted with it. Its filter only observes
// and lets every event through.
class Rememberer : public QObject {
public:
    Rememberer(QWidget& window, Settings& settings, const QString& key)
        : QObject(&window), m_window(&window), m_settings(settings), m_key(key)
    {
        window.installEventFilter(this);
        // A window still showing at quit has not been written by a Hide event; one already hidden
        // was written then.
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_window && m_window->isVisible())
                write();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window) {
            // Before the first Show the geometry is not one the person chose, so a hide or close
            // that early writes nothing.
            if (event->type() == QEvent::Show)
                m_shown = true;
            else if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && m_shown)
                write();
        }
        return false;
    }

private:
    void write()
    {
        const bool maximized = m_window->isMaximized();
        // While maximised, geometry() is the maximised rectangle; the one to return to is
        // normalGeometry().
        const QRect inside = maximized ? m_window->normalGeometry() : m_window->geometry();
        if (!inside.isValid())
            return;
        const QString text = encode({inside, maximized});
        // Closing a window normally brings both Close and Hide, and this spares the second write
        // of the same text.
        if (m_settings.string(m_key) != text)
            m_settings.setString(m_key, text);
    }

    QPointer<QWidget> m_window;
    Settings& m_settings;
    QString m_key;
    bool m_shown = false;
};

} // namespace

void remember(QWidget& window, Settings& settings, const QString& key)
{
    new Rememberer(window, settings, key);
}

} // namespace WindowPlaces
