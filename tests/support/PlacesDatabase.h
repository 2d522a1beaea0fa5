#pragma once

// A Firefox places database made for a test, with the tables Firefox's statement reads. Header-only:
// the import and store test programs both use it.

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <optional>

class PlacesDatabase {
public:
    // With `wal`, the database is in write-ahead-log mode and never checkpoints while this
    // connection is open, as a running Firefox keeps it: what is added stays in "-wal".
    explicit PlacesDatabase(const QString& path, bool wal = false)
    {
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &m_db), SQLITE_OK);
        if (wal)
            exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
        exec("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR);"
             "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,"
             " parent INTEGER, position INTEGER, title LONGVARCHAR, dateAdded INTEGER, lastModified INTEGER,"
             " guid TEXT UNIQUE);");
    }
    ~PlacesDatabase() { sqlite3_close(m_db); }
    PlacesDatabase(const PlacesDatabase&) = delete;
    PlacesDatabase& operator=(const PlacesDatabase&) = delete;

    void exec(const QString& sql)
    {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "") << sql.toStdString();
        sqlite3_free(error);
    }

    // Firefox's own root rows: the root, then its five top folders.
    void addRoots()
    {
        exec("INSERT INTO moz_bookmarks (id, type, parent, title, guid) VALUES"
             " (1, 2, 0, '', 'root________'), (2, 2, 1, 'menu', 'menu________'),"
             " (3, 2, 1, 'toolbar', 'toolbar_____'), (4, 2, 1, 'tags', 'tags________'),"
             " (5, 2, 1, 'unfiled', 'unfiled_____'), (6, 2, 1, 'mobile', 'mobile______');");
    }
    void place(qint64 id, const QString& url)
    {
        exec(QStringLiteral("INSERT INTO moz_places (id, url) VALUES (%1, '%2');").arg(id).arg(url));
    }
    void folder(qint64 id, qint64 parent, const QString& title, const QString& guid = QString())
    {
        exec(QStringLiteral(
                 "INSERT INTO moz_bookmarks (id, type, parent, title, guid) VALUES (%1, 2, %2, '%3', %4);")
                 .arg(id)
                 .arg(parent)
                 .arg(title, guid.isEmpty() ? QStringLiteral("NULL") : "'" + guid + "'"));
    }
    void entry(qint64 id, int type, qint64 parent, std::optional<qint64> fk, const QString& title,
               qint64 added = 0)
    {
        exec(QStringLiteral("INSERT INTO moz_bookmarks (id, type, parent, fk, title, dateAdded) VALUES (%1, "
                            "%2, %3, %4, '%5', %6);")
                 .arg(id)
                 .arg(type)
                 .arg(parent)
                 .arg(fk ? QString::number(*fk) : QStringLiteral("NULL"), title)
                 .arg(added));
    }
    // A bookmark in the toolbar, its place numbered as itself.
    void toolbarBookmark(qint64 id, const QString& url, const QString& title)
    {
        place(id, url);
        entry(id, 1, 3, id, title);
    }

private:
    sqlite3* m_db = nullptr;
};
