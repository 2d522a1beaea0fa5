#pragma once

#include <QFont>
#include <QString>

// Draws symbols with the Material Icons font installed from Debian: a label in this font showing
// glyphText(symbol) renders the symbol's glyph through the font's ligatures.
namespace SymbolFont {

inline const QString fontPath =
    QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

// The font at the given pixel size; the application's default font when the file is missing.
QFont font(int pixelSize);
// Whether the font file could be loaded.
bool isAvailable();
// The ligature text of the symbol, or of "folder" when the symbol is not in SymbolNames.
QString glyphText(const QString& symbol);

} // namespace SymbolFont
