/*
 * Draws the rounded icon tile of a host and the icon of a browser. A view asks one shared memo for
 * a host's image and shows a monogram or globe until the memo's signal says the image is there.
 * Fetches run as coroutines, and a set of pending hosts keeps two of them from running for the
 * same host. Finished tiles are kept in a cache of their own, so repeated paints mostly copy an
 * image. The browser icon uses neither: it takes a desktop theme icon, or else a symbol.
 */
#include "ui/theme/FaviconView.h"

#include "models/Bookmark.h"
#include "models/BrowserKind.h"
#include "platform/core/AfterPendingEvents.h"
#include "platform/core/Workspace.h"
#include "platform/gui/SymbolFont.h"
#include "services/FaviconLoader.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QCache>
#include <QFont>
#include <QHostAddress>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

// Allocated once and never deleted, so it outlives the views connected to it, even during exit.
IconMemo& IconMemo::shared()
{
    static IconMemo* memo = new IconMemo;
    return *memo;
}

std::optional<QImage> IconMemo::image(const QString& host) const
{
    const auto found = m_images.constFind(host);
    if (found == m_images.cend())
        return std::nullopt;
    return *found;
}

void IconMemo::insert(const QString& host, const QImage& image)
{
    // Stored before the signal goes out, because a listening view reads the image back from the
    // memo.
    m_images.insert(host, image);
    emit loaded(host);
}

// Emits nothing, so views keep the image they hold. A load under way still adds its image
// afterwards.
void IconMemo::clear()
{
    m_images.clear();
}

void IconMemo::setFetch(Fetch fetch)
{
    m_fetch = std::move(fetch);
}

void IconMemo::request(const QString& host)
{
    if (m_images.contains(host) || m_pending.contains(host))
        return;
    // Marked before the start: a fetch that finishes at once removes the mark inside start(), and
    // marking afterwards would block the host for good.
    m_pending.insert(host);
    start(host);
}

// For calls made while painting: hosts asked for in one go share a single queued start, and no
// fetch begins inside the paint.
void IconMemo::requestAfterDrawing(const QString& host)
{
    if (m_images.contains(host) || m_pending.contains(host))
        return;
    m_pending.insert(host);
    m_waiting.append(host);
    if (m_waiting.size() > 1)
        return; // the start is queued already
    AfterPendingEvents::run(this, [this] {
        // The list is emptied before the loop, so a host added by a start meets an empty list and
        // queues a run of its own.
        for (const QString& waiting : std::exchange(m_waiting, {}))
            start(waiting);
    });
}

void IconMemo::start(const QString& host)
{
    Fetch fetch = m_fetch;
    if (!fetch)
        fetch = [](QString key) { return FaviconLoader::shared()->icon(std::move(key)); };
    load(QPointer<IconMemo>(this), std::move(fetch), host);
}

// All parameters are taken by value so that they live in the coroutine across the wait. The fetch
// must outlive its task, as a lambda coroutine reads its captures from it, and the QPointer turns
// null if the memo goes first.
QCoro::Task<> IconMemo::load(QPointer<IconMemo> memo, Fetch fetch, QString host)
{
    auto task = fetch(host);
    const std::optional<QByteArray> png = co_await std::move(task);
    if (!memo)
        co_return;
    // Unmarked before the result is looked at, so that a host without a usable icon can be
    // requested again.
    memo->m_pending.remove(host);
    if (!png)
        co_return;
    const QImage image = QImage::fromData(*png, "PNG");
    if (!image.isNull())
        memo->insert(host, image);
}

