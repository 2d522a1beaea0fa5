#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The symbols the application can draw. A symbol is known by its system symbol name (stored as is
// in the library file); Linux draws it with the Material Icons font, whose glyphs are reached by
// ligature names. This is the one table from symbol names to those ligatures: a symbol is valid
// exactly when it is listed here. Exact, case-sensitive names.
namespace SymbolNames {

// Every symbol name with its Material Icons ligature name.
const QHash<QString, QString>& all();
inline bool contains(const QString& symbol)
{
    return all().contains(symbol);
}
// The ligature that draws the symbol; none for a name the table lacks.
std::optional<QString> materialName(const QString& symbol);

} // namespace SymbolNames
