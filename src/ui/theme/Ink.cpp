/*
 * Turns an Ink into a colour for a given palette and keeps widgets coloured that way as palettes
 * change. Each function in Inks that colours a widget wraps its work in an action and hands it to
 * follow(), which runs it at once and stores it in the widget's one PaletteFollower under a key. A
 * palette change runs the stored actions again, and each works its colour out afresh. Icons need
 * no follower: their engine asks the ink for its colour at every drawing.
 */
#include "ui/theme/Ink.h"

#include "platform/gui/SymbolFont.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

Ink Ink::secondary()
{
    Ink ink(QPalette::WindowText, 0.6);
    // Kept as a function rather than a colour, so that in() works the shade out from whichever
    // palette it is given.
    ink.m_readable = &Look::secondaryText;
    return ink;
}

Ink Ink::tertiary()
{
    Ink ink(QPalette::WindowText, 0.35);
    ink.m_readable = &Look::tertiaryText;
    return ink;
}

Ink Ink::readable(const QColor& color)
{
    Ink ink(color);
    ink.m_readableOnWindow = true;
    return ink;
}

// The order of the cases matters: a fixed colour wins over a role, and a disabled one skips the
// contrast step and goes to half its opacity, 1.0 becoming 0.5.
QColor Ink::in(const QPalette& palette, QPalette::ColorGroup group) const
{
    if (m_fixed && m_readableOnWindow && group != QPalette::Disabled)
        return Palette::readableOn(*m_fixed, palette.color(group, QPalette::Window));
    if (m_fixed)
        return group == QPalette::Disabled ? Palette::withAlpha(*m_fixed, m_fixed->alphaF() * 0.5) : *m_fixed;
    if (m_readable) {
        // Look's functions read colours without naming a group, so they would take the palette's
        // current one. The colours of `group` are therefore copied into all groups of a temporary
        // palette.
        QPalette of;
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Window, QPalette::Base, QPalette::Button})
            of.setColor(role, palette.color(group, role));
        return m_readable(of);
    }
    // The opacities multiply: a text colour at 0.8 in an ink of 0.5 comes out at 0.4.
    return Palette::withAlpha(palette.color(group, m_role), palette.color(group, m_role).alphaF() * m_alpha);
}

namespace {

const char* const followerName = "tidewellPaletteFollower";

// Re-applies the colours of one widget after each change of its palette. Applying sets the palette
// again, which sends another change: that one is ignored.
class PaletteFollower : public QObject {
public:
    // The widget owns its follower as a child, so the stored actions go when the widget does.
    explicit PaletteFollower(QWidget* widget) : QObject(widget), m_widget(widget)
    {
        setObjectName(QLatin1String(followerName));
        widget->installEventFilter(this);
    }

    // Finds the widget's follower or makes it, so that all keys of a widget meet in one table. The
    // class has no Q_OBJECT, hence the name and dynamic_cast rather than qobject_cast.
    static PaletteFollower* of(QWidget* widget)
    {
        for (QObject* child : widget->children())
            if (child->objectName() == QLatin1String(followerName))
                if (auto* follower = dynamic_cast<PaletteFollower*>(child))
                    return follower;
        return new PaletteFollower(widget);
    }

    void set(const QString& key, std::function<void()> apply)
    {
        m_actions.insert(key, std::move(apply));
        run(key);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The table is a hash, so actions run in no fixed order and must not depend on one
        // another.
        if (watched == m_widget && event->type() == QEvent::PaletteChange && !m_applying)
            for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
                run(it.key());
        // The event goes on to the widget, which still has to react to its new palette.
        return false;
    }

private:
    void run(const QString& key)
    {
        const auto found = m_actions.constFind(key);
        if (found == m_actions.cend())
            return;
        const std::function<void()> apply = *found; // an action may replace itself
        m_applying = true;
        apply();
        m_applying = false;
    }

    QWidget* m_widget;
    QHash<QString, std::function<void()>> m_actions;
    bool m_applying = false;
};

// A symbol drawn on demand in the colour its ink has in the application's palette at that moment.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(const QString& symbol, const Ink& ink, int side)
        : m_symbol(symbol), m_ink(ink), m_side(side)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const QColor color = m_ink.in(QGuiApplication::palette(),
                                      mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        SymbolFont::draw(*painter, rect, m_symbol, color, std::min(rect.width(), rect.height()));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap result(size);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    // Any size is granted, as paint() fits the symbol to the rectangle it gets; m_side is only the
    // size reported as available.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_side, m_side)}; }
    QIconEngine* clone() const override { return new SymbolIconEngine(*this); }
    QString key() const override { return QStringLiteral("TidewellSymbol"); }

private:
    QString m_symbol;
    Ink m_ink;
    int m_side;
};

} // namespace

namespace Inks {

// A colour must be worked out from here and not from the widget's own palette, which setColor()
// has already changed: an ink of 0.5 would give 0.5 the first time and 0.25 the next.
QPalette surrounding(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return parent && !widget->isWindow() ? parent->palette() : QApplication::palette(widget);
}

void follow(QWidget* widget, const QString& key, std::function<void()> apply)
{
    PaletteFollower::of(widget)->set(key, std::move(apply));
}

void setColor(QWidget* widget, const Ink& ink, QPalette::ColorRole role)
{
    // The role is part of the key, so colours for different roles stand side by side while a
    // second ink for the same role replaces the first.
    follow(widget, QStringLiteral("color ") + QString::number(int(role)), [widget, ink, role] {
        const QPalette around = surrounding(widget);
        QPalette own = widget->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            own.setColor(group, role, ink.in(around, group));
        widget->setPalette(own);
    });
}

void setStyleSheet(QWidget* widget, const QString& sheet)
{
    widget->setStyleSheet(sheet);
    // A widget with a style sheet keeps the palette the sheet gave it, so it sees no change itself:
    // its surroundings tell.
    QWidget* around = widget->parentWidget() ? widget->parentWidget() : widget;
    // The action usually sits with the parent, which can outlive the widget, hence the guarded
    // pointer. The widget's address in the key keeps siblings from replacing each other's sheets.
    // The parent is the one at the time of this call, so place the widget in it first.
    QPointer<QWidget> guarded(widget);
    follow(around, QStringLiteral("sheet ") + QString::number(quintptr(widget)), [guarded, sheet] {
        if (!guarded)
            return;
        // The sheet comes off first, then the empty palette lets the widget inherit from its
        // surroundings again; only then does setting the sheet read the new colours.
        guarded->setStyleSheet(QString());
        guarded->setPalette(QPalette());
        guarded->setStyleSheet(sheet);
    });
}

QIcon icon(const QString& symbol, const Ink& ink, int side)
{
    return QIcon(new SymbolIconEngine(symbol, ink, side));
}

void setSymbol(QLabel* label, const QString& symbol, const Ink& ink, int side)
{
    follow(label, QStringLiteral("symbol"), [label, symbol, ink, side] {
        const qreal ratio = label->devicePixelRatioF();
        // The pixmap is sized in device pixels but drawn in points: side 16 at ratio 2 makes 32 by
        // 32 pixels, painted as 0 to 16.
        QPixmap pixmap(QSize(side, side) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolFont::draw(painter, QRectF(0, 0, side, side), symbol, ink.in(surrounding(label)), side);
        // Painting must be finished before the label takes the pixmap.
        painter.end();
        label->setPixmap(pixmap);
    });
}

} // namespace Inks
