/*
 * Checks that text of great length is cut, elided, wrapped and drawn to a bounded result. Where
 * the font plays no part, the expected strings are written out. Where it does, the result is
 * compared with Qt's own elision of the whole text, with measured widths, or with a second drawing
 * made line by line.
 */
#include "ui/theme/BoundedText.h"

#include "ui/theme/Look.h"

#include "ShapingProbe.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(BoundedTextTest, CutsBetweenCharactersAndMarksTheCut)
{
    const QString accent = QStringLiteral("e\u0301");         // e and a combining acute: one character
    // Three emoji of two units and two joiners of one make 8 units, so two families just fill the
    // 16 units that a limit of two characters allows.
    const QString family = QStringLiteral("👨\u200D👩\u200D👧"); // joined by zero-width joiners: one
    const QString piled = u'a' + QString(100, QChar(0x0301)); // one letter under a hundred marks
    // The letter is unit 0 and the pairs follow at 1-2, 3-4, 5-6 and 7-8. One character allows 8
    // units, which would end inside the fourth pair, so the cut falls back to 7.
    const QString stems =
        u'a' + QStringLiteral("\U0001D165").repeated(20); // marks written as surrogate pairs
    struct Case {
        const char* name;
        QString text;
        qsizetype characters;
        QString expected;
    };
    const Case cases[] = {
        {"a text within the limit stays whole", QStringLiteral("Tide"), 4, QStringLiteral("Tide")},
        {"an empty text stays empty", QString(), 3, QString()},
        {"a longer one is cut and marked", QStringLiteral("Tidewell"), 4, QStringLiteral("Tide…")},
        {"no room at all leaves the mark", QStringLiteral("Tide"), 0, QStringLiteral("…")},
        {"a letter and its accent are one character", accent.repeated(3), 2, accent.repeated(2) + u'…'},
        {"a pair of surrogates is one character", QStringLiteral("😀😀😀"), 2, QStringLiteral("😀😀…")},
        {"joined emoji are one character", family + family + u'x', 2, family + family + u'…'},
        {"CR LF is one character", QStringLiteral("a\r\nbc"), 2, QStringLiteral("a\r\n…")},
        {"marks piled onto one letter are cut after 8 units a character", piled, 2, piled.left(16) + u'…'},
        {"that cut never splits a pair of surrogates", stems, 1, stems.left(7) + u'…'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoundedText::cut(c.text, c.characters), c.expected) << c.name;

    // A text of fifty million characters gives its first few hundred.
    const QString huge(50'000'000, u'x');
    EXPECT_EQ(BoundedText::cut(huge), QString(BoundedText::lineCharacters, u'x') + u'…');
}

// The cut keeps every character a line could show, so eliding the cut text gives what eliding the
// whole text gives, even for a line of the narrowest letters.
TEST(BoundedTextTest, ElidesAsTheWholeTextWouldBeElided)
{
    const QStringList texts = {
        QStringLiteral("Coroutines (C++20) - cppreference.com: a rather long title that needs two lines"),
        QStringLiteral("i").repeated(3000),
        QStringLiteral("'").repeated(3000),
        QStringLiteral("l.").repeated(1500),
        QStringLiteral("https://www.example.com/a/very/long/path?with=query&and=more").repeated(40),
        QStringLiteral("Short"),
    };
    for (const qreal size : {Look::caption, Look::body, Look::largeTitle}) {
        const QFont font = Look::font(size);
        const QFontMetricsF metrics(font);
        const QFontMetrics whole(font);
        for (const QString& text : texts) {
            // Widths 0 and 1 have no room even for the mark. The widest line holds the most narrow
            // letters, so it is the first to differ if lineCharacters is set too low.
            for (const int width : {0, 1, 40, 220, 800, 2400}) {
                SCOPED_TRACE(QStringLiteral("%1 px, %2 px wide: %3")
                                 .arg(size)
                                 .arg(width)
                                 .arg(text.left(20))
                                 .toStdString());
                EXPECT_EQ(BoundedText::elided(text, metrics, width),
                          metrics.elidedText(text, Qt::ElideRight, width));
                // The integer metrics are held to their own elision, since they need not cut at
                // the same letter as the fractional ones.
                EXPECT_EQ(BoundedText::elided(text, whole, width),
                          whole.elidedText(text, Qt::ElideRight, width));
            }
        }
    }
}

TEST(BoundedTextTest, WrapsInAtMostTheLinesGivenTheLastElided)
{
    const QFont font = Look::font(14);
    const QFontMetricsF metrics(font);
    const qreal width = 180;
    EXPECT_EQ(BoundedText::wrapped(QStringLiteral("Hacker News"), font, width, 2),
              QStringList{QStringLiteral("Hacker News")});
    EXPECT_TRUE(BoundedText::wrapped(QString(), font, width, 2).isEmpty());
    EXPECT_TRUE(BoundedText::wrapped(QStringLiteral("Hacker News"), font, width, 0).isEmpty());

    const QString words = QStringLiteral("Tide tables and the moon ").repeated(40'000); // a mebibyte of words
    // Has to exist before the call it measures. The text is 25 * 40,000 = 1,000,000 units long, so
    // a count under 10,000 means that less than one percent of it was shaped.
    const ShapingProbe probe;
    const QStringList lines = BoundedText::wrapped(words, font, width, 2);
    if (ShapingProbe::works()) {
        EXPECT_LT(probe.units(), 10'000);
    }
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(words.startsWith(lines[0] + u' ')) << lines[0].toStdString(); // broken between words
    EXPECT_LE(metrics.horizontalAdvance(lines[0]), width);
    EXPECT_TRUE(lines[1].endsWith(u'…')) << lines[1].toStdString();
    EXPECT_LE(metrics.horizontalAdvance(lines[1]), width);

    // A word longer than a line breaks anywhere.
    const QStringList word = BoundedText::wrapped(QString(1 << 20, u'w'), font, width, 3);
    ASSERT_EQ(word.size(), 3);
    EXPECT_EQ(word[0], QString(word[0].size(), u'w'));
    // Letters of one width fill every full line equally, so the second line repeats the first.
    EXPECT_EQ(word[1], word[0]);
    EXPECT_TRUE(word[2].endsWith(u'…'));
}

TEST(BoundedTextTest, WrappedLinesAreDrawnWhereTheyWereLaidOut)
{
    // The wrapped lines, drawn one under the other, and the same text drawn laid out once: ink in the
    // same rows and columns, within the lines' width, on each line's baseline.
    const QFont font = Look::font(14);
    const QFontMetricsF metrics(font);
    const qreal width = 180;
    // Gives the bounding rectangle of the pixels that are not fully transparent. It grows from a
    // null QRect, which a union ignores, so an image without ink gives an empty one.
    auto inkRows = [](const QImage& image) {
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    };
    for (const QString& text : {QStringLiteral("Tide tables and the moon ").repeated(40'000),
                                QStringLiteral("Hacker News"), QString(1 << 16, u'w')}) {
        QImage drawn(240, 120, QImage::Format_ARGB32_Premultiplied), separately = drawn;
        // A new QImage has undefined pixels, which would count as ink.
        drawn.fill(Qt::transparent);
        separately.fill(Qt::transparent);
        {
            // The block ends the painter before the pixels are read.
            QPainter painter(&drawn);
            BoundedText::drawWrapped(painter, text, font, QPointF(10, 20), width, 2);
        }
        {
            QPainter painter(&separately);
            painter.setFont(font);
            // drawWrapped takes the top of the text but drawText takes a baseline, so the first
            // line sits one ascent below 20.
            qreal baseline = 20 + metrics.ascent();
            for (const QString& line : BoundedText::wrapped(text, font, width, 2)) {
                painter.drawText(QPointF(10, baseline), line);
                baseline += metrics.lineSpacing();
            }
        }
        const QRect ink = inkRows(drawn);
        // Two blank images would compare equal.
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_EQ(ink, inkRows(separately)) << text.left(20).toStdString();
        // The last inked column may be 190 at most. The image is 240 wide, so ink just past the
        // line would still be caught.
        EXPECT_LE(ink.right(), 10 + width);
    }
}

TEST(BoundedTextTest, MenuTextsAreCutAndShowTheirAmpersands)
{
    EXPECT_EQ(BoundedText::menuText(QStringLiteral("News & Reading")), QStringLiteral("News && Reading"));
    // The cut comes before the doubling: lineCharacters ampersands are kept and become twice as
    // many units. The other order would show only half of them.
    EXPECT_EQ(BoundedText::menuText(QString(1 << 20, u'&')),
              QString(2 * BoundedText::lineCharacters, u'&') + u'…');
}
