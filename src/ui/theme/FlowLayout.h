#pragma once

#include <QLayout>
#include <QList>
#include <QSize>

// Places its items left to right at their ideal sizes and wraps them into rows; `spacing` goes
// between items of a row and between rows. The first item of a row never wraps.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 6);
    ~FlowLayout() override;

    // The rows' height for an available width; the rectangles of the items placed from `origin`.
    static int measure(const QList<QSize>& sizes, int width, int spacing);
    static QList<QRect> place(const QList<QSize>& sizes, const QRect& bounds, int spacing);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    QList<QSize> sizes() const;
    QList<QLayoutItem*> m_items;
};
