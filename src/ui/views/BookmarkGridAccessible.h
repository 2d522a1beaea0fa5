#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

class BookmarkGridView;

// The card grid to assistive technology: a list whose children are the section header and one
// button per card, made only when asked for (a library of 100,000 cards builds none until a screen
// reader walks them) and dropped whenever the grid takes a new list.
class BookmarkGridAccessible : public QAccessibleWidget {
public:
    explicit BookmarkGridAccessible(BookmarkGridView* view);
    ~BookmarkGridAccessible() override;

    static QAccessibleInterface* create(QObject* object);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // The child index of a card: the header comes first.
    static int childIndex(int row) { return row + 1; }

private:
    BookmarkGridView* view() const;
    QAccessibleInterface* card(int row) const;
    void forgetCards();

    mutable QHash<int, QAccessible::Id> m_cards;
    QMetaObject::Connection m_reset;
};
