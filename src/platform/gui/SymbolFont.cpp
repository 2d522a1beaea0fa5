#include "platform/gui/SymbolFont.h"

#include "platform/core/SymbolNames.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

// Loaded once per process; empty when the font file is missing.
QString family()
{
    static const QString loaded = [] {
        const int id = QFontDatabase::addApplicationFont(SymbolFont::fontPath);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return loaded;
}

} // namespace

bool SymbolFont::isAvailable()
{
    return !family().isEmpty();
}

QFont SymbolFont::font(int pixelSize)
{
    QFont result;
    if (isAvailable())
        result = QFont(family());
    result.setPixelSize(pixelSize);
    return result;
}

QString SymbolFont::glyphText(const QString& symbol)
{
    return SymbolNames::materialName(symbol).value_or(QStringLiteral("folder"));
}
