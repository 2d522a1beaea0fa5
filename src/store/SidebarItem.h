#pragma once

#include "models/BrowserKind.h"

#include <QString>
#include <QUuid>

#include <optional>

// What the sidebar selects and counts.
class SidebarItem {
public:
    // In their order of declaration; the position feeds the hash.
    enum class Kind { all, favorites, recent, unsorted, broken, category, source, tag };

    static SidebarItem all() { return SidebarItem(Kind::all); }
    static SidebarItem favorites() { return SidebarItem(Kind::favorites); }
    static SidebarItem recent() { return SidebarItem(Kind::recent); }
    static SidebarItem unsorted() { return SidebarItem(Kind::unsorted); }
    static SidebarItem broken() { return SidebarItem(Kind::broken); }
    static SidebarItem category(const QUuid& id);
    static SidebarItem source(BrowserKind kind);
    static SidebarItem tag(const QString& text);

    Kind kind() const { return m_kind; }
    // The payloads; each is meaningful only for its own kind.
    QUuid categoryID() const { return m_category; }
    std::optional<BrowserKind> sourceKind() const { return m_source; }
    const QString& tagText() const { return m_tag; }

    // Same case and equal payloads; tag texts compare exactly (letter case counts).
    friend bool operator==(const SidebarItem&, const SidebarItem&) = default;

private:
    explicit SidebarItem(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QUuid m_category;
    std::optional<BrowserKind> m_source;
    QString m_tag;
};

size_t qHash(const SidebarItem& item, size_t seed = 0);
