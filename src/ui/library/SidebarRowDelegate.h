#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

class Workspace;

// Draws the sidebar's rows: a filled symbol tinted with a gradient of the row colour in a 20-point
// frame, the one-line title and the count; headers as small secondary titles, Tags with its
// disclosure mark.
class SidebarRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SidebarRowDelegate(const Workspace* workspace, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the "New Category" button of the Categories header sits within the header's row.
    static QRect plusRect(const QRect& row);
    // The selected row's fill (the accent, faint) and the colour of a row's count, which reads on
    // the row, selected or not.
    static QColor selectionColor(const QPalette& palette);
    static QColor countColor(const QPalette& palette, bool selected);

private:
    QPixmap browserIcon(const QString& id, const QPalette& palette) const;
    const Workspace* m_workspace;
    mutable QHash<QString, QPixmap> m_browserIcons;
};
