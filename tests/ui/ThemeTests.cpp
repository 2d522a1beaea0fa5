#include "platform/gui/SymbolFont.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/theme/AmbientBackground.h"
#include "ui/theme/Chips.h"
#include "ui/theme/FaviconView.h"
#include "ui/theme/FlowLayout.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include "models/BrowserKind.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QTextLayout>

#include <gtest/gtest.h>

TEST(PaletteTest, IndicesWrap)
{
    EXPECT_EQ(Palette::color(-1), Palette::colors()[11]);
    EXPECT_EQ(Palette::color(12), Palette::colors()[0]);
    EXPECT_EQ(Palette::color(-13), Palette::colors()[11]);
    EXPECT_EQ(Palette::color(25), Palette::colors()[1]);
    EXPECT_EQ(Palette::colors()[0], QColor::fromRgbF(0.42f, 0.36f, 0.98f));
}

TEST(PaletteTest, HostColourIsFnv1a)
{
    EXPECT_EQ(Palette::hostHash(QString()), 14695981039346656037ULL);
    EXPECT_EQ(Palette::hostIndex(QString()), 5);
    EXPECT_EQ(Palette::hostHash(QStringLiteral("a")), 0xaf63dc4c8601ec8cULL); // published test vector
    EXPECT_EQ(Palette::hostIndex(QStringLiteral("Example.com")) ==
                  Palette::hostIndex(QStringLiteral("example.com")),
              Palette::hostHash(QStringLiteral("Example.com")) % 12 ==
                  Palette::hostHash(QStringLiteral("example.com")) % 12);
}

TEST(PaletteTest, ContrastRatios)
{
    EXPECT_NEAR(Palette::contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(Palette::contrastRatio(Qt::white, Qt::black), 21.0, 0.01);
    EXPECT_NEAR(Palette::contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(Palette::over(Palette::withAlpha(Qt::black, 0.5), Qt::white).red(), 128, 1);
}

// Category chips carry small text (10 points) in their colour on a pale tint of it: every colour must
// read at WCAG AA (4.5:1) in both palettes, on a card (window colour) and in the table (base colour).
TEST(PaletteTest, ChipTextReadsOnItsTintInBothPalettes)
{
    for (const QPalette& palette : {Appearance::lightPalette(), Appearance::darkPalette()}) {
        for (const QColor& surface : {palette.color(QPalette::Window), palette.color(QPalette::Base)}) {
            for (int index = 0; index < Palette::count; ++index) {
                const QColor color = Palette::color(index);
                const QColor text = Palette::chipText(color, surface);
                const double ratio = Palette::contrastRatio(text, Palette::chipBackground(color, surface));
                EXPECT_GE(ratio, 4.5) << "colour " << index << " on " << surface.name().toStdString();
            }
        }
    }
    // A colour that already reads well is left as it is.
    EXPECT_EQ(Palette::chipText(QColor(0, 60, 160), Qt::white), QColor(0, 60, 160));
}

// The rest of the small text reads at WCAG AA too, in both palettes: the secondary and tertiary
// text colours (the tray's key hint is tertiary), category and tag chips where they sit on a
// highlighted row or a tinted card, and the boundary of a text field at the 3:1 a control's edge needs.
TEST(PaletteTest, TextsAndFieldEdgesReadInBothPalettes)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        SCOPED_TRACE(appearance == AppearanceChoice::dark ? "dark" : "light");
        Appearance::apply(appearance);
        const QPalette palette = QApplication::palette();
        const QColor window = palette.color(QPalette::Window);
        for (const QColor& surface : {window, palette.color(QPalette::Base)}) {
            EXPECT_GE(Palette::contrastRatio(Palette::over(Look::secondaryText(palette), surface), surface),
                      4.5);
            EXPECT_GE(Palette::contrastRatio(Palette::over(Look::tertiaryText(palette), surface), surface),
                      4.5);
        }

        // Chips on what they really sit on: a highlighted Quick Open row, a selected or hovered card.
        const QColor highlightedRow = Palette::over(Palette::withAlpha(Palette::accent(), 0.16), window);
        for (int index = 0; index < Palette::count; ++index) {
            const QColor color = Palette::color(index);
            for (const bool highlighted : {false, true}) {
                CategoryChip chip(QStringLiteral("Reading"), QStringLiteral("folder"), color, true);
                chip.setSurface(highlighted ? std::optional(highlightedRow) : std::nullopt);
                const QColor under = Palette::chipBackground(color, highlighted ? highlightedRow : window);
                EXPECT_GE(Palette::contrastRatio(chip.ink(), under), 4.5)
                    << "colour " << index << (highlighted ? ", highlighted" : "");
            }
        }
        for (const QColor& tint :
             {Palette::withAlpha(Palette::accent(), 0.28), Palette::withAlpha(Palette::color(6), 0.16),
              Palette::withAlpha(Palette::color(1), 0.05)}) {
            const QColor card = Palette::over(tint, window);
            const QColor tagInk = ChipPainter::tagInk(Palette::accent(), card);
            EXPECT_GE(Palette::contrastRatio(tagInk, ChipPainter::tagBackground(Palette::accent(), card)),
                      4.5)
                << "a tag chip on " << card.name().toStdString();
            for (int index = 0; index < Palette::count; ++index) {
                const QColor color = Palette::color(index);
                EXPECT_GE(Palette::contrastRatio(Palette::chipText(color, card),
                                                 Palette::chipBackground(color, card)),
                          4.5)
                    << "colour " << index << " on " << card.name().toStdString();
            }
        }
        EXPECT_GE(Palette::contrastRatio(Palette::over(Look::fieldEdge(palette), window), window), 3.0);
    }
    Appearance::apply(AppearanceChoice::light);
}

