#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// The capsule labels of a category and of a tag, drawn by widgets and by the card painter alike.
namespace ChipPainter {

// A chip given less width than it asks for shows its text cut, with "…", but never fewer than
// leastCharacters of it (spaces aside): where a chip cannot have its least width it gives way.
inline constexpr int leastCharacters = 4;

QSize categorySize(const QString& name, bool compact);
qreal categoryLeastWidth(const QString& name, bool compact);
// The name as a chip `width` wide shows it.
QString categoryShown(const QString& name, bool compact, qreal width);
// The chip in `rect` (its height is the chip's; a narrower width than categorySize elides the name),
// its text coloured to read on `surfaces`, each a colour the chip may sit on (a card's glass over
// the drifting backdrop, a row anywhere on it). A chip `backed` is opaque, its tint laid over the first
// surface (on a selected row, where it must stand out from the selection).
void paintCategory(QPainter& painter, const QRectF& rect, const QString& name, const QString& symbol,
                   const QColor& color, bool compact, const QList<QColor>& surfaces, bool backed = false);

QSize tagSize(const QString& tag, const std::optional<QString>& detail, bool compact, bool removable);
// Of a chip without detail or remove mark.
qreal tagLeastWidth(const QString& tag, bool compact);
// "#tag" as a chip without detail or remove mark `width` wide shows it.
QString tagShown(const QString& tag, bool compact, qreal width);
// A tag chip on `surface`: a faint capsule of the accent colour, its text the accent colour as far
// as it reads there (on each of `surfaces`, where it may sit on any).
QColor tagBackground(const QColor& accent, const QColor& surface);
QColor tagInk(const QColor& accent, const QColor& surface);
QColor tagInk(const QColor& accent, const QList<QColor>& surfaces);
// `width`: a chip without detail or remove mark narrower than tagSize, its text cut to fit.
void paintTag(QPainter& painter, const QPointF& topLeft, const QString& tag,
              const std::optional<QString>& detail, bool compact, bool removable, const QColor& accent,
              const QColor& secondary, const QList<QColor>& surfaces,
              std::optional<qreal> width = std::nullopt);

} // namespace ChipPainter

class CategoryChip : public QWidget {
    Q_OBJECT
public:
    CategoryChip(QString name, QString symbol, QColor color, bool compact, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const QString& symbol() const { return m_symbol; }
    // What the chip sits on: the window colour unless told otherwise (a highlighted row).
    void setSurface(std::optional<QColor> surface);
    QColor surface() const;
    // Its text colour, readable on its tint over that surface.
    QColor ink() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QString m_symbol;
    QColor m_color;
    bool m_compact;
    std::optional<QColor> m_surface;
};

// "#tag" on a faint accent capsule, with an optional second text and an optional remove button. A
// chip with a remove button is a Tab stop: its ring then circles the button, and Space or Return
// presses it.
class TagChip : public QWidget {
    Q_OBJECT
public:
    TagChip(QString tag, std::optional<QString> detail, bool compact, std::function<void()> onRemove = {},
            QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const QString& tag() const { return m_tag; }
    // The remove mark's area (empty without one) and what it does.
    QRectF removeRect() const;
    void remove();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString m_tag;
    std::optional<QString> m_detail;
    bool m_compact;
    std::function<void()> m_onRemove;
};
