#pragma once

#include <QString>

#include <memory>
#include <optional>

// A working folder only its owner may enter (mode 0700), for copies of private data such as a
// browser's history database. It is removed with everything in it when the object goes away.
// While it exists it holds a lock, so that a later run can tell the leftovers of a crashed run
// (which hold no lock) from a folder in use by a concurrent reader.
class PrivateFolder {
public:
    // A new folder "<prefix><UUID>" inside `base`; null when it cannot be created.
    static std::unique_ptr<PrivateFolder> create(const QString& base, const QString& prefix);

    // The user's runtime folder ($XDG_RUNTIME_DIR) when it is private (below), else the temporary
    // folder.
    static QString defaultBase();
    // $XDG_RUNTIME_DIR when it is set to a private folder; the freedesktop.org rules make it one,
    // and say to ignore it otherwise.
    static std::optional<QString> runtimeFolder();

    // Whether `path` is a folder only this user may enter: their own, mode 0700, not a symbolic
    // link. When it is not, `problem` (when given) says why, in a sentence.
    static bool isPrivate(const QString& path, QString* problem = nullptr);
    // Makes `path` a private folder when nothing has that name yet (its parent must exist), and
    // answers whether it is one afterwards, as isPrivate() does. A folder found there is never
    // changed: if another user made it, what is in it may already be theirs.
    static bool makePrivate(const QString& path, QString* problem = nullptr);

    // Removes folders named "<prefix>…" in `base` that belong to this user, hold no lock and were
    // last changed more than a minute ago: what runs that ended without cleaning up left behind.
    static void removeLeftovers(const QString& base, const QString& prefix);

    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const QString& path() const { return m_path; }
    QString file(const QString& name) const { return m_path + u'/' + name; }

    // Copies a file into the folder under `name`, readable by its owner only (mode 0600).
    bool copyIn(const QString& source, const QString& name) const;

private:
    PrivateFolder(QString path, int lock) : m_path(std::move(path)), m_lock(lock) {}

    QString m_path;
    int m_lock;
};
