#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;
class Settings;

// Where windows open: where the person left them (the main window maximised too), on the
// available area of a screen there is now, and never larger than that area. Kept in the settings
// under a key per window, as "x y width height" of the window's inside, then " maximized".
namespace WindowPlaces {

struct Place {
    QRect inside; // the window without its frame, as when not maximised
    bool maximized = false;
    bool operator==(const Place&) const = default;
};

QString encode(const Place& place);
// None for text that is not a place (a hand-edited or damaged setting).
std::optional<Place> decode(const QString& text);

// The inside of a window: the remembered one kept on the available area it overlaps most, moved
// and shrunk as little as it takes to fit there with its frame; a remembered window on no screen
// now, or none, is `size` centred on the primary area. A window that cannot be resized keeps
// `size` (when it fits).
QRect fit(const std::optional<QRect>& remembered, QSize size, bool resizable, const QList<QRect>& areas,
          const QRect& primary, const QMargins& frame);

// Puts the window where it was left (see fit; its maximised state too), or `size` centred the
// first time; a minimum size larger than the screen's area is lowered to it. Call before showing.
void restore(QWidget& window, const Settings& settings, const QString& key, QSize size);
// Writes the window's place under `key` whenever it is hidden or closed and when the application
// quits. `settings` outlives the window.
void remember(QWidget& window, Settings& settings, const QString& key);

} // namespace WindowPlaces