// Each palette is whole: no colour group falls back to the other palette's colours (a light menu
// background in the dark palette), and disabled text reads as disabled, clearly dimmer yet visible.
TEST(AppearanceTest, PalettesSetEveryGroupIncludingDisabled)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        const QPalette palette = dark ? Appearance::darkPalette() : Appearance::lightPalette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button,
                                    QPalette::AlternateBase, QPalette::ToolTipBase, QPalette::Midlight})
                EXPECT_EQ(palette.color(group, role).lightnessF() < 0.5, dark) << group << " " << role;
            const QColor window = palette.color(group, QPalette::Window);
            for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
                const double active = Palette::contrastRatio(palette.color(QPalette::Active, role), window);
                const double shown =
                    Palette::contrastRatio(Palette::over(palette.color(group, role), window), window);
                if (group == QPalette::Disabled) {
                    EXPECT_LT(shown, active / 2) << role;
                    EXPECT_GT(shown, 2.0) << role;
                } else {
                    EXPECT_GT(shown, 7.0) << role;
                }
            }
        }
    }
}

TEST(FlowLayoutTest, WrapRules)
{
    const QList<QSize> sizes{{50, 10}, {50, 20}, {120, 10}, {30, 10}};
    EXPECT_EQ(FlowLayout::measure({}, 400, 6), 0);
    // 50 + 6 + 50 = 106 fits in 110; the wide one wraps and sits alone; the last fits after nothing.
    const QList<QRect> rects = FlowLayout::place(sizes, QRect(0, 0, 110, 100), 6);
    EXPECT_EQ(rects.at(0), QRect(0, 0, 50, 10));
    EXPECT_EQ(rects.at(1), QRect(56, 0, 50, 20));
    EXPECT_EQ(rects.at(2), QRect(0, 26, 120, 10));
    EXPECT_EQ(rects.at(3), QRect(0, 42, 30, 10));
    EXPECT_EQ(FlowLayout::measure(sizes, 110, 6), 52);
    // A width of 0 puts one child on each row, never an empty row first.
    EXPECT_EQ(FlowLayout::measure(sizes, 0, 6), 10 + 6 + 20 + 6 + 10 + 6 + 10);
}

