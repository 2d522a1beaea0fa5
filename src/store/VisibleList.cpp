/*
 * Turns a pick into plain lists and compares two picks bookmark by bookmark, whichever library
 * lists they came from.
 */
#include "store/VisibleList.h"

QList<Bookmark> VisibleList::toList() const
{
    // With m_all set, m_positions is empty, so the loop below would return nothing.
    if (m_all)
        return m_library;
    QList<Bookmark> list;
    list.reserve(m_positions.size());
    for (const qsizetype position : m_positions)
        list.append(m_library.at(position));
    return list;
}

QList<QUuid> VisibleList::ids() const
{
    QList<QUuid> ids;
    ids.reserve(size());
    for (const Bookmark& bookmark : *this)
        ids.append(bookmark.id);
    return ids;
}

bool operator==(const VisibleList& a, const VisibleList& b)
{
    // Equal sizes keep b.at(i) in range below.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a.at(i) == b.at(i)))
            return false;
    return true;
}
