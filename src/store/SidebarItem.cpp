/*
 * Builds the sidebar items that carry a value, each factory setting the field that belongs to its
 * kind, and hashes an item by its kind and then that value.
 */
#include "store/SidebarItem.h"

SidebarItem SidebarItem::category(const QUuid& id)
{
    SidebarItem item(Kind::category);
    item.m_category = id;
    return item;
}

SidebarItem SidebarItem::source(BrowserKind kind)
{
    SidebarItem item(Kind::source);
    item.m_source = kind;
    return item;
}

SidebarItem SidebarItem::tag(const QString& text)
{
    SidebarItem item(Kind::tag);
    item.m_tag = text;
    return item;
}

size_t qHash(const SidebarItem& item, size_t seed)
{
    // Kinds without a value are told apart by this step alone.
    seed = qHash(static_cast<int>(item.kind()), seed);
    switch (item.kind()) {
    case SidebarItem::Kind::category:
        return qHash(item.categoryID(), seed);
    case SidebarItem::Kind::source:
        return qHash(item.sourceKind()->rawValue(), seed);
    case SidebarItem::Kind::tag:
        return qHash(item.tagText(), seed);
    default:
        return seed;
    }
}
