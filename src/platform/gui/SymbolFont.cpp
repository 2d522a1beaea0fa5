/*
 * Turns symbol names into text or icons by writing a Material ligature name in the icon font,
 * which shapes it into one glyph. The font is registered by the first call that needs it, and its
 * family name then stays in a static that later font lookups read. An icon is the same drawing
 * made on a transparent pixmap.
 */
#include "platform/gui/SymbolFont.h"

#include "platform/core/SymbolNames.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace {

QString& loadedFamily()
{
    static QString family;
    return family;
}

} // namespace

namespace SymbolFont {

bool load()
{
    // The static is set once per process, so a failed load is remembered too and is not tried
    // again.
    static const bool loaded = [] {
        const int id = QFontDatabase::addApplicationFont(SymbolFont::fontPath);
        if (id < 0)
            return false;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            return false;
        loadedFamily() = families.first();
        return true;
    }();
    return loaded;
}

QString family()
{
    // Loading comes first because the family name is empty until then, and stays empty when
    // loading fails.
    load();
    return loadedFamily();
}

QFont font(qreal pixelSize)
{
    QFont result(family());
    // Qt rejects pixel sizes of zero or less: 0.3 rounds to 0 and is raised to 1.
    result.setPixelSize(qMax(1, qRound(pixelSize)));
    result.setStyleStrategy(QFont::PreferAntialias);
    return result;
}

const QHash<QString, QString>& table()
{
    return SymbolNames::all();
}

QString glyphText(const QString& symbol)
{
    return SymbolNames::materialName(symbol).value_or(QStringLiteral("folder"));
}

bool has(const QString& symbol)
{
    return table().contains(symbol);
}

std::optional<QString> materialName(const QString& symbol)
{
    return SymbolNames::materialName(symbol);
}

QString filled(const QString& symbol)
{
    if (symbol.endsWith(QStringLiteral(".fill")))
        return symbol;
    const QString candidate = symbol + QStringLiteral(".fill");
    return has(candidate) ? candidate : symbol;
}

void draw(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color, qreal pixelSize)
{
    const auto name = materialName(symbol);
    if (!name || !load())
        return;
    painter.save();
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, *name);
    painter.restore();
}

QIcon icon(const QString& symbol, const QColor& color, int side)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(side, side) * ratio);
    // With side 16 and ratio 2 the pixmap has 32x32 pixels, while the painter still works in 0 to
    // 16.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(0, 0, side, side), symbol, color, side);
    painter.end();
    return QIcon(pixmap);
}

} // namespace SymbolFont
