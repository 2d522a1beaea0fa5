#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// Symbols are drawn with the Material Icons font installed from Debian: the one table of
// SymbolNames maps each symbol name to the ligature name of a Material icon. Needs a QGuiApplication.
namespace SymbolFont {

inline const QString fontPath =
    QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

// Loads the font once; false when the font file is missing (symbols then draw nothing).
bool load();
inline bool isAvailable()
{
    return load();
}
QString family();
// A font drawing glyphs `pixelSize` pixels tall.
QFont font(qreal pixelSize);

// Symbol name to Material icon name (SymbolNames::all()).
const QHash<QString, QString>& table();
// The ligature text of the symbol, or of "folder" when the table lacks the symbol.
QString glyphText(const QString& symbol);
bool has(const QString& symbol);
std::optional<QString> materialName(const QString& symbol);
// The filled variant of a symbol when the table has one ("star" gives "star.fill"), else the symbol.
QString filled(const QString& symbol);

// Draws the symbol centred in `rect`; unknown symbols draw nothing.
void draw(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color, qreal pixelSize);
// The symbol as an icon for menus and buttons.
QIcon icon(const QString& symbol, const QColor& color, int side = 16);

} // namespace SymbolFont
