#include "ui/library/SidebarRowDelegate.h"

#include "models/BrowserKind.h"
#include "platform/gui/SymbolFont.h"
#include "ui/library/SidebarModel.h"
#include "ui/library/SidebarPresenter.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/FaviconView.h"
#include "ui/theme/Focus.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QPainter>
#include <QPainterPath>

using Kind = SidebarModel::RowKind;

namespace {

QColor tintColor(const QModelIndex& index)
{
    switch (SidebarPresenter::Tint(index.data(SidebarModel::TintRole).toInt())) {
    case SidebarPresenter::Tint::accent:
        return Palette::accent();
    case SidebarPresenter::Tint::yellow:
        return Palette::yellow();
    case SidebarPresenter::Tint::teal:
        return Palette::teal();
    case SidebarPresenter::Tint::gray:
        return Palette::gray();
    case SidebarPresenter::Tint::red:
        return Palette::red();
    case SidebarPresenter::Tint::palette:
        return Palette::color(index.data(SidebarModel::ColorIndexRole).toLongLong());
    }
    return Palette::accent();
}

} // namespace

SidebarRowDelegate::SidebarRowDelegate(const Workspace* workspace, QObject* parent)
    : QStyledItemDelegate(parent), m_workspace(workspace)
{
}

QRect SidebarRowDelegate::plusRect(const QRect& row)
{
    return QRect(row.right() - 24, row.top() + (row.height() - 20) / 2, 20, 20);
}

QColor SidebarRowDelegate::selectionColor(const QPalette& palette)
{
    return Palette::withAlpha(Palette::accent(), Look::isDark(palette) ? 0.45 : 0.22);
}

QColor SidebarRowDelegate::countColor(const QPalette& palette, bool selected)
{
    // The faded text loses too much on the accent: on the selected row the count takes the title's
    // colour, as secondary text does on a selected row of the table.
    return selected ? palette.color(QPalette::Text) : Look::secondaryText(palette);
}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    return QSize(200, Kind(index.data(SidebarModel::KindRole).toInt()) == Kind::header ? 28 : 28);
}

QPixmap SidebarRowDelegate::browserIcon(const QString& id, const QPalette& palette) const
{
    // A browser without an icon of its own shows a symbol in the palette's colours: one picture per
    // appearance.
    const QString key = id + QLatin1Char(' ') + Look::secondaryText(palette).name(QColor::HexArgb);
    auto found = m_browserIcons.find(key);
    if (found != m_browserIcons.end())
        return *found;
    QPixmap pixmap;
    if (const auto kind = BrowserKind::fromRawValue(id)) {
        BrowserIcon icon(*kind, 16, m_workspace);
        icon.setPalette(palette);
        icon.resize(16, 16);
        icon.setAttribute(Qt::WA_TranslucentBackground);
        pixmap = icon.grab();
    }
    m_browserIcons.insert(key, pixmap);
    return pixmap;
}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const Kind kind = Kind(index.data(SidebarModel::KindRole).toInt());
    if (kind == Kind::linkCheck)
        return; // the link-check row is a widget of its own
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect.adjusted(6, 1, -6, -1);
    // The list's current row while the list has the keyboard focus: a ring, apart from the selection's
    // fill (the two fall on one row until the arrows move the focus on).
    const auto ringFocus = [&] {
        if (option.state & QStyle::State_HasFocus)
            Focus::drawRing(*painter, Look::roundedRect(QRectF(row).adjusted(1, 1, -1, -1), 5),
                            option.palette);
    };
    const QColor secondary = Look::secondaryText(option.palette);
    if (kind == Kind::header) {
        painter->setFont(Look::font(11, QFont::DemiBold));
        painter->setPen(secondary);
        painter->drawText(row.adjusted(4, 0, -28, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        // The Categories header's "+" is a button of its own, laid over the row by the sidebar.
        const QString key = index.data(SidebarModel::HeaderKeyRole).toString();
        if (key == QLatin1String("tags")) {
            // The disclosure mark of the collapsible section: down when open, right when closed.
            const QPointF c = QRectF(plusRect(row)).center();
            const bool open = option.state & QStyle::State_Open;
            QPolygonF mark =
                open ? QPolygonF{{c.x() - 4, c.y() - 2}, {c.x() + 4, c.y() - 2}, {c.x(), c.y() + 3}}
                     : QPolygonF{{c.x() - 2, c.y() - 4}, {c.x() - 2, c.y() + 4}, {c.x() + 3, c.y()}};
            painter->setPen(Qt::NoPen);
            painter->setBrush(secondary);
            painter->drawPolygon(mark);
        }
        ringFocus();
        painter->restore();
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(row), 6, 6);
        painter->fillPath(shape, selectionColor(option.palette));
    }
    QRect content = row.adjusted(8, 0, -8, 0);
    const QRect symbolFrame(content.left(), content.top(), 20, content.height());
    if (kind == Kind::browser) {
        const QPixmap icon = browserIcon(index.data(SidebarModel::HeaderKeyRole).toString(), option.palette);
        painter->drawPixmap(QRect(symbolFrame.center().x() - 8, symbolFrame.center().y() - 7, 16, 16), icon);
    } else {
        // The filled symbol painted through a gradient of the row colour.
        const QColor tint = tintColor(index);
        QImage glyph(symbolFrame.size() * 2, QImage::Format_ARGB32_Premultiplied);
        glyph.setDevicePixelRatio(2);
        glyph.fill(Qt::transparent);
        {
            QPainter g(&glyph);
            g.setRenderHint(QPainter::Antialiasing);
            const QRectF local(QPointF(0, 0), QSizeF(symbolFrame.size()));
            SymbolFont::draw(g, local, SymbolFont::filled(index.data(SidebarModel::SymbolRole).toString()),
                             Qt::black, 16);
            g.setCompositionMode(QPainter::CompositionMode_SourceIn);
            g.fillRect(local, Palette::gradient(tint, local));
        }
        painter->drawImage(symbolFrame.topLeft(), glyph);
    }
    content.setLeft(symbolFrame.right() + 9);
    const QString count = SidebarPresenter::countText(index.data(SidebarModel::CountRole).toLongLong());
    QFont countFont = Look::font(10);
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(count);
    painter->setFont(countFont);
    painter->setPen(countColor(option.palette, selected));
    painter->drawText(content, Qt::AlignRight | Qt::AlignVCenter, count);
    painter->setFont(Look::font(13));
    painter->setPen(option.palette.color(QPalette::Text));
    const QRect titleRect = content.adjusted(0, 0, -(countWidth + 4), 0);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      BoundedText::elided(index.data(Qt::DisplayRole).toString(), painter->fontMetrics(),
                                          titleRect.width()));
    ringFocus();
    painter->restore();
}
