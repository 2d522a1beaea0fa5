#pragma once

#include "models/Bookmark.h"

#include <QList>
#include <QUuid>

#include <iterator>

// Bookmarks picked from one version of the library, in an order of their own. It shares the
// library's list instead of copying every bookmark (a copy of 100,000 bookmarks costs more than
// ranking them), and like a QList it never changes once made.
class VisibleList {
public:
    VisibleList() = default;
    // Every bookmark of the list, in its order.
    explicit VisibleList(QList<Bookmark> bookmarks) : m_library(std::move(bookmarks)), m_all(true) {}
    // The bookmarks at these positions of `library`, in this order.
    VisibleList(QList<Bookmark> library, QList<qsizetype> positions)
        : m_library(std::move(library)), m_positions(std::move(positions))
    {
    }

    qsizetype size() const { return m_all ? m_library.size() : m_positions.size(); }
    bool isEmpty() const { return size() == 0; }
    const Bookmark& at(qsizetype i) const
    {
        return m_all ? m_library.at(i) : m_library.at(m_positions.at(i));
    }
    const Bookmark& operator[](qsizetype i) const { return at(i); }
    const Bookmark& first() const { return at(0); }
    const Bookmark& last() const { return at(size() - 1); }
    // Where the bookmark at `i` stands in the library it was picked from.
    qsizetype libraryPosition(qsizetype i) const { return m_all ? i : m_positions.at(i); }
    const QList<Bookmark>& library() const { return m_library; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Bookmark;
        using difference_type = qsizetype;
        using pointer = const Bookmark*;
        using reference = const Bookmark&;
        const_iterator() = default;
        const_iterator(const VisibleList* list, qsizetype i) : m_list(list), m_i(i) {}
        reference operator*() const { return m_list->at(m_i); }
        pointer operator->() const { return &m_list->at(m_i); }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_i;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_i == b.m_i; }

    private:
        const VisibleList* m_list = nullptr;
        qsizetype m_i = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    QList<Bookmark> toList() const;
    QList<QUuid> ids() const;

    // The same bookmarks in the same order.
    friend bool operator==(const VisibleList& a, const VisibleList& b);
    // Picked from the very same list (shared, not merely equal) at the same positions: equal
    // without comparing a bookmark.
    bool isSamePick(const VisibleList& other) const
    {
        return m_library.isSharedWith(other.m_library) && m_all == other.m_all &&
               m_positions == other.m_positions;
    }

private:
    QList<Bookmark> m_library;
    QList<qsizetype> m_positions;
    bool m_all = false;
};