namespace FaviconPainter {

// Gives nothing for an IP address, which draw() shows as a globe, and "?" when no label is left.
std::optional<QString> monogramLetter(const QString& host)
{
    if (QHostAddress(host).protocol() != QAbstractSocket::UnknownNetworkLayerProtocol)
        return std::nullopt;
    const QStringList labels = readableHost(host).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (labels.isEmpty())
        return QStringLiteral("?");
    // The label before the last: "docs", "example", "org" gives "example" and so "E"; a lone
    // "localhost" gives "L".
    const QString& label = labels.size() >= 2 ? labels.at(labels.size() - 2) : labels.first();
    // The first user-perceived character, not half of a surrogate pair.
    const qsizetype length = label.at(0).isHighSurrogate() && label.size() > 1 ? 2 : 1;
    return label.left(length).toUpper();
}

namespace {

// The monogram letter's font: the application font's family and style, bold, sized to the tile.
QFont letterFont(qreal size)
{
    return Look::roundedBold(0.48 * size);
}

void draw(QPainter& painter, const QRectF& rect, const QString& host, const std::optional<QImage>& image)
{
    const qreal size = rect.width();
    const QPainterPath shape = Look::roundedRect(rect, 0.27 * size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Shadow: black at 0.12, radius 0.08 × size, 0.04 × size down (a soft offset fill).
    painter.fillPath(shape.translated(0, 0.04 * size), QColor(0, 0, 0, 18));
    // Set after the shadow, which reaches below the shape and would be cut off by the clip.
    painter.setClipPath(shape);
    if (!image) {
        const QColor c = Palette::hostColor(host);
        QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
        gradient.setColorAt(0, c);
        gradient.setColorAt(1, Palette::mixedWithBlack(c, 0.25));
        painter.fillRect(rect, gradient);
        if (const std::optional<QString> letter = monogramLetter(host)) {
            painter.setFont(letterFont(size));
            painter.setPen(Qt::white);
            painter.drawText(rect, Qt::AlignCenter, *letter);
        } else {
            SymbolFont::draw(painter, rect, QStringLiteral("globe"), Qt::white, 0.6 * size);
        }
    } else if (image->width() >= 96) {
        // Fills the tile and lets the clip cut the excess: a 192×96 image on a 32 tile becomes
        // 64×32, losing 16 on each side.
        const QSizeF scaled = QSizeF(image->size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(rect.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled),
                          *image);
    } else {
        painter.fillRect(rect, QColor::fromRgbF(1, 1, 1, 0.92f));
        // Small images sit whole on a white plate: a 32 tile leaves them a box of 20.48.
        const QRectF inner = rect.adjusted(0.18 * size, 0.18 * size, -0.18 * size, -0.18 * size);
        const QSizeF scaled = QSizeF(image->size()).scaled(inner.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(inner.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled),
                          *image);
    }
    // With the clip still on, the outer half of the edge line would be lost.
    painter.setClipping(false);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.25f), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

// The tiles drawn lately, by what they are drawn from: a window shows many cards of a few hosts,
// and a tile's antialiased, clipped fills cost more than copying it.
struct TileKey {
    QString host;
    qint64 image = 0; // the image's cache key; 0 for the monogram
    int size = 0;
    int ratio = 1;
    std::optional<QFont> font; // the monogram letter's (it follows the application font); none for an image
    friend bool operator==(const TileKey&, const TileKey&) = default;
};

// The font is left out: keys differing only in it share a hash, and the comparison tells them
// apart.
size_t qHash(const TileKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.host, key.image, key.size, key.ratio);
}

// Room around the tile in a kept image: the hairline edge's outer half, and the shadow below.
constexpr int tileMargin = 1;

// For a 32 tile the shadow drops 1.28, rounded up to 2, plus 1 for the antialiased edge: 3.
int shadowRoom(int size)
{
    return int(std::ceil(0.04 * size)) + 1;
}

} // namespace

void paint(QPainter& painter, const QRectF& rect, const QString& host, const std::optional<QImage>& image)
{
    const std::optional<int> ratio = Look::wholePixelScale(painter, rect);
    if (!ratio || rect.width() != rect.height() || rect.width() > 256) {
        draw(painter, rect, host, image);
        return;
    }
    // A few kilobytes each at the sizes the windows use.
    static QCache<TileKey, QImage> kept(4 * 1024);
    const int size = int(rect.width());
    // An image tile leaves out host and font, so hosts with the same image share it and a font
    // change does not redraw it.
    const TileKey key{image ? QString() : host, image ? image->cacheKey() : 0, size, *ratio,
                      image ? std::nullopt : std::optional<QFont>(letterFont(size))};
    const int margin = tileMargin;
    // A 32 tile is kept as 34×36: a margin of 1 left, right and above, and 3 below.
    const QImage* tile = Look::keptImage(
        kept, key, QSize(size + 2 * margin, size + margin + shadowRoom(size)), *ratio,
        [&](QPainter& onTile) { draw(onTile, QRectF(margin, margin, size, size), host, image); });
    if (!tile) { // larger than the cache: drawn as it is
        draw(painter, rect, host, image);
        return;
    }
    // Moved back by the margin so the tile itself lands on the rectangle. The cache owns the
    // image, so the pointer is not held beyond this call.
    painter.drawImage(rect.topLeft() - QPointF(margin, margin), *tile);
}

} // namespace FaviconPainter

FaviconView::FaviconView(const QString& host, int size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    // Connected before setHost(), so a load that finishes during the request is not missed.
    connect(&IconMemo::shared(), &IconMemo::loaded, this, [this](const QString& loadedHost) {
        if (loadedHost != m_host) // a load for a host this view no longer shows
            return;
        m_image = IconMemo::shared().image(m_host);
        update();
    });
    setHost(host);
}

void FaviconView::setHost(const QString& host)
{
    // Set before the request, since the slot compares against it. A host without an image drops
    // the previous icon at once and shows its monogram.
    m_host = host;
    m_image = IconMemo::shared().image(host);
    if (!m_image)
        IconMemo::shared().request(host);
    update();
}

void FaviconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FaviconPainter::paint(painter, QRectF(0, 0, m_size, m_size), m_host, m_image);
}

BrowserIcon::BrowserIcon(BrowserKind kind, int size, const Workspace* workspace, QWidget* parent)
    : QWidget(parent), m_symbol(kind.symbol()), m_size(size)
{
    setFixedSize(size, size);
    const auto bundle = kind.bundleIdentifier();
    if (bundle && workspace) {
        // The file name without its last suffix: "org.example.Browser.desktop" looks up
        // "org.example.Browser".
        if (const auto application = workspace->applicationURL(*bundle)) {
            // A desktop entry's icon by the theme name of its file.
            const QIcon icon = QIcon::fromTheme(application->fileName().section(QLatin1Char('.'), 0, -2));
            if (!icon.isNull())
                m_icon = icon.pixmap(QSize(size, size) * devicePixelRatioF()).toImage();
        }
    }
}

void BrowserIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Null when there is no workspace, bundle, application or theme icon; the symbol then stands
    // in.
    if (!m_icon.isNull()) {
        painter.drawImage(QRectF(0, 0, m_size, m_size), m_icon);
        return;
    }
    SymbolFont::draw(painter, QRectF(0, 0, m_size, m_size), m_symbol, Look::secondaryText(palette()),
                     0.6 * m_size);
}
