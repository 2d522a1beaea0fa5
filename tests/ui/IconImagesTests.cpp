/*
 * Checks how the bytes of a picture become a square PNG, which input is refused, and how the
 * decoder is reached off the main thread and through the platform. The pictures are built in
 * memory by the helpers, and results are decoded again to compare single pixels. The last test
 * expects no decoder to be installed yet, so no test running earlier in the same process may
 * install one.
 */
#include "platform/gui/QtIconImages.h"
#include "support/AsyncTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// An icon file holding PNG frames (as icon files written since Windows Vista do).
QByteArray iconFile(const QList<QImage>& frames)
{
    QByteArray header(6, '\0');
    qToLittleEndian<quint16>(1, header.data() + 2);
    qToLittleEndian<quint16>(quint16(frames.size()), header.data() + 4);
    QByteArray directory, payload;
    // The pictures follow the header and all directory entries: with three frames the first starts
    // at 6 + 16 * 3 = 54, and each later one where the previous ends.
    qsizetype offset = 6 + 16 * frames.size();
    for (const QImage& frame : frames) {
        const QByteArray png = encoded(frame, "PNG");
        QByteArray entry(16, '\0');
        // The size has one byte, which cannot hold 256; zero stands for it.
        entry[0] = char(frame.width() >= 256 ? 0 : frame.width());
        entry[1] = char(frame.height() >= 256 ? 0 : frame.height());
        qToLittleEndian<quint16>(1, entry.data() + 4);
        qToLittleEndian<quint16>(32, entry.data() + 6);
        qToLittleEndian<quint32>(quint32(png.size()), entry.data() + 8);
        qToLittleEndian<quint32>(quint32(offset), entry.data() + 12);
        directory += entry;
        payload += png;
        offset += png.size();
    }
    return header + directory + payload;
}

quint32 crc32(const char* data, qsizetype size)
{
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        // Subtracting the lowest bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when that bit is set.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QImage decodedPng(const PreparedIcon& icon)
{
    return QImage::fromData(icon.png, "PNG");
}

} // namespace

TEST(IconImages, RedrawsAnImageCentredInTheSquare)
{
    const std::optional<PreparedIcon> icon =
        QtIconImages::prepareNow(encoded(filled(64, 32, Qt::red), "PNG"), 128);
    ASSERT_TRUE(icon.has_value());
    // Width and height report the source's size, not that of the 128-pixel square.
    EXPECT_EQ(icon->width, 64);
    EXPECT_EQ(icon->height, 32);
    const QImage picture = decodedPng(*icon);
    ASSERT_EQ(picture.size(), QSize(128, 128));
    EXPECT_EQ(picture.pixelColor(64, 64), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(64, 5).alpha(), 0); // above the picture: transparent
}

TEST(IconImages, TakesTheLargestFrameOfAnIconFileAndDrawsVectors)
{
    // The largest frame stands in the middle, so taking simply the first or the last would fail.
    const QByteArray ico =
        iconFile({filled(16, 16, Qt::blue), filled(48, 48, Qt::green), filled(32, 32, Qt::red)});
    const std::optional<PreparedIcon> icon = QtIconImages::prepareNow(ico, 128);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->width, 48);
    EXPECT_EQ(decodedPng(*icon).pixelColor(64, 64), QColor(Qt::green));

    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">)"
                           R"(<rect width="20" height="20" fill="#0000ff"/></svg>)";
    const std::optional<PreparedIcon> vector = QtIconImages::prepareNow(svg, 128);
    ASSERT_TRUE(vector.has_value());
    EXPECT_EQ(vector->width, 20);
    EXPECT_EQ(decodedPng(*vector).pixelColor(64, 64), QColor(Qt::blue));
}

TEST(IconImages, RefusesWhatIsNoImageOrTooLargeToDecode)
{
    EXPECT_FALSE(QtIconImages::prepareNow("<html>not an icon</html>", 128).has_value());
    EXPECT_FALSE(QtIconImages::prepareNow(QByteArray(), 128).has_value());
    QByteArray truncated = encoded(filled(40, 40, Qt::red), "PNG");
    // Thirty bytes keep the signature and the header's fields, which end at byte 29, but only one
    // byte of the header's checksum and no pixels.
    truncated.truncate(30);
    EXPECT_FALSE(QtIconImages::prepareNow(truncated, 128).has_value());

    // A header that claims 30000 × 30000 pixels (3.6 GB) is refused before anything is allocated.
    QByteArray huge = encoded(filled(1, 1, Qt::red), "PNG");
    // Both sizes must be written before the checksum is taken over the 17 bytes of chunk type and
    // fields. With a stale checksum the picture could be refused for that and not for its size.
    qToBigEndian<quint32>(30000, huge.data() + 16);
    qToBigEndian<quint32>(30000, huge.data() + 20);
    qToBigEndian<quint32>(crc32(huge.constData() + 12, 17), huge.data() + 29); // a well-formed header
    EXPECT_FALSE(QtIconImages::prepareNow(huge, 128).has_value());
}

TEST(IconImages, PreparesOffTheMainThreadAndRecognisesCachedPictures)
{
    QtIconImages images;
    const std::optional<std::optional<PreparedIcon>> icon =
        await(images.prepare(encoded(filled(32, 32, Qt::red), "PNG"), 128));
    // The result is an optional within an optional, so both have to hold a value before the double
    // dereference below.
    ASSERT_TRUE(icon.has_value() && icon->has_value());
    EXPECT_TRUE(images.isImage((*icon)->png));
    EXPECT_FALSE(images.isImage("PNG but not really"));
}

#include "platform/gui/PlatformServices.h"

TEST(IconImages, StartUpInstallsTheQtDecoderForTheIconLoader)
{
    EXPECT_FALSE(
        IconImages::platform()->isImage(encoded(filled(8, 8, Qt::red), "PNG"))); // none before start-up
    PlatformServices::installIconImages();
    EXPECT_TRUE(IconImages::platform()->isImage(encoded(filled(8, 8, Qt::red), "PNG")));
}