namespace {

// Where a host's monogram tile is white (its mark) at size 34.
QImage markOf(const QString& host)
{
    QImage image(34, 34, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    FaviconPainter::paint(painter, QRectF(0, 0, 34, 34), host, std::nullopt);
    painter.end();
    QImage mark(image.size(), QImage::Format_Mono);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            mark.setPixel(x, y, qGray(image.pixel(x, y)) > 240 ? 1 : 0);
    return mark;
}

// How many pixels two marks differ in: the edges of one mark drawn on two tile colours differ a little.
int differingPixels(const QImage& first, const QImage& second)
{
    int count = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            count += first.pixelIndex(x, y) != second.pixelIndex(x, y);
    return count;
}

} // namespace

TEST(FaviconTest, MonogramLetters)
{
    EXPECT_EQ(FaviconPainter::monogramLetter("docs.example.org"), "E");
    EXPECT_EQ(FaviconPainter::monogramLetter("localhost"), "L");
    EXPECT_EQ(FaviconPainter::monogramLetter("co.uk"), "C");
    EXPECT_EQ(FaviconPainter::monogramLetter("..."), "?");
    EXPECT_EQ(FaviconPainter::monogramLetter(""), "?");
    EXPECT_EQ(FaviconPainter::monogramLetter("192.168.1.20.example"), "2"); // a name that starts with digits
    EXPECT_EQ(FaviconPainter::monogramLetter("xn--bcher-kva.de"), "B");     // the letter read in Unicode
    // An address written as numbers has no name to take a letter from: its tile shows a globe.
    for (const char* address :
         {"127.0.0.1", "10.0.0.5", "::1", "fe80::1", "2001:db8::8a2e:370:7334", "::ffff:192.0.2.1"}) {
        EXPECT_EQ(FaviconPainter::monogramLetter(QString::fromLatin1(address)), std::nullopt) << address;
        const QImage mark = markOf(QString::fromLatin1(address));
        EXPECT_LT(differingPixels(mark, markOf(QStringLiteral("127.0.0.1"))), 10)
            << address << ": the one globe";
        EXPECT_GT(differingPixels(mark, markOf(QStringLiteral("0.example"))), 50)
            << address << ": not a letter";
        QImage blank(mark.size(), QImage::Format_Mono);
        blank.fill(0);
        EXPECT_GT(differingPixels(mark, blank), 50) << address << ": a mark is drawn";
    }
}

TEST(FaviconTest, ResultForAnotherHostIsNotApplied)
{
    IconMemo::shared().clear();
    IconMemo::shared().setFetch(
        [](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
    FaviconView view(QStringLiteral("a.example"), 34);
    view.setHost(QStringLiteral("b.example"));
    QImage image(128, 128, QImage::Format_ARGB32);
    image.fill(Qt::red);
    IconMemo::shared().insert(QStringLiteral("a.example"), image);
    EXPECT_FALSE(view.showsImage());
    IconMemo::shared().insert(QStringLiteral("b.example"), image);
    EXPECT_TRUE(view.showsImage());
    // A second view of a known host shows the icon at once.
    FaviconView again(QStringLiteral("b.example"), 18);
    EXPECT_TRUE(again.showsImage());
    IconMemo::shared().clear();
}

// The monogram letter is drawn in the application font: a tile kept from before a font change is
// never shown after it.
TEST(FaviconTest, AKeptTileFollowsTheApplicationFont)
{
    const QFont original = QApplication::font();
    QFont other(QStringLiteral("DejaVu Serif"));
    other.setItalic(true);
    const auto tile = [] {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        FaviconPainter::paint(painter, QRectF(2, 2, 34, 34), QStringLiteral("typeface.example"),
                              std::nullopt);
        return image;
    };
    // The first drawing of this host is a fresh one in the other font.
    QApplication::setFont(other);
    const QImage inOther = tile();
    QApplication::setFont(original);
    const QImage inOriginal = tile();
    EXPECT_NE(inOriginal, inOther);
    EXPECT_EQ(tile(), inOriginal);
    QApplication::setFont(other);
    EXPECT_EQ(tile(), inOther);
    QApplication::setFont(original);
}

TEST(FaviconTest, IconsAskedForWhileDrawingAreFetchedOnceTheDrawingIsDone)
{
    IconMemo::shared().clear();
    QHash<QString, int> fetched;
    QImage red(128, 128, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    IconMemo::shared().setFetch([&fetched, png](QString host) -> QCoro::Task<std::optional<QByteArray>> {
        ++fetched[host];
        if (host == QStringLiteral("drawn-a.example"))
            co_return png;
        co_return std::nullopt;
    });
    QStringList loaded;
    const QMetaObject::Connection watch = QObject::connect(
        &IconMemo::shared(), &IconMemo::loaded, [&loaded](const QString& host) { loaded.append(host); });

    // A paint asks for each host it shows, some twice; a view asks for one of them directly.
    for (const char* host : {"drawn-a.example", "drawn-b.example", "drawn-a.example"})
        IconMemo::shared().requestAfterDrawing(QString::fromLatin1(host));
    IconMemo::shared().request(QStringLiteral("drawn-b.example"));
    EXPECT_TRUE(fetched.isEmpty()); // nothing looked up while drawing
    for (int round = 0; round < 100 && fetched.size() < 2; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(fetched.value(QStringLiteral("drawn-a.example")), 1);
    EXPECT_EQ(fetched.value(QStringLiteral("drawn-b.example")), 1);
    EXPECT_EQ(loaded, QStringList{QStringLiteral("drawn-a.example")});
    ASSERT_TRUE(IconMemo::shared().image(QStringLiteral("drawn-a.example")));
    // A known icon is not asked for again.
    IconMemo::shared().requestAfterDrawing(QStringLiteral("drawn-a.example"));
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(fetched.value(QStringLiteral("drawn-a.example")), 1);

    QObject::disconnect(watch);
    IconMemo::shared().setFetch(
        [](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
    IconMemo::shared().clear();
}

TEST(AmbientMeshTest, PointsAndColours)
{
    const AmbientMesh still = AmbientMesh::at(0, Qt::red, true);
    EXPECT_EQ(still.points[0], QPointF(0, 0));
    EXPECT_NEAR(still.points[3].y(), 0.6, 1e-6); // b = 0.1 · cos 0
    EXPECT_NEAR(still.points[4].x(), 0.4, 1e-6);
    EXPECT_NEAR(still.colors[1].redF(), 0.07, 0.005);
    EXPECT_NEAR(still.colors[0].alphaF(), 0.55, 0.005);
    EXPECT_NEAR(still.colors[8].alphaF(), 0.385, 0.005);
    const AmbientMesh light = AmbientMesh::at(0, Qt::red, false);
    EXPECT_NEAR(light.colors[1].redF(), 0.97, 0.005);
    EXPECT_NEAR(light.colors[4].alphaF(), 0.108, 0.005);
    // Every pixel gets colour: a gap would show as a streak of the window behind.
    const QImage picture = light.render(QSize(160, 106));
    int gaps = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            gaps += qAlpha(picture.pixel(x, y)) == 0;
    EXPECT_EQ(gaps, 0);
}

// Each control point of the drifting mesh shows its own colour, wherever the drift has moved it.
TEST(AmbientMeshTest, ControlPointsShowTheirColours)
{
    const QSize size(160, 106);
    for (const double t : {0.0, 7.3, 123.4}) {
        for (const bool dark : {false, true}) {
            const AmbientMesh mesh = AmbientMesh::at(t, Palette::colors()[3], dark);
            const QImage picture = mesh.render(size).convertToFormat(QImage::Format_RGBA64_Premultiplied);
            for (size_t i = 0; i < mesh.points.size(); ++i) {
                const QPoint pixel(qRound(mesh.points[i].x() * (size.width() - 1)),
                                   qRound(mesh.points[i].y() * (size.height() - 1)));
                const QRgba64 shown =
                    reinterpret_cast<const QRgba64*>(picture.constScanLine(pixel.y()))[pixel.x()];
                const QColor& wanted = mesh.colors[i];
                EXPECT_NEAR(shown.alpha() / 65535.0, wanted.alphaF(), 0.01) << t << " " << i;
                EXPECT_NEAR(shown.red() / 65535.0, wanted.redF() * wanted.alphaF(), 0.01) << t << " " << i;
                EXPECT_NEAR(shown.blue() / 65535.0, wanted.blueF() * wanted.alphaF(), 0.01) << t << " " << i;
            }
        }
    }
}

// Every symbol the table maps must be a glyph of the font: a ligature shapes into one glyph.
TEST(SymbolFontTest, EveryMappedNameIsAGlyph)
{
    ASSERT_TRUE(SymbolFont::load());
    for (auto it = SymbolFont::table().cbegin(); it != SymbolFont::table().cend(); ++it) {
        QTextLayout layout(it.value(), SymbolFont::font(24));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const auto runs = layout.glyphRuns();
        ASSERT_EQ(runs.size(), 1) << it.key().toStdString();
        EXPECT_EQ(runs.first().glyphIndexes().size(), 1)
            << it.key().toStdString() << " → " << it.value().toStdString();
    }
    for (BrowserKind kind : BrowserKind::allCases())
        EXPECT_TRUE(SymbolFont::has(kind.symbol())) << kind.symbol().toStdString();
}

namespace {

// The largest difference in darkness between two images of a shadow, in levels of 255.
int largestAlphaDifference(const QImage& first, const QImage& second)
{
    int largest = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            largest = std::max(largest, std::abs(qAlpha(first.pixel(x, y)) - qAlpha(second.pixel(x, y))));
    return largest;
}

} // namespace

// The shadow worked out pixel by pixel (and kept) darkens the same pixels as much as its copies
// drawn as paths do, wherever it lies within a pixel and at a whole or fractional scale; drawn
// again from what was kept, and elsewhere, it is the same.
TEST(ShadowTest, KeptShadowMatchesTheCopiesDrawnAsPaths)
{
    struct Case {
        QRectF shape;
        qreal radius, blur, offset, scale;
    };
    const Case cases[] = {
        {QRectF(20.5, 20.5, 120, 80), 18, 16, 8, 1},  // a banner
        {QRectF(20.5, 20.5, 140, 30), -1, 12, 6, 1},  // a toast's capsule
        {QRectF(40, 30, 200, 220), 30, 30, 16, 1},    // the organizing card
        {QRectF(20.5, 20.5, 120, 80), 18, 16, 8, 2},  // on a display at twice the density
        {QRectF(20.25, 20.75, 90, 60), 4, 8, 3, 1.5}, // fractional everywhere
    };
    for (const Case& c : cases) {
        const QSize size((c.shape.right() + c.blur + c.offset + 20) * c.scale,
                         (c.shape.bottom() + c.blur + c.offset + 20) * c.scale);
        auto draw = [&](auto&& paint, QPointF shift = {}) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(c.scale, c.scale);
            painter.translate(shift);
            paint(painter, c.shape);
            return image;
        };
        const QImage drawn = draw([&](QPainter& painter, const QRectF& shape) {
            Look::paintShadowAsPaths(painter, shape, c.radius, 0.15, c.blur, c.offset);
        });
        const auto kept = [&](QPainter& painter, const QRectF& shape) {
            Look::paintShadow(painter, shape, c.radius, 0.15, c.blur, c.offset);
        };
        const QImage first = draw(kept);
        EXPECT_LE(largestAlphaDifference(first, drawn), 3) << c.shape.x() << " " << c.scale;
        EXPECT_EQ(draw(kept), first); // from what was kept
        // Moved by whole device pixels, it is the same image moved.
        const QImage moved = draw(kept, QPointF(4 / c.scale, 2 / c.scale));
        EXPECT_EQ(moved.copy(4, 2, size.width() - 4, size.height() - 2),
                  first.copy(0, 0, size.width() - 4, size.height() - 2));
    }
}
