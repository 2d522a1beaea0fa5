#include "platform/core/SymbolNames.h"
#include "platform/gui/SymbolFont.h"

#include <QFontDatabase>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

// Each symbol of the table is drawn by a ligature of the installed Material Icons font: its name
// must shape to a single glyph of that font.
TEST(SymbolFont, EveryMappedSymbolIsOneGlyphOfTheFont)
{
    ASSERT_TRUE(SymbolFont::isAvailable()) << "scripts/setup installs fonts-material-design-icons-iconfont";
    const QFont font = SymbolFont::font(24);
    for (auto it = SymbolNames::all().cbegin(); it != SymbolNames::all().cend(); ++it) {
        QTextLayout layout(it.value(), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        qsizetype glyphs = 0;
        bool drawable = true;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            glyphs += run.glyphIndexes().size();
            drawable =
                drawable && run.rawFont().familyName() == font.family() && !run.glyphIndexes().contains(0);
        }
        EXPECT_EQ(glyphs, 1) << it.key().toStdString() << " -> " << it.value().toStdString();
        EXPECT_TRUE(drawable) << it.key().toStdString() << " -> " << it.value().toStdString();
    }
}

TEST(SymbolFont, UnknownSymbolsDrawTheFolder)
{
    EXPECT_EQ(SymbolFont::glyphText("star.fill"), "star");
    EXPECT_EQ(SymbolFont::glyphText("no.such.symbol"), "folder");
}
