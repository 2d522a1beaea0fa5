/*
 * Builds browser data in a temporary folder that importers can read like a real home. The static
 * functions turn a list of links into the bytes of one browser format and touch no disk; write()
 * puts such bytes at a path below the folder. The Firefox database is the exception, as SQLite has
 * to create its file itself. Any failure to set up a file throws, so a test stops there and not
 * later with a misleading result.
 */
#pragma once

// A home folder for tests, with browser stores laid out as the browsers keep them on macOS and on
// Linux. Header-only: the import and store test programs both use it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <stdexcept>

// The folder is deleted together with the object, so paths it has returned are of use only while
// it lives. The temporary folder member also makes the class impossible to copy.
class FakeHome {
public:
    using Links = QList<QPair<QString, QString>>; // (title, address)

    FakeHome()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("cannot create a temporary folder");
    }

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }

    // Missing parent folders are created and an existing file is replaced. The file is closed when
    // the function returns, so the caller can read the complete content at the returned path.
    QString write(const QString& relative, const QByteArray& bytes) const
    {
        const QString target = file(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write test file");
        return target;
    }

    static QByteArray chromiumBookmarks(const Links& links)
    {
        QJsonArray children;
        for (const auto& [title, url] : links)
            children.append(QJsonObject{{"type", "url"}, {"name", title}, {"url", url}});
        // All links sit directly in the bookmark bar, inside one folder named "Bar". The checksum
        // is a constant and isn't worked out from the content.
        const QJsonObject roots{
            {"bookmark_bar", QJsonObject{{"type", "folder"}, {"name", "Bar"}, {"children", children}}}};
        return QJsonDocument(QJsonObject{{"checksum", "0"}, {"roots", roots}, {"version", 1}}).toJson();
    }

    static QByteArray localState(const QString& profileKey, const QString& name)
    {
        // The profile's key leads to an object with its display name, nested under "profile" and
        // "info_cache".
        const QJsonObject cache{{profileKey, QJsonObject{{"name", name}}}};
        return QJsonDocument(QJsonObject{{"profile", QJsonObject{{"info_cache", cache}}}}).toJson();
    }

    static QByteArray safariBookmarks(const Links& links)
    {
        // The links are leaves directly under the root list, with no folder between. The title is
        // nested one level deeper than the address, in URIDictionary.
        QByteArray xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>WebBookmarkType</key><string>WebBookmarkTypeList</string><key>Children</key><array>";
        for (const auto& [title, url] : links)
            xml += "<dict><key>WebBookmarkType</key><string>WebBookmarkTypeLeaf</string><key>URLString</"
                   "key><string>" +
                   url.toUtf8() + "</string><key>URIDictionary</key><dict><key>title</key><string>" +
                   title.toUtf8() + "</string></dict></dict>";
        return xml + "</array></dict></plist>\n";
    }

    static QByteArray bookmarkHTML(const Links& links)
    {
        QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
        for (const auto& [title, url] : links)
            html += "<DT><A HREF=\"" + url.toUtf8() + "\">" + title.toUtf8() + "</A>\n";
        return html + "</DL><p>\n";
    }

    // A Firefox places database with its root folders and the links in the toolbar.
    QString firefoxPlaces(const QString& relative, const Links& links) const
    {
        const QString target = file(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(target).constData(), &db) != SQLITE_OK)
            throw std::runtime_error("cannot create a places database");
        // Type 2 rows are folders and type 1 rows are bookmarks. The root has id 1 and the others
        // hang below it, with the toolbar as id 3, which the links use as their parent.
        QString sql =
            "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR);"
            "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,"
            " parent INTEGER, position INTEGER, title LONGVARCHAR, dateAdded INTEGER,"
            " lastModified INTEGER, guid TEXT UNIQUE);"
            "INSERT INTO moz_bookmarks (id, type, parent, title, guid) VALUES"
            " (1, 2, 0, '', 'root________'), (2, 2, 1, 'menu', 'menu________'),"
            " (3, 2, 1, 'toolbar', 'toolbar_____'), (4, 2, 1, 'tags', 'tags________'),"
            " (5, 2, 1, 'unfiled', 'unfiled_____'), (6, 2, 1, 'mobile', 'mobile______');";
        // Starts well above the folder ids 1 to 6, because links and folders share the primary key
        // of moz_bookmarks.
        qint64 id = 100;
        for (const auto& [title, url] : links) {
            sql += QStringLiteral("INSERT INTO moz_places (id, url) VALUES (%1, '%2');").arg(id).arg(url);
            // One number serves as place id, bookmark id and fk: the first link is place 100 and
            // bookmark 100 pointing to place 100. The links get no guid, which the UNIQUE column
            // allows, since SQLite treats NULLs as distinct.
            sql += QStringLiteral(
                       "INSERT INTO moz_bookmarks (id, type, parent, fk, title) VALUES (%1, 1, 3, %1, '%2');")
                       .arg(id)
                       .arg(title);
            ++id;
        }
        char* error = nullptr;
        // All statements run in one call, which stops at the first that fails. The message and the
        // database are released before the result is looked at, so the throw below leaks neither;
        // freeing a null message does nothing.
        const int result = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        sqlite3_free(error);
        sqlite3_close(db);
        if (result != SQLITE_OK)
            throw std::runtime_error("cannot fill a places database");
        return target;
    }

private:
    QTemporaryDir m_dir;
};
