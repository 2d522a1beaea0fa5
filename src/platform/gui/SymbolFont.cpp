#include "platform/gui/SymbolFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace {

const QString fontFile = QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

QString& loadedFamily()
{
    static QString family;
    return family;
}

} // namespace

namespace SymbolFont {

bool load()
{
    static const bool loaded = [] {
        const int id = QFontDatabase::addApplicationFont(fontFile);
        if (id < 0)
            return false;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            return false;
        loadedFamily() = families.first();
        return true;
    }();
    return loaded;
}

QString family()
{
    load();
    return loadedFamily();
}

QFont font(qreal pixelSize)
{
    QFont result(family());
    result.setPixelSize(qMax(1, qRound(pixelSize)));
    result.setStyleStrategy(QFont::PreferAntialias);
    return result;
}

const QHash<QString, QString>& table()
{
    // Every symbol name the windows draw. Outline symbols map to the outlined Material icon where
    // the font has one, ".fill" names to the solid one.
    static const QHash<QString, QString> names{
        {QStringLiteral("square.grid.2x2"), QStringLiteral("grid_view")},
        {QStringLiteral("square.grid.2x2.fill"), QStringLiteral("grid_view")},
        {QStringLiteral("list.bullet"), QStringLiteral("format_list_bulleted")},
        {QStringLiteral("star"), QStringLiteral("star_border")},
        {QStringLiteral("star.fill"), QStringLiteral("star")},
        {QStringLiteral("clock"), QStringLiteral("schedule")},
        {QStringLiteral("clock.fill"), QStringLiteral("watch_later")},
        {QStringLiteral("tray"), QStringLiteral("inbox")},
        {QStringLiteral("tray.fill"), QStringLiteral("inbox")},
        {QStringLiteral("tag"), QStringLiteral("local_offer")},
        {QStringLiteral("tag.fill"), QStringLiteral("local_offer")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("warning_amber")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("warning")},
        {QStringLiteral("folder"), QStringLiteral("folder_open")},
        {QStringLiteral("folder.fill"), QStringLiteral("folder")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("search")},
        {QStringLiteral("sparkles"), QStringLiteral("auto_awesome")},
        {QStringLiteral("sparkle"), QStringLiteral("auto_awesome")},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("swap_vert")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("file_download")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("ios_share")},
        {QStringLiteral("globe"), QStringLiteral("language")},
        {QStringLiteral("globe.americas"), QStringLiteral("public")},
        {QStringLiteral("doc"), QStringLiteral("description")},
        {QStringLiteral("doc.text"), QStringLiteral("article")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("content_copy")},
        {QStringLiteral("arrow.up.right.square"), QStringLiteral("open_in_new")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("check_circle_outline")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("check_circle")},
        {QStringLiteral("trash"), QStringLiteral("delete_outline")},
        {QStringLiteral("trash.fill"), QStringLiteral("delete")},
        {QStringLiteral("link"), QStringLiteral("link")},
        {QStringLiteral("xmark"), QStringLiteral("close")},
        {QStringLiteral("safari"), QStringLiteral("explore")},
        {QStringLiteral("flame"), QStringLiteral("local_fire_department")},
        {QStringLiteral("shield.lefthalf.filled"), QStringLiteral("shield")},
        {QStringLiteral("circle.hexagongrid"), QStringLiteral("hub")},
        {QStringLiteral("rainbow"), QStringLiteral("looks")},
        {QStringLiteral("v.circle"), QStringLiteral("adjust")},
        {QStringLiteral("o.circle"), QStringLiteral("radio_button_unchecked")},
        {QStringLiteral("water.waves"), QStringLiteral("waves")},
    };
    return names;
}

bool has(const QString& symbol)
{
    return table().contains(symbol);
}

std::optional<QString> materialName(const QString& symbol)
{
    const auto found = table().constFind(symbol);
    if (found == table().cend())
        return std::nullopt;
    return *found;
}

QString filled(const QString& symbol)
{
    if (symbol.endsWith(QStringLiteral(".fill")))
        return symbol;
    const QString candidate = symbol + QStringLiteral(".fill");
    return has(candidate) ? candidate : symbol;
}

void draw(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color, qreal pixelSize)
{
    const auto name = materialName(symbol);
    if (!name || !load())
        return;
    painter.save();
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, *name);
    painter.restore();
}

QIcon icon(const QString& symbol, const QColor& color, int side)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(0, 0, side, side), symbol, color, side);
    painter.end();
    return QIcon(pixmap);
}

} // namespace SymbolFont
