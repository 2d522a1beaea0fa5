// The exported document is read by another bookmark manager, buku, with the same addresses and
// titles. Skipped where buku is not installed (scripts/setup installs it).
#include "export/HTMLExporter.h"
#include "platform/testing/FakeClock.h"
#include "support/TempFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The url has to be one that URL::fromString accepts, as its result is dereferenced at once. When
// no tags are given, b.tags keeps its default.
Bookmark make(const QString& title, const QString& url, bool favorite = false, QStringList tags = {})
{
    Bookmark b;
    b.title = title;
    b.url = *URL::fromString(url);
    b.isFavorite = favorite;
    b.dateAdded = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    if (!tags.isEmpty())
        b.tags = tags;
    return b;
}

// HOME and XDG_DATA_HOME both point into the given folder, so buku keeps its database there and
// not in the user's own. Calls that pass the same home share that database.
QByteArray runBuku(const QString& home, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess buku;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_DATA_HOME", home + "/data");
    buku.setProcessEnvironment(environment);
    buku.start(QStandardPaths::findExecutable("buku"), arguments);
    buku.write(input);
    // Ends buku's input, so a prompt beyond the supplied answers meets end of file and does not
    // wait for more.
    buku.closeWriteChannel();
    // A failed EXPECT lets the function go on and return what was read; ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(buku.waitForFinished(60000));
    return buku.readAllStandardOutput();
}

} // namespace

TEST(BukuInterop, ImportsTheExportWithTheSameAddressesAndTitles)
{
    if (QStandardPaths::findExecutable("buku").isEmpty())
        GTEST_SKIP() << "buku is not installed";

    BookmarkCategory work{QUuid::createUuid(), "Work & Play", "hammer", 0, {}};
    QList<Bookmark> bookmarks = {
        make("Tom & Jerry <live>", "https://www.example.com/tv?a=1&b=2", true, {"a", "b&c"}),
        make(QString::fromUtf8("Zürich \"old town\" it's"), "https://z.example/", false, {"travel"}),
        make("  ", "https://www.news.example/x"),
        make(QString::fromUtf8("東京 guide"), "https://tokyo.example/%E6%9D%B1"),
    };
    // The exporter writes a favorite with a category in two folders, so this address occurs twice
    // in the document but once in the maps below.
    bookmarks[0].categoryID = work.id;
    const FakeClock clock;
    const QString document = HTMLExporter::exportLibrary(bookmarks, {work}, "Tidewell", clock);

    TempFolder home;
    home.write("export.html", document.toUtf8());
    // buku asks whether to turn folder names into tags; any answer will do.
    runBuku(home.path(), {"--tacit", "-i", home.file("export.html")}, "n\nn\nn\nn\n");
    const QByteArray json = runBuku(home.path(), {"--nostdin", "--np", "-p", "-j"});

    QMap<QString, QString> imported;
    for (const QJsonValue& record : QJsonDocument::fromJson(json).array())
        imported.insert(record["uri"].toString(), record["title"].toString());
    QMap<QString, QString> exported;
    // displayTitle and not title, because the blank title is exported as the host name
    // news.example.
    for (const Bookmark& bookmark : bookmarks)
        exported.insert(bookmark.url.absoluteString(), bookmark.displayTitle());
    EXPECT_EQ(imported, exported);
}
