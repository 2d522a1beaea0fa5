#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// Symbols are drawn with the Material Icons font: one table maps each symbol name the windows use
// to the ligature name of a Material icon. Needs a QGuiApplication.
namespace SymbolFont {

// Loads the font once; false when the font file is missing (symbols then draw nothing).
bool load();
QString family();
// A font drawing glyphs `pixelSize` pixels tall.
QFont font(qreal pixelSize);

// Symbol name to Material icon name.
const QHash<QString, QString>& table();
bool has(const QString& symbol);
std::optional<QString> materialName(const QString& symbol);
// The filled variant of a symbol when the table has one ("star" gives "star.fill"), else the symbol.
QString filled(const QString& symbol);

// Draws the symbol centred in `rect`; unknown symbols draw nothing.
void draw(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color, qreal pixelSize);
// The symbol as an icon for menus and buttons.
QIcon icon(const QString& symbol, const QColor& color, int side = 16);

} // namespace SymbolFont
