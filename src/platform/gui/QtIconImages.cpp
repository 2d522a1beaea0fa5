/*
 * Turns the bytes of an icon into a square PNG with the picture centred and its proportions kept.
 * prepare() runs prepareNow() on the object's own pool, where the picture is decoded, scaled onto
 * a transparent canvas and encoded; isImage() only tries to decode, on the calling thread. Both
 * read through readerOver(), so they share one allocation limit and one way of finding the format.
 * Data that can't be decoded gives nullopt or false.
 */
#include "platform/gui/QtIconImages.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtConcurrent>

namespace {

// The reader only borrows the buffer, so the buffer must outlive it; callers declare the buffer
// first.
QImageReader* readerOver(QBuffer& buffer, QImageReader& reader)
{
    reader.setDevice(&buffer);
    reader.setAllocationLimit(QtIconImages::allocationLimitMegabytes);
    reader.setDecideFormatFromContent(true);
    return &reader;
}

// The largest frame; an icon file holds several sizes of one picture. Vector images are drawn at
// the size they would fill in the square, so that they stay sharp.
QImage decode(const QByteArray& data, int side, QSize* sourceSize)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader;
    readerOver(buffer, reader);
    const QByteArray format = reader.format();
    if (format.isEmpty())
        return {};
    if (format == "svg" || format == "svgz") {
        const QSize natural = reader.size();
        // A drawing without a size has no proportions to scale by.
        if (natural.isEmpty())
            return {};
        *sourceSize = natural;
        // With side 64, a 100x50 drawing is rendered at 64x32, while sourceSize stays 100x50.
        reader.setScaledSize(natural.scaled(side, side, Qt::KeepAspectRatio));
        return reader.read();
    }
    QImage best;
    // The count can be zero or negative when the format can't tell; one read is still tried.
    const int frames = std::max(1, reader.imageCount());
    for (int i = 0; i < frames && i < 64; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        QImage frame = reader.read();
        // An unreadable frame ends the search, but the best one before it is still used.
        if (frame.isNull())
            break;
        // The areas are compared in 64 bits so that large sides can't overflow; on a tie the
        // earlier frame stays.
        if (best.isNull() || qint64(frame.width()) * frame.height() > qint64(best.width()) * best.height())
            best = std::move(frame);
    }
    *sourceSize = best.size();
    return best;
}

} // namespace

QtIconImages::QtIconImages()
{
    m_pool.setMaxThreadCount(2);
}

QtIconImages::~QtIconImages()
{
    m_pool.waitForDone();
}

std::optional<PreparedIcon> QtIconImages::prepareNow(const QByteArray& data, int side)
{
    QSize sourceSize;
    const QImage image = decode(data, side, &sourceSize);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0 || sourceSize.isEmpty())
        return std::nullopt;

    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The painter ends with this block, so drawing is finished before the canvas is saved.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The smaller ratio makes both sides fit: 200x100 with side 64 gives 0.32, so 64x32 drawn
        // 16 from the top. A smaller picture is enlarged.
        const double scale = std::min(double(side) / image.width(), double(side) / image.height());
        const QSizeF drawn(image.width() * scale, image.height() * scale);
        const QRectF target(QPointF((side - drawn.width()) / 2, (side - drawn.height()) / 2), drawn);
        painter.drawImage(target, image);
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!canvas.save(&out, "PNG"))
        return std::nullopt;
    // The size reported is the source's own, not that of the square canvas.
    return PreparedIcon{sourceSize.width(), sourceSize.height(), png};
}

QCoro::Task<std::optional<PreparedIcon>> QtIconImages::prepare(QByteArray data, int side)
{
    QFuture<std::optional<PreparedIcon>> work =
        QtConcurrent::run(&m_pool, &QtIconImages::prepareNow, data, side);
    co_return co_await work;
}

bool QtIconImages::isImage(const QByteArray& data) const
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader;
    readerOver(buffer, reader);
    const QImage image = reader.read();
    return !image.isNull() && image.width() > 0 && image.height() > 0;
}
