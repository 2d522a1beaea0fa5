#pragma once

#include "models/BrowserKind.h"
#include "models/LinkCheck.h"
#include "models/URL.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>

#include <optional>

// One library entry.
struct Bookmark {
    QUuid id = QUuid::createUuid();
    QString title;
    URL url;
    BrowserKindSet sources;
    QStringList originalPath; // folder names in the source, outermost first
    std::optional<QDateTime> dateAdded;
    std::optional<QUuid> categoryID; // none: unsorted
    bool isManuallyPlaced = false;   // organize runs leave it where it is
    bool isFavorite = false;
    std::optional<QDateTime> lastOpened;
    qint64 openCount = 0;
    std::optional<LinkCheck> linkCheck;
    std::optional<QStringList> tags; // none: never tagged

    // The lower-cased host without a leading "www.", or the whole address when it has no host: the
    // form that groups, colours and keys a site.
    QString host() const;
    // host() as the windows show it (readableHost()).
    QString readableHost() const;
    // The trimmed title, or the host as read (readableHost()) when the title is blank.
    QString displayTitle() const;

    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

size_t qHash(const Bookmark& bookmark, size_t seed = 0);

// Bookmark::host() of an address.
QString hostForDisplay(const URL& url);
// A host as Bookmark::host() gives it, as a person reads it: escapes decoded and international
// labels in Unicode where Qt's rules for showing host names allow it (QUrl::fromAce: the top-level
// domains of QUrl::idnWhitelist()), else in their ASCII form ("xn--…"). A label that mixes Latin,
// Greek or Cyrillic letters, the look-alikes of a spoofed name, stays in the ASCII form too. Any
// other text is given back as it is.
QString readableHost(const QString& host);
