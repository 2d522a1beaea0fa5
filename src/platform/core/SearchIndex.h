#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// One entry of the system's search index.
struct SearchableItem {
    QString uniqueIdentifier;
    QString domainIdentifier;
    QString contentType;
    QString title;
    QString contentDescription;
    QString url;
    QStringList keywords;
    std::optional<QDateTime> addedDate;

    friend bool operator==(const SearchableItem&, const SearchableItem&) = default;
};

// How the system hands a chosen search result back to the application.
struct UserActivity {
    QString activityType;
    QVariantMap userInfo;
};

// The system-wide search index (Spotlight on a Mac). Linux desktops offer no index that
// applications feed, so the platform's index reports itself unavailable.
class SearchIndex {
public:
    using Done = std::function<void(std::optional<QString> error)>; // may be called on any thread

    static inline const QString urlContentType = QStringLiteral("public.url");
    static inline const QString searchableItemActionType = QStringLiteral("com.apple.corespotlightitem");
    static inline const QString searchableItemIdentifierKey =
        QStringLiteral("kCSSearchableItemActivityIdentifier");

    virtual ~SearchIndex() = default;
    virtual bool isIndexingAvailable() const = 0;
    virtual void deleteAllItems(const QStringList& domains, Done done) = 0;
    virtual void indexItems(const QList<SearchableItem>& items, Done done) = 0;

    static std::shared_ptr<SearchIndex> platform();
};
