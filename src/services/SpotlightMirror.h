#pragma once

#include "platform/core/SearchIndex.h"
#include "platform/core/SpotlightIndex.h"

#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>

class Settings;

// Mirrors the library into the system's search index: one item per bookmark, all in one domain,
// replaced as a whole whenever the library's fingerprint changed. Main thread; the index's
// completions may come from any thread and are brought back to it.
class SpotlightMirror final : public SpotlightIndex {
public:
    static inline const QString domain = QStringLiteral("com.larkspire.tidewell.bookmarks");
    static inline const QString enabledKey = QStringLiteral("spotlight");
    static inline const QString fingerprintKey = QStringLiteral("spotlightFingerprint");

    SpotlightMirror(std::shared_ptr<SearchIndex> index, std::shared_ptr<Settings> settings);
    ~SpotlightMirror() override;

    // Returns before the index has finished deleting and indexing.
    void update(const QList<Bookmark>& bookmarks, const QList<BookmarkCategory>& categories) override;

    // The "spotlight" setting; true unless it holds false.
    static bool isEnabled(const Settings& settings);
    static SearchableItem item(const Bookmark& bookmark, const std::optional<QString>& category);
    // The bookmark a chosen search result stands for.
    static std::optional<QUuid> bookmarkID(const UserActivity& activity);
    // Over each bookmark's id, title, address and category name, seeded anew in every process.
    // Kept within 53 bits so that the settings file (JSON) holds it exactly.
    static qint64 fingerprint(const QList<Bookmark>& bookmarks, const QList<BookmarkCategory>& categories);

private:
    void indexed(quint64 generation, qint64 fingerprint, bool failed);

    std::shared_ptr<SearchIndex> m_index;
    std::shared_ptr<Settings> m_settings;
    // Refreshes may overlap (the settings switch does not wait for the delayed one); only the
    // newest may record what the index holds.
    quint64 m_generation = 0;
    QObject m_mainThread; // completions are handed back through it
};
