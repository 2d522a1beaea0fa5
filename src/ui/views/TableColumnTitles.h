#pragma once

#include <QHeaderView>

#include <functional>

// The table's column titles as a Tab stop of their own, so the sort is reached without a pointer:
// Left and Right move between the titles that sort, Space or Return sorts by the focused one as a
// click does, and the focused title shows the focus ring while the titles have focus. A screen
// reader hears the focused title with its sort ("Site, sorted ascending"), again whenever it changes.
class TableColumnTitles : public QHeaderView {
    Q_OBJECT
public:
    // `sorts(section)`: whether a click on that section sorts.
    TableColumnTitles(std::function<bool(int)> sorts, QWidget* parent = nullptr);

    // The logical section the keys act on.
    int focusedSection() const { return m_focused; }
    // What a screen reader hears of a section: its title, and its sort when the rows follow it.
    QString heardTitle(int section) const;
    void setModel(QAbstractItemModel* model) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void setFocusedSection(int section);
    void updateHeard();

    std::function<bool(int)> m_sorts;
    int m_focused = 0;
};
