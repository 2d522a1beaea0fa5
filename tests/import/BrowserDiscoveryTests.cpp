/*
 * Builds throwaway home folders that hold browser stores, runs the search over them and compares
 * what it reports: titles, files, counts, order, permission state and problems. A typical test
 * writes files through FakeHome, calls discover, which points the search at that home, and
 * flattens the result with seen or unread into plain rows that can be compared and printed. Where
 * the system has to refuse or fail, a FaultyFileTree is passed in with errors keyed by absolute
 * path, inserted before the search runs. Other tests call parts of the search directly: file
 * listing, profile names, tidied names, sorting and the reading of profiles.ini.
 */
#include "import/BookmarkFilter.h"
#include "import/BrowserDiscovery.h"
#include "import/FirefoxImporter.h"
#include "platform/core/FileTree.h"
#include "platform/testing/FaultyFileTree.h"
#include "support/FakeHome.h"
#include "support/NamedPipe.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

// For stores whose number of links matters more than the links themselves: a readable store
// written from it is expected to count 2.
const FakeHome::Links twoLinks{{"A", "https://a.example/"}, {"B", "https://b.example/"}};

// What a test compares of a source.
struct Seen {
    QString title;
    QString file; // relative to the home folder
    // No value means the store could not be read. That differs from 0, which is a readable store
    // without bookmarks.
    std::optional<qsizetype> count;
    bool needsPermission;
    BrowserKind kind;
    // Compares all the members, so EXPECT_EQ on two vectors of rows checks their content and their
    // order at once.
    friend bool operator==(const Seen&, const Seen&) = default;
    // Lets GoogleTest print a row in words when a comparison fails, with "none" for a missing
    // count.
    friend std::ostream& operator<<(std::ostream& out, const Seen& s)
    {
        return out << s.title.toStdString() << " | " << s.file.toStdString() << " | "
                   << (s.count ? std::to_string(*s.count) : "none") << " | " << s.needsPermission << " | "
                   << s.kind.rawValue().toStdString();
    }
};

// Keeps the order in which the sources were reported, so a test that compares the result unsorted
// checks the search's sorting too. Paths are made relative because the home folder differs from
// run to run. relativeFilePath works on the text of the path and does not resolve links, so a
// store reached through a linked folder keeps the path it was found by.
std::vector<Seen> seen(const FakeHome& home, const QList<DetectedSource>& sources)
{
    std::vector<Seen> result;
    for (const DetectedSource& source : sources)
        result.push_back({source.title(), QDir(home.path()).relativeFilePath(source.fileURL), source.count,
                          source.needsPermission, source.kind});
    return result;
}

// Uses the real file system unless a test passes a tree of its own to inject errors or count
// listings.
QList<DetectedSource> discover(const FakeHome& home, const FileTree& tree = *FileTree::system())
{
    return BrowserDiscovery::discover(BrowserDiscovery::Locations::under(home.path()), tree);
}

} // namespace

TEST(BrowserDiscovery, FindsTheStoresOfBothLayoutsNamedCountedAndSorted)
{
    FakeHome home;
    // macOS layout.
    home.write("Library/Safari/Bookmarks.plist", FakeHome::safariBookmarks({{"S", "https://s.example/"}}));
    // The same browser as the one under .config below, but in the other layout. Both are titled
    // plain "Chrome", as neither path belongs to a Snap or Flatpak install.
    home.write("Library/Application Support/Google/Chrome/Default/Bookmarks",
               FakeHome::chromiumBookmarks({{"G", "https://g.example/"}}));
    // The text cannot be opened as a database, so this profile is expected without a count and
    // therefore last. Its name "work" is the part of the folder name after the dot.
    home.write("Library/Application Support/Firefox/Profiles/x1.work/places.sqlite", "not a database");
    // Linux layout: two Chrome profiles, Brave, a snap Chromium, a Flatpak Chrome and Firefox.
    home.write(".config/google-chrome/Default/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
    home.write(".config/google-chrome/Profile 1/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
    // Gives the folder "Profile 1" the name Work, which turns its title into "Chrome · Work".
    home.write(".config/google-chrome/Local State", FakeHome::localState("Profile 1", "Work"));
    // A known browser's store is listed even when it holds nothing, here with count 0. Compare
    // .config/empty-other below, where an empty store in an unknown folder is left out.
    home.write(".config/BraveSoftware/Brave-Browser/Default/Bookmarks", FakeHome::chromiumBookmarks({}));
    // Chromium has no other install in this home, so its title carries no "(Snap)". The Flatpak
    // Chrome below does get its mark, because Chrome is also installed natively.
    home.write("snap/chromium/common/chromium/Default/Bookmarks",
               FakeHome::chromiumBookmarks(
                   {{"C", "https://c.example/"}, {"D", "https://d.example/"}, {"E", "https://e.example/"}}));
    home.write(".var/app/com.google.Chrome/config/google-chrome/Default/Bookmarks",
               FakeHome::chromiumBookmarks({{"F", "https://f.example/"}}));
    home.firefoxPlaces(".mozilla/firefox/ab12cd.default-release/places.sqlite", twoLinks);
    // Never searched, or not a browser store.
    home.write(".config/Tidewell/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
    // Valid Chromium content, so it is the folder and not the file that keeps this one out of the
    // result.
    home.write("Library/Application Support/com.apple.Safari/Bookmarks",
               FakeHome::chromiumBookmarks(twoLinks));
    home.write(".config/Code/Bookmarks", "{\"not\": \"chromium\"}");
    home.write(".config/empty-other/Default/Bookmarks", FakeHome::chromiumBookmarks({}));

    // Larger counts come first and the store without a count comes last. Rows with equal counts
    // run backwards by title here: Firefox, Chrome · Work, Chrome for 2, then Safari, Chrome
    // (Flatpak), Chrome for 1.
    const std::vector<Seen> expected{
        {"Chromium", "snap/chromium/common/chromium/Default/Bookmarks", 3, false, BrowserKind::chromium},
        {"Firefox \u00B7 default-release", ".mozilla/firefox/ab12cd.default-release/places.sqlite", 2, false,
         BrowserKind::firefox},
        {"Chrome \u00B7 Work", ".config/google-chrome/Profile 1/Bookmarks", 2, false, BrowserKind::chrome},
        {"Chrome", ".config/google-chrome/Default/Bookmarks", 2, false, BrowserKind::chrome},
        {"Safari", "Library/Safari/Bookmarks.plist", 1, false, BrowserKind::safari},
        {"Chrome (Flatpak)", ".var/app/com.google.Chrome/config/google-chrome/Default/Bookmarks", 1, false,
         BrowserKind::chrome},
        {"Chrome", "Library/Application Support/Google/Chrome/Default/Bookmarks", 1, false,
         BrowserKind::chrome},
        {"Brave", ".config/BraveSoftware/Brave-Browser/Default/Bookmarks", 0, false, BrowserKind::brave},
        {"Firefox \u00B7 work", "Library/Application Support/Firefox/Profiles/x1.work/places.sqlite",
         std::nullopt, false, BrowserKind::firefox},
    };
    EXPECT_EQ(seen(home, discover(home)), expected);

    const QList<DetectedSource> sources = discover(home);
    EXPECT_EQ(sources.first().dedupKeys,
              (QSet<QString>{"https://c.example", "https://d.example", "https://e.example"}));
    // The last source is the Firefox profile that could not be read, so it has no keys to offer.
    EXPECT_TRUE(sources.last().dedupKeys.isEmpty());
}

// Every reader's count leaves out the links too long to keep, and says how many there were.
TEST(BrowserDiscovery, EachStoreCountsTheLinksTooLongToKeep)
{
    FakeHome home;
    // The prefix alone is 21 characters, so the whole address is longestAddress + 21 characters
    // long and over the limit.
    const QString overlong =
        QStringLiteral("https://long.example/") + QString(BookmarkFilter::longestAddress, u'a');
    home.write("Library/Safari/Bookmarks.plist", FakeHome::safariBookmarks({{"Long", overlong}}));
    // The second address is one character longer than the first. They are two different links, and
    // both have to be counted as too long.
    home.write(".config/google-chrome/Default/Bookmarks",
               FakeHome::chromiumBookmarks({{"Long", overlong}, {"Longer", overlong + u'b'}}));
    // One link of each sort in one store shows that the long one is taken out of the count while
    // the other stays: 1 kept, 1 too long.
    home.firefoxPlaces(".mozilla/firefox/ab12cd.default-release/places.sqlite",
                       {{"Long", overlong}, {"A", "https://a.example/"}});
    // Keyed by kind, which works because this home has one store of each kind; a second one would
    // overwrite the first. An unread store would show as -1 and so cannot pass for an empty one.
    QHash<BrowserKind, std::pair<qsizetype, qsizetype>> found; // kind: count, too long
    for (const DetectedSource& source : discover(home))
        found.insert(source.kind, {source.count.value_or(-1), source.tooLong});
    const QHash<BrowserKind, std::pair<qsizetype, qsizetype>> expected{
        {BrowserKind::safari, {0, 1}}, {BrowserKind::chrome, {0, 2}}, {BrowserKind::firefox, {1, 1}}};
    EXPECT_EQ(found, expected);
}

TEST(BrowserDiscovery, PermissionRefusalsGiveSourcesThatNeedPermission)
{
    FakeHome home;
    // write returns the absolute path, which is the form the error tables of the tree are keyed
    // by.
    const QString safari = home.write("Library/Safari/Bookmarks.plist", FakeHome::safariBookmarks(twoLinks));
    home.write(".config/BraveSoftware/Brave-Browser/Default/Bookmarks",
               FakeHome::chromiumBookmarks(twoLinks));
    home.write(".config/google-chrome/Default/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
    home.write(".config/vivaldi/Default/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));

    FaultyFileTree tree;
    // Here the file itself refuses to be read; for Brave and Chrome below it is the folder above
    // the profiles that refuses to be listed.
    tree.readErrors.insert(safari, EACCES);
    tree.listingErrors.insert(home.file(".config/BraveSoftware/Brave-Browser"), EACCES);
    // EPERM has to count as a refusal just as EACCES does.
    tree.listingErrors.insert(home.file(".config/google-chrome"), EPERM);
    tree.listingErrors.insert(home.file(".config/vivaldi"), EIO); // not a refusal: searched, found nothing

    // Nothing below the refused Chrome and Brave folders could be seen, yet they are reported with
    // Default/Bookmarks as the file. Vivaldi has no row, since its listing failed for another
    // reason.
    const std::vector<Seen> expected{
        {"Safari", "Library/Safari/Bookmarks.plist", std::nullopt, true, BrowserKind::safari},
        {"Chrome", ".config/google-chrome/Default/Bookmarks", std::nullopt, true, BrowserKind::chrome},
        {"Brave", ".config/BraveSoftware/Brave-Browser/Default/Bookmarks", std::nullopt, true,
         BrowserKind::brave},
    };
    std::vector<Seen> actual = seen(home, discover(home, tree));
    // Sorted here by descending title, so the test does not depend on how the search orders
    // sources without a count. The three titles differ, which leaves one possible order.
    std::sort(actual.begin(), actual.end(), [](const Seen& a, const Seen& b) { return a.title > b.title; });
    EXPECT_EQ(actual, expected);
}

// For Safari's file, unusable content is treated like a refusal: bytes that are no property list
// and a valid list whose root is an array both ask for permission.
TEST(BrowserDiscovery, SafariFilesThatAreNoDictionaryNeedPermission)
{
    for (const QByteArray& bytes :
         {QByteArray("garbage"), QByteArray("<plist version=\"1.0\"><array/></plist>")}) {
        FakeHome home;
        home.write("Library/Safari/Bookmarks.plist", bytes);
        const QList<DetectedSource> sources = discover(home);
        ASSERT_EQ(sources.size(), 1);
        EXPECT_TRUE(sources[0].needsPermission);
        EXPECT_FALSE(sources[0].count);
    }
    // A home without a Safari file gives no source at all. The request for permission depends on
    // the file being there.
    FakeHome none;
    EXPECT_TRUE(discover(none).isEmpty());
}

// Calls bookmarkFiles directly, below the level where content is judged. Files are picked by name,
// size and place alone, with Top itself at depth 0, a at 1 and d at 4.
TEST(BrowserDiscovery, TheSearchKeepsToItsDepthSizeAndFolderLimits)
{
    FakeHome home;
    const QByteArray json = FakeHome::chromiumBookmarks(twoLinks);
    home.write("Top/a/b/c/d/Bookmarks", json);   // listed at depth 4: found
    home.write("Top/a/b/c/d/e/Bookmarks", json); // depth 5: not listed
    home.write("Top/a/Cache/Bookmarks", json);   // skipped folder
    home.write("Top/a/.hidden/Bookmarks", json); // hidden folder
    home.write("Top/Bookmarks/Bookmarks", json); // a folder named Bookmarks is searched
    home.write("Top/empty/Bookmarks", "");       // 0 bytes
    home.write("Top/x/notes", json);
    // Creates an empty file and then stretches it to the wanted size, so nearly 80 MB can be
    // tested without writing that much.
    const auto sized = [&](const QString& relative, qint64 size) {
        home.write(relative, "");
        EXPECT_EQ(::truncate(QFile::encodeName(home.file(relative)).constData(), size), 0); // sparse
    };
    // The limit is exclusive: 79,999,999 bytes is still taken and 80,000,000 is not. The file that
    // is found holds nothing but zeros, which shows that its content is not looked at here.
    sized("Top/largest/Bookmarks", 79'999'999);
    sized("Top/toolarge/Bookmarks", 80'000'000);

    QStringList found =
        BrowserDiscovery::bookmarkFiles(home.file("Top"), BrowserDiscovery::maxDepth, *FileTree::system());
    for (QString& path : found)
        path = QDir(home.file("Top")).relativeFilePath(path);
    // Puts the paths in a fixed order, so the order of the folder listings does not matter.
    // Capital letters sort before small ones, hence Bookmarks/Bookmarks first.
    found.sort();
    EXPECT_EQ(found, (QStringList{"Bookmarks/Bookmarks", "a/b/c/d/Bookmarks", "largest/Bookmarks"}));
}

// With 700 folders inside Wide, plus Wide itself, a search without a limit would make 701
// listings.
TEST(BrowserDiscovery, AtMostSixHundredFoldersAreListedPerSearchedFolder)
{
    FakeHome home;
    for (int i = 0; i < 700; ++i)
        QDir().mkpath(home.file(QStringLiteral("Wide/f%1").arg(i)));
    // No errors are set; this tree is used for its count of listings.
    FaultyFileTree tree;
    BrowserDiscovery::bookmarkFiles(home.file("Wide"), BrowserDiscovery::maxDepth, tree);
    EXPECT_EQ(tree.listings, 600);
}

TEST(BrowserDiscovery, LinksLoopsAndVanishedFilesNeitherRepeatNorStopTheSearch)
{
    FakeHome home;
    // The store that the links below lead back to. It has to be reported once, however many ways
    // reach it.
    const QString real =
        home.write(".config/chromium/Default/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
    // The folder must exist before the link is made in it, as QFile::link does not create folders.
    QDir().mkpath(home.file(".config/chromium/Profile 2"));
    ASSERT_TRUE(QFile::link(real, home.file(".config/chromium/Profile 2/Bookmarks")));
    // Leads from inside the profile back up to the browser's folder. A search that followed it
    // without noticing would come to the same store again and again.
    ASSERT_TRUE(QFile::link(home.file(".config/chromium"), home.file(".config/chromium/Default/loop")));
    QDir().mkpath(home.file(".config/chromium/Self"));
    // A link to itself: its size cannot be read.
    ASSERT_EQ(
        ::symlink("Bookmarks", QFile::encodeName(home.file(".config/chromium/Self/Bookmarks")).constData()),
        0);
    const QString gone = home.write(".config/opera/Default/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
    // An ordinary store beside the faulty ones, to show that the search carries on past them.
    home.write(".config/vivaldi/Default/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));

    FaultyFileTree tree;
    // A file that is gone leaves no row at all, whereas one that is refused or damaged is listed
    // with its reason.
    tree.readErrors.insert(gone, ENOENT); // removed between the listing and the read
    const QList<DetectedSource> sources = discover(home, tree);
    QStringList names;
    for (const DetectedSource& source : sources)
        names.append(source.browserName);
    names.sort();
    // A list and not a set is compared, so a second "Chromium" reached through a link would make
    // the test fail.
    EXPECT_EQ(names, (QStringList{"Chromium", "Vivaldi"}));
}

TEST(BrowserDiscovery, AContentTestLeavesOutOtherFilesNamedBookmarks)
{
    FakeHome home;
    // Valid Chromium JSON, but both keys come after the first 4096 bytes.
    QByteArray late =
        "{\"padding\": \"" + QByteArray(5000, 'x') +
        "\", \"roots\": {\"bookmark_bar\": {\"type\": \"folder\","
        " \"children\": [{\"type\": \"url\", \"name\": \"a\", \"url\": \"https://a.example\"}]}}}";
    home.write(".config/Notes/Default/Bookmarks", late);
    // Its content is recognized early in the file, so it is listed although its folder belongs to
    // no known browser.
    home.write(".config/Thorium/Default/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
    // In a known browser's folder a file named Bookmarks is that browser's store: read in full.
    home.write(".config/google-chrome/Default/Bookmarks", late);
    // Three files were written and two sources are expected. Notes holds the same bytes as
    // Chrome's file, so the folder alone makes the difference. Thorium comes first because it
    // counts 2 against Chrome's 1.
    const QList<DetectedSource> sources = discover(home);
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0].browserName, "Thorium");
    EXPECT_EQ(sources[0].kind, BrowserKind::otherChromium);
    EXPECT_EQ(sources[1].browserName, "Chrome");
    EXPECT_EQ(sources[1].count, 1);
}

TEST(BrowserDiscovery, ProfileNames)
{
    FakeHome home;
    // An entry with an empty name. It counts as no name, so "Profile 3" below falls back to its
    // folder name.
    home.write("B/Local State", FakeHome::localState("Profile 3", ""));
    struct Case {
        QString folder;
        std::optional<QString> name;
    };
    // Default and user-1 give no name at all, while other folders without a usable entry are named
    // by the folder itself, as Guest is. Names come from the Local State file in the folder above
    // the profile.
    for (const Case& c : {Case{"Default", std::nullopt}, Case{"user-1", std::nullopt},
                          Case{"Profile 3", "Profile 3"}, Case{"Guest", "Guest"}}) {
        const QString file = home.write("B/" + c.folder + "/Bookmarks", "{}");
        EXPECT_EQ(BrowserDiscovery::profileName(file, *FileTree::system()), c.name) << c.folder.toStdString();
    }
    // A name given in Local State is used even for the Default folder, which has none of its own.
    home.write("C/Local State", FakeHome::localState("Default", "Personal"));
    EXPECT_EQ(BrowserDiscovery::profileName(home.write("C/Default/Bookmarks", "{}"), *FileTree::system()),
              "Personal");
}

TEST(BrowserDiscovery, PrettyNamesTitlesAndOrder)
{
    EXPECT_EQ(BrowserDiscovery::prettyName("thorium"), "Thorium");
    // Of a dotted name only the last part is kept and capitalized.
    EXPECT_EQ(BrowserDiscovery::prettyName("com.example.cromite"), "Cromite");
    // Nothing is left between the dots to use as a name, so the text comes back unchanged.
    EXPECT_EQ(BrowserDiscovery::prettyName("..."), "...");

    // Sets the fields that titles and sorting are tested on; the short file names serve as labels
    // to read the sorted order by.
    const auto source = [](QString browser, std::optional<QString> profile, std::optional<qsizetype> count,
                           QString file) {
        DetectedSource s;
        s.browserName = std::move(browser);
        s.profileName = std::move(profile);
        s.count = count;
        s.fileURL = std::move(file);
        return s;
    };
    // "Default", "Person 1" and an empty name tell a reader nothing, so the title is the browser's
    // name alone. A name such as "Work" is added after a dot.
    EXPECT_EQ(source("Chrome", "Default", 1, "a").title(), "Chrome");
    EXPECT_EQ(source("Chrome", "Person 1", 1, "a").title(), "Chrome");
    EXPECT_EQ(source("Chrome", "", 1, "a").title(), "Chrome");
    EXPECT_EQ(source("Chrome", "Work", 1, "a").title(), "Chrome \u00B7 Work");

    // The list is deliberately out of order. By count, the four entries with 5 come first, then
    // Arc with 0, then the Safari entry with none. Among the fives it goes Safari, Firefox,
    // Chrome, and the two Chrome entries stay as "1", "5". The result is 6, 3, 1, 5, 4, 2.
    QList<DetectedSource> list{source("Chrome", {}, 5, "1"),  source("Safari", {}, std::nullopt, "2"),
                               source("Firefox", {}, 5, "3"), source("Arc", {}, 0, "4"),
                               source("Chrome", {}, 5, "5"),  source("Safari", {}, 5, "6")};
    // Sorts in place, so the order has to be read from the same list afterwards.
    BrowserDiscovery::sort(list);
    QStringList order;
    for (const DetectedSource& s : list)
        order.append(s.fileURL);
    EXPECT_EQ(order, (QStringList{"6", "3", "1", "5", "4", "2"}));
}

namespace {

QByteArray profilesIni(const QList<std::pair<QString, QString>>& profiles) // (Name, Path)
{
    // An install section comes first and a general one last, as neighbours that must not be taken
    // for profiles. Their lines end in \n while the profile lines end in \r\n, so the reader has
    // to accept both.
    QByteArray ini = "[Install4F96D1932A9F858E]\nDefault=x.never-listed\nLocked=1\n\n";
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        const auto& [name, path] = profiles[i];
        // A path that starts with a slash is marked IsRelative=0, anything else 1. Name, flag and
        // path go into one arg call, which fills them in together, so a percent sign with a digit
        // inside a name is not replaced in turn.
        ini += QStringLiteral("[Profile%1]\r\nName=%2\r\nIsRelative=%3\r\nPath=%4\r\n\r\n")
                   .arg(i)
                   .arg(name, QString(path.startsWith(u'/') ? "0" : "1"), path)
                   .toUtf8();
    }
    return ini + "[General]\nStartWithLastProfile=1\nVersion=2\n";
}

// For tests that do not check order. Takes a copy, so the caller's rows are left as they were.
std::vector<Seen> sortedByFile(std::vector<Seen> seen)
{
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.file < b.file; });
    return seen;
}

} // namespace

TEST(BrowserDiscovery, FirefoxProfilesInTheLegacyAndTheConfigurationFoldersAreEachListedOnce)
{
    const FakeHome::Links one{{"A", "https://a.example/"}};
    // Builds the expected row of a readable profile; the last argument is given where the title
    // has to name the install.
    const auto firefox = [](QString profile, QString file, qsizetype count, QString browser = "Firefox") {
        return Seen{browser + " \u00B7 " + profile, file, count, false, BrowserKind::firefox};
    };
    // Each case fills an empty home in its own way and names the rows that have to come out of it.
    struct Case {
        const char* layout;
        std::function<void(const FakeHome&)> make;
        std::vector<Seen> expected; // by file
    };
    const std::vector<Case> cases{
        {"only the configuration folder",
         [&](const FakeHome& home) {
             // There is no .mozilla folder in this home, so the store can be found through the
             // configuration folder alone.
             home.firefoxPlaces(".config/mozilla/firefox/k2j4.default-esr/places.sqlite", twoLinks);
             home.write(".config/mozilla/firefox/profiles.ini",
                        profilesIni({{"default-esr", "k2j4.default-esr"}}));
         },
         {firefox("default-esr", ".config/mozilla/firefox/k2j4.default-esr/places.sqlite", 2)}},
        {"only the legacy folder, named by profiles.ini",
         [&](const FakeHome& home) {
             home.firefoxPlaces(".mozilla/firefox/ab12.default-release/places.sqlite", twoLinks);
             // The name from profiles.ini wins over the one in the folder name: Personal, not
             // default-release.
             home.write(".mozilla/firefox/profiles.ini", profilesIni({{"Personal", "ab12.default-release"}}));
         },
         {firefox("Personal", ".mozilla/firefox/ab12.default-release/places.sqlite", 2)}},
        {"both lead to one profile through an absolute path",
         [&](const FakeHome& home) {
             home.firefoxPlaces(".mozilla/firefox/ab12.default-release/places.sqlite", twoLinks);
             // The path is absolute and ends in a slash, while the search of the legacy folder
             // finds the same profile without one. Both have to be recognized as one folder.
             home.write(
                 ".config/mozilla/firefox/profiles.ini",
                 profilesIni({{"default-release", home.file(".mozilla/firefox/ab12.default-release/")}}));
         },
         {firefox("default-release", ".mozilla/firefox/ab12.default-release/places.sqlite", 2)}},
        {"both lead to one profile through a linked folder",
         [&](const FakeHome& home) {
             home.firefoxPlaces(".config/mozilla/firefox/k2j4.default-esr/places.sqlite", twoLinks);
             home.write(".config/mozilla/firefox/profiles.ini",
                        profilesIni({{"default-esr", "k2j4.default-esr"}}));
             // The parent folder is needed first. Then .mozilla/firefox becomes a link to the
             // configuration folder, and the expected row keeps the path through that link.
             QDir().mkpath(home.file(".mozilla"));
             QFile::link(home.file(".config/mozilla/firefox"), home.file(".mozilla/firefox"));
         },
         {firefox("default-esr", ".mozilla/firefox/k2j4.default-esr/places.sqlite", 2)}},
        {"both with different profiles, and the sandboxed installs",
         [&](const FakeHome& home) {
             home.firefoxPlaces(".mozilla/firefox/ab12.default-release/places.sqlite", twoLinks);
             home.firefoxPlaces(".config/mozilla/firefox/k2j4.default-esr/places.sqlite", one);
             home.firefoxPlaces(".config/mozilla/firefox/Profiles/work/places.sqlite", one);
             // "Gone" lists a folder that does not exist and gives no row. "Work" is written with
             // a capital, unlike its folder, which shows that the name comes from this file.
             home.write(".config/mozilla/firefox/profiles.ini",
                        profilesIni({{"default-esr", "k2j4.default-esr"},
                                     {"Work", "Profiles/work"},
                                     {"Gone", "missing.profile"}}));
             // The sandboxed installs have no profiles.ini here, so their profile is named
             // "default" after the dot in s1.default and f1.default. With a native Firefox in the
             // same home they are marked as Snap and Flatpak.
             home.firefoxPlaces("snap/firefox/common/.config/mozilla/firefox/s1.default/places.sqlite", one);
             home.firefoxPlaces(
                 ".var/app/org.mozilla.firefox/config/mozilla/firefox/f1.default/places.sqlite", one);
         },
         {firefox("default-release", ".mozilla/firefox/ab12.default-release/places.sqlite", 2),
          firefox("default-esr", ".config/mozilla/firefox/k2j4.default-esr/places.sqlite", 1),
          firefox("Work", ".config/mozilla/firefox/Profiles/work/places.sqlite", 1),
          firefox("default", ".var/app/org.mozilla.firefox/config/mozilla/firefox/f1.default/places.sqlite",
                  1, "Firefox (Flatpak)"),
          firefox("default", "snap/firefox/common/.config/mozilla/firefox/s1.default/places.sqlite", 1,
                  "Firefox (Snap)")}},
    };
    // A new home for each case keeps the stores of one layout out of the next; the layout's text
    // is printed when a case fails.
    for (const Case& c : cases) {
        FakeHome home;
        c.make(home);
        EXPECT_EQ(sortedByFile(seen(home, discover(home))), sortedByFile(c.expected)) << c.layout;
    }

    // $XDG_CONFIG_HOME names the configuration folder.
    FakeHome home;
    home.firefoxPlaces("elsewhere/mozilla/firefox/k2j4.default-esr/places.sqlite", twoLinks);
    BrowserDiscovery::Locations locations = BrowserDiscovery::Locations::under(home.path());
    // Replaced after Locations::under has filled in the rest, so the configuration folder is the
    // one thing that differs from the usual places.
    locations.configHome = home.file("elsewhere");
    const QList<DetectedSource> sources = BrowserDiscovery::discover(locations, *FileTree::system());
    ASSERT_EQ(sources.size(), 1);
    EXPECT_EQ(sources[0].fileURL, home.file("elsewhere/mozilla/firefox/k2j4.default-esr/places.sqlite"));
}

TEST(FirefoxProfilesIni, ListsEveryProfileSectionWithAPath)
{
    // Covers what a profiles.ini may hold: a Path outside a profile section, a relative path, an
    // absolute one with spaces around its empty Name and a trailing slash, a profile without a
    // Path, and an install section.
    const QByteArray ini = "[General]\nPath=not-a-profile\n"
                           "[Profile1]\nName=Work\nIsRelative=1\nPath=Profiles/w.work\n"
                           "[Profile0]\r\n Name = \r\nPath=/abs/x.default/\r\n"
                           "[Profile2]\nName=No path\n"
                           "[Install123]\nDefault=Profiles/w.work\n";
    // Two sections qualify, and they stay in the order of the file, Profile1 before Profile0. The
    // relative path is joined to /root, the absolute one loses its trailing slash, and the empty
    // name becomes none.
    const QList<FirefoxImporter::Profile> expected{{"/root/Profiles/w.work", "Work"},
                                                   {"/abs/x.default", std::nullopt}};
    EXPECT_EQ(FirefoxImporter::listedProfiles(ini, "/root"), expected);
    // Bytes that are no text give an empty list and no error.
    EXPECT_TRUE(FirefoxImporter::listedProfiles("\xff\xfe garbage", "/root").isEmpty());
}

TEST(BrowserDiscovery, AccountBookmarksAreASourceOfTheirOwn)
{
    FakeHome home;
    // Signed in: both files. A second profile keeps only the account's.
    home.write(".config/google-chrome/Default/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
    // Three links against two in the file beside it, so the two sources of one profile differ in
    // count as well as in title.
    home.write(".config/google-chrome/Default/AccountBookmarks",
               FakeHome::chromiumBookmarks(
                   {{"C", "https://c.example/"}, {"D", "https://d.example/"}, {"E", "https://e.example/"}}));
    home.write(".config/google-chrome/Profile 1/AccountBookmarks",
               FakeHome::chromiumBookmarks({{"F", "https://f.example/"}}));
    // The name Work has to reach the account's file too, although this profile has no ordinary
    // Bookmarks file.
    home.write(".config/google-chrome/Local State", FakeHome::localState("Profile 1", "Work"));
    home.write(".config/chromium/Default/AccountBookmarks", FakeHome::chromiumBookmarks({}));

    // An account source gives its profile name even where it is Default, which an ordinary source
    // leaves out. Without that its title would hardly differ from the one below it.
    const std::vector<Seen> expected{
        {"Chrome \u00B7 Default (account)", ".config/google-chrome/Default/AccountBookmarks", 3, false,
         BrowserKind::chrome},
        {"Chrome", ".config/google-chrome/Default/Bookmarks", 2, false, BrowserKind::chrome},
        {"Chrome \u00B7 Work (account)", ".config/google-chrome/Profile 1/AccountBookmarks", 1, false,
         BrowserKind::chrome},
        {"Chromium \u00B7 Default (account)", ".config/chromium/Default/AccountBookmarks", 0, false,
         BrowserKind::chromium},
    };
    const QList<DetectedSource> sources = discover(home);
    EXPECT_EQ(seen(home, sources), expected);
    // The keys come from the account's file alone; the two links of the ordinary file belong to
    // their own source.
    EXPECT_EQ(sources[0].dedupKeys,
              (QSet<QString>{"https://c.example", "https://d.example", "https://e.example"}));
}

// Opening a pipe for reading normally blocks until something opens it for writing, so a search
// that opened one like a file would never end.
TEST(BrowserDiscovery, PipesInTheBrowsersFoldersAreNeverWaitedOn)
{
    FakeHome home;
    // A regular store beside the pipes, which has to be found even though the Local State next to
    // it is a pipe.
    home.write(".config/google-chrome/Default/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
    // A pipe stands in for each sort of file the search opens: names, bookmarks, account
    // bookmarks, Safari's list, profiles.ini and databases. Their paths are handed on to the guard
    // that runs the search.
    const QStringList pipes{
        NamedPipe::make(home.file(".config/google-chrome/Local State")),
        NamedPipe::make(home.file(".config/google-chrome/Profile 1/Bookmarks")),
        NamedPipe::make(home.file(".config/google-chrome/Profile 1/AccountBookmarks")),
        NamedPipe::make(home.file("Library/Safari/Bookmarks.plist")),
        NamedPipe::make(home.file(".mozilla/firefox/profiles.ini")),
        NamedPipe::make(home.file(".mozilla/firefox/a.default/places.sqlite")),
        NamedPipe::make(home.file(".config/mozilla/firefox/b.default/places.sqlite")),
    };
    home.firefoxPlaces(".config/mozilla/firefox/c.work/places.sqlite", twoLinks);
    bool hung = false;
    // Runs the search under a guard that reports through hung whether it got stuck, so a failure
    // shows as a failed check and not as a test run that never ends.
    const QList<DetectedSource> sources = NamedPipe::runWithoutHanging(
        pipes, [&] { return discover(home); }, &hung);
    EXPECT_FALSE(hung);
    // The pipes in the Chrome and Firefox folders leave no rows. Safari's does, as its file exists
    // but gives no dictionary, which is taken as a need for permission.
    const std::vector<Seen> expected{
        {"Firefox \u00B7 work", ".config/mozilla/firefox/c.work/places.sqlite", 2, false,
         BrowserKind::firefox},
        {"Chrome", ".config/google-chrome/Default/Bookmarks", 2, false, BrowserKind::chrome},
        {"Safari", "Library/Safari/Bookmarks.plist", std::nullopt, true, BrowserKind::safari},
    };
    EXPECT_EQ(seen(home, sources), expected);
}

namespace {

// What a test compares of a store that could not be read: whether it is listed, why, and whether
// it asks for permission.
struct Unread {
    QString title;
    QString file; // relative to the home folder
    // Set when the store was opened but is of no use, or when reading failed. A refusal is told by
    // needsPermission instead, and the rows expected below have one or the other.
    std::optional<QString> problem;
    bool needsPermission;
    friend bool operator==(const Unread&, const Unread&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Unread& u)
    {
        return out << u.title.toStdString() << " | " << u.file.toStdString() << " | "
                   << u.problem.value_or("no problem").toStdString() << " | " << u.needsPermission;
    }
};

// Orders rows by file, so the expected rows can be written in whatever order reads best.
std::vector<Unread> sortedUnread(std::vector<Unread> list)
{
    std::sort(list.begin(), list.end(), [](const Unread& a, const Unread& b) { return a.file < b.file; });
    return list;
}

// Leaves out the sources that have a count. A readable store that should not be there goes
// unnoticed by this list, so a test that cares has to check the number of sources as well.
std::vector<Unread> unread(const FakeHome& home, const QList<DetectedSource>& sources)
{
    std::vector<Unread> result;
    for (const DetectedSource& source : sources)
        if (!source.count)
            result.push_back({source.title(), QDir(home.path()).relativeFilePath(source.fileURL),
                              source.problem, source.needsPermission});
    return sortedUnread(std::move(result));
}

// A Chromium bookmarks file whose one bookmark sits `depth` folders below the bookmark bar.
QByteArray nestedBookmarks(int depth)
{
    // Built from the inside out: the link comes first, and each pass of the loop wraps what there
    // is in one more folder. A depth of 3 gives three nested lists of children around one link.
    QByteArray node = R"({"type": "url", "name": "Deep", "url": "https://deep.example/"})";
    for (int i = 0; i < depth; ++i)
        node = R"({"type": "folder", "name": "f", "children": [)" + node + "]}";
    return R"({"checksum": "0", "roots": {"bookmark_bar": )" + node + R"(}, "version": 1})";
}

} // namespace

TEST(BrowserDiscovery, StoresThatCannotBeReadAreListedWithWhy)
{
    // A whole, valid file that the cases below cut short or add to.
    const QByteArray whole = FakeHome::chromiumBookmarks(twoLinks);
    const QString chrome = ".config/google-chrome/Default/Bookmarks";
    struct Case {
        const char* fault;
        QByteArray bytes;
        std::optional<QString> problem; // none: read as a store
    };
    // Where the text ends decides the wording. Half a document is cut off, even with zeros after
    // it, but zeros alone are damage, as is a complete document with more text behind it. The
    // garbage bytes need their length of 28 spelled out, because they contain a zero byte that
    // would otherwise end them after 8.
    const std::vector<Case> cases{
        {"cut off", whole.left(whole.size() / 2), "the file is cut off"},
        {"cut off inside a text", whole.left(whole.indexOf("https://a") + 5), "the file is cut off"},
        {"cut off, the rest zeros", whole.left(whole.size() / 2) + QByteArray(300, '\0'),
         "the file is cut off"},
        {"garbage", QByteArray("\x89PNG\r\n\x1a\n\x00\x01 not bookmarks \xff\xfe", 28),
         "the file is damaged"},
        {"garbage after the document", whole + "}}]", "the file is damaged"},
        {"zeros", QByteArray(4096, '\0'), "the file is damaged"},
        {"no bookmark roots", R"({"checksum": "0", "version": 1})", "it isn't a bookmarks file"},
        {"1,000 folders deep", nestedBookmarks(1000), "its folders are nested too deeply"},
        {"a hundred folders deep", nestedBookmarks(100), std::nullopt},
    };
    for (const Case& c : cases) {
        FakeHome home;
        home.write(chrome, c.bytes);
        const QList<DetectedSource> sources = discover(home);
        // ASSERT and not EXPECT, since the lines below read sources[0].
        ASSERT_EQ(sources.size(), 1) << c.fault;
        EXPECT_EQ(sources[0].title(), "Chrome") << c.fault;
        EXPECT_EQ(sources[0].problem, c.problem) << c.fault;
        // The readable case holds a single link, hence 1. A store with a problem has no count at
        // all, not 0.
        EXPECT_EQ(sources[0].count, c.problem ? std::nullopt : std::optional<qsizetype>(1)) << c.fault;
        EXPECT_FALSE(sources[0].needsPermission) << c.fault;
        // Both sides have to agree: no keys when there is a problem, and some when there is none.
        EXPECT_TRUE(sources[0].dedupKeys.isEmpty() == c.problem.has_value()) << c.fault;
    }

    // Outside the known folders a file is a browser's only when it looks like one; Firefox as well;
    // and a file the system fails to read says so in the system's words.
    FakeHome home;
    // Half of the file is still enough to recognize it as a bookmarks file, so it is listed as cut
    // off. The two files under Notes are not recognized and leave no row.
    home.write(".config/Thorium/Default/Bookmarks", whole.left(whole.size() / 2));
    home.write(".config/Notes/Bookmarks", "garbage that names no roots");
    home.write(".config/Notes/Deep/Bookmarks", "{\"roots\": 1}");
    // Being inside a Firefox profile is enough for this file to be listed with its problem.
    home.write(".mozilla/firefox/ab12.default-release/places.sqlite",
               "not a database, but long enough to be read");
    home.firefoxPlaces(".mozilla/firefox/cd34.work/places.sqlite", twoLinks);
    const QString failing = home.write(".config/vivaldi/Default/Bookmarks", whole);
    FaultyFileTree tree;
    // An input error is not a refusal, so the store is listed with a problem and does not ask for
    // permission.
    tree.readErrors.insert(failing, EIO);
    // The system's own text is looked up at run time, as its wording differs between systems and
    // languages.
    const std::vector<Unread> expected{
        {"Thorium", ".config/Thorium/Default/Bookmarks", "the file is cut off", false},
        {"Vivaldi", ".config/vivaldi/Default/Bookmarks", QString::fromLocal8Bit(::strerror(EIO)), false},
        {"Firefox \u00B7 default-release", ".mozilla/firefox/ab12.default-release/places.sqlite",
         "the file is damaged", false},
    };
    const QList<DetectedSource> sources = discover(home, tree);
    EXPECT_EQ(unread(home, sources), sortedUnread(expected));
    // Three unread stores and one readable one. The total also proves that the files under Notes
    // were not listed as readable stores.
    EXPECT_EQ(sources.size(), 4); // and the readable Firefox profile
}

TEST(BrowserDiscovery, StoresTheSystemRefusesToLetBeReadNeedPermission)
{
    FakeHome home;
    const QString chrome =
        home.write(".config/google-chrome/Default/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
    const QString places =
        home.firefoxPlaces(".mozilla/firefox/ab12.default-release/places.sqlite", twoLinks);
    home.firefoxPlaces(".config/mozilla/firefox/k2j4.default-esr/places.sqlite", twoLinks);
    // Names the profile whose folder will refuse to be listed.
    home.write(".config/mozilla/firefox/profiles.ini", profilesIni({{"default-esr", "k2j4.default-esr"}}));
    FaultyFileTree tree;
    // Both error numbers are tried on files, one for Chrome and one for Firefox, and a third
    // refusal is on a profile's folder. All three have to end as a need for permission with no
    // problem text.
    tree.readErrors.insert(chrome, EACCES);
    tree.readErrors.insert(places, EPERM);
    tree.listingErrors.insert(home.file(".config/mozilla/firefox/k2j4.default-esr"), EACCES);

    const std::vector<Unread> expected{
        {"Chrome", ".config/google-chrome/Default/Bookmarks", std::nullopt, true},
        {"Firefox \u00B7 default-esr", ".config/mozilla/firefox/k2j4.default-esr/places.sqlite", std::nullopt,
         true},
        {"Firefox \u00B7 default-release", ".mozilla/firefox/ab12.default-release/places.sqlite",
         std::nullopt, true},
    };
    EXPECT_EQ(unread(home, discover(home, tree)), sortedUnread(expected));
}

TEST(BrowserDiscovery, AStoreThatNeedsPermissionNamesTheNearestFolderThatOpensAndWhatRefuses)
{
    FakeHome home;
    home.write(".config/google-chrome/Default/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
    // Kept because the refusal is set on this very file; the other refusals are set on folders.
    const QString vivaldi =
        home.write(".config/vivaldi/Default/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
    home.write(".config/BraveSoftware/Brave-Browser/Default/Bookmarks",
               FakeHome::chromiumBookmarks(twoLinks));
    home.firefoxPlaces(".config/mozilla/firefox/k2j4.default-esr/places.sqlite", twoLinks);
    home.write(".config/mozilla/firefox/profiles.ini", profilesIni({{"default-esr", "k2j4.default-esr"}}));
    FaultyFileTree tree;
    tree.listingErrors.insert(home.file(".config/google-chrome"), EACCES); // the whole browser
    tree.readErrors.insert(vivaldi, EACCES);                               // the file alone
    tree.listingErrors.insert(home.file(".config/BraveSoftware"), EPERM);  // above the profiles
    tree.listingErrors.insert(home.file(".config/mozilla/firefox/k2j4.default-esr"), EACCES); // one profile

    // The paths are relative to the home folder and are made absolute with home.file when they are
    // compared.
    struct Expected {
        QString file;
        QString openable;
        QString refused;
    };
    // The openable folder is the one directly above whatever refuses. When .config/google-chrome
    // refuses, that is .config; when Vivaldi's file alone refuses, it is the Default folder around
    // it.
    const Expected expected[] = {
        {".config/google-chrome/Default/Bookmarks", ".config", ".config/google-chrome"},
        {".config/vivaldi/Default/Bookmarks", ".config/vivaldi/Default", ".config/vivaldi/Default/Bookmarks"},
        {".config/mozilla/firefox/k2j4.default-esr/places.sqlite", ".config/mozilla/firefox",
         ".config/mozilla/firefox/k2j4.default-esr"},
    };
    const QList<DetectedSource> sources = discover(home, tree);
    // Here the refusal is on BraveSoftware, one level above Brave-Browser. Refusing Brave-Browser
    // itself would have given a source that needs permission.
    ASSERT_EQ(sources.size(), 3) << "Brave's folder cannot be listed: nothing of it is known";
    for (const Expected& e : expected) {
        // Looked up by file, so the order of the sources does not matter.
        const auto source = std::find_if(sources.cbegin(), sources.cend(), [&](const DetectedSource& s) {
            return s.fileURL == home.file(e.file);
        });
        // Has to stop the test here, because the iterator is dereferenced next.
        ASSERT_NE(source, sources.cend()) << e.file.toStdString();
        EXPECT_TRUE(source->needsPermission) << e.file.toStdString();
        EXPECT_EQ(source->openableFolder, home.file(e.openable)) << e.file.toStdString();
        EXPECT_EQ(source->refusedPath, home.file(e.refused)) << e.file.toStdString();
    }
}

TEST(BrowserDiscovery, SandboxedChromiumFamilyBrowsersAreFoundAndNamedByTheirKind)
{
    struct Layout {
        const char* file; // relative to the home folder
        const char* title;
        BrowserKind kind;
    };
    // Each layout is tried in a home of its own, so there is one install of the browser and the
    // title carries no mark for Snap or Flatpak.
    const Layout layouts[] = {
        {".var/app/com.google.Chrome/config/google-chrome/Default/Bookmarks", "Chrome", BrowserKind::chrome},
        {".var/app/org.chromium.Chromium/config/chromium/Default/Bookmarks", "Chromium",
         BrowserKind::chromium},
        {".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/Bookmarks", "Brave",
         BrowserKind::brave},
        {".var/app/com.microsoft.Edge/config/microsoft-edge/Default/Bookmarks", "Edge", BrowserKind::edge},
        {".var/app/com.vivaldi.Vivaldi/config/vivaldi/Default/Bookmarks", "Vivaldi", BrowserKind::vivaldi},
        {".var/app/com.opera.Opera/config/opera/Bookmarks", "Opera", BrowserKind::opera},
        {"snap/chromium/common/chromium/Default/Bookmarks", "Chromium", BrowserKind::chromium},
        {"snap/brave/current/.config/BraveSoftware/Brave-Browser/Default/Bookmarks", "Brave",
         BrowserKind::brave},
        {"snap/opera/current/.config/opera/Bookmarks", "Opera", BrowserKind::opera},
        // A Flatpak browser of no known kind is named by its application's name.
        {".var/app/org.example.Thorium/config/thorium/Default/Bookmarks", "Thorium",
         BrowserKind::otherChromium},
    };
    for (const Layout& layout : layouts) {
        FakeHome home;
        QString file = layout.file;
        if (file.startsWith("snap/") && file.contains("/current/")) {
            // "current" is Snap's link to the installed revision's folder.
            file.replace("/current/", "/2417/");
            QDir().mkpath(home.file(file.section('/', 0, 1)));
            // The link's target is relative, so it leads to the folder 2417 beside it. For Brave,
            // snap/brave/current leads to snap/brave/2417, where the store is written below.
            ASSERT_TRUE(QFile::link("2417", home.file(file.section('/', 0, 1) + "/current")));
        }
        home.write(file, FakeHome::chromiumBookmarks(twoLinks));
        // The path with "current" is expected, although the file was written under 2417: a store
        // is reported by the path through the link.
        const std::vector<Seen> expected{{layout.title, layout.file, 2, false, layout.kind}};
        EXPECT_EQ(seen(home, discover(home)), expected) << layout.file;
    }

    // A sandboxed profile the system refuses to let be listed needs permission, as an installed one does.
    FakeHome home;
    home.write(".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/Bookmarks",
               FakeHome::chromiumBookmarks(twoLinks));
    FaultyFileTree tree;
    // The refusal is on the folder above the profiles, so the Default profile in the expected row
    // is assumed and not seen.
    tree.listingErrors.insert(home.file(".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser"),
                              EACCES);
    const std::vector<Seen> expected{
        {"Brave", ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/Bookmarks",
         std::nullopt, true, BrowserKind::brave}};
    EXPECT_EQ(seen(home, discover(home, tree)), expected);
}

TEST(BrowserDiscovery, InstallsOfOneBrowserAreToldApartOnlyWhenThereAreSeveral)
{
    FakeHome home;
    // Firefox installed natively, from Snap and from Flatpak, each with a profile of the same name.
    home.firefoxPlaces(".mozilla/firefox/a1.default-esr/places.sqlite", twoLinks);
    // This Snap profile lies in the older .mozilla folder; the Snap one in the test of both
    // Firefox folders lies under .config.
    home.firefoxPlaces("snap/firefox/common/.mozilla/firefox/b2.default-esr/places.sqlite", twoLinks);
    home.firefoxPlaces(".var/app/org.mozilla.firefox/.mozilla/firefox/c3.default-esr/places.sqlite",
                       twoLinks);
    // Chromium natively and from Flatpak, where it has a second profile.
    home.write(".config/chromium/Default/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
    home.write(".var/app/org.chromium.Chromium/config/chromium/Default/Bookmarks",
               FakeHome::chromiumBookmarks(twoLinks));
    home.write(".var/app/org.chromium.Chromium/config/chromium/Profile 1/Bookmarks",
               FakeHome::chromiumBookmarks(twoLinks));
    // Written in the Flatpak's own folder, so it names that install's second profile and not one
    // of the native Chromium.
    home.write(".var/app/org.chromium.Chromium/config/chromium/Local State",
               FakeHome::localState("Profile 1", "Work"));
    // Opera from Snap and from Flatpak only; Brave from Flatpak only.
    home.write("snap/opera/current/.config/opera/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
    // Opera has no native install, yet two sandboxed ones are already enough for both to be
    // marked.
    home.write(".var/app/com.opera.Opera/config/opera/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
    home.write(".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/Bookmarks",
               FakeHome::chromiumBookmarks(twoLinks));

    // All the stores here are readable and hold the same two links, so count and permission are
    // fixed and title, file and kind are left to vary.
    const auto found = [](QString title, QString file, BrowserKind kind) {
        return Seen{title, file, 2, false, kind};
    };
    // A native install stays unmarked even beside others. The mark follows the browser's name and
    // comes before the profile, as in "Chromium (Flatpak) · Work". Brave has a single install and
    // therefore no mark.
    const std::vector<Seen> expected{
        found("Firefox \u00B7 default-esr", ".mozilla/firefox/a1.default-esr/places.sqlite",
              BrowserKind::firefox),
        found("Firefox (Snap) \u00B7 default-esr",
              "snap/firefox/common/.mozilla/firefox/b2.default-esr/places.sqlite", BrowserKind::firefox),
        found("Firefox (Flatpak) \u00B7 default-esr",
              ".var/app/org.mozilla.firefox/.mozilla/firefox/c3.default-esr/places.sqlite",
              BrowserKind::firefox),
        found("Chromium", ".config/chromium/Default/Bookmarks", BrowserKind::chromium),
        found("Chromium (Flatpak)", ".var/app/org.chromium.Chromium/config/chromium/Default/Bookmarks",
              BrowserKind::chromium),
        found("Chromium (Flatpak) \u00B7 Work",
              ".var/app/org.chromium.Chromium/config/chromium/Profile 1/Bookmarks", BrowserKind::chromium),
        found("Opera (Snap)", "snap/opera/current/.config/opera/Bookmarks", BrowserKind::opera),
        found("Opera (Flatpak)", ".var/app/com.opera.Opera/config/opera/Bookmarks", BrowserKind::opera),
        found("Brave", ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/Bookmarks",
              BrowserKind::brave),
    };
    const QList<DetectedSource> sources = discover(home);
    EXPECT_EQ(sortedByFile(seen(home, sources)), sortedByFile(expected));
    // What is said of a store names the install as well.
    const auto snapFirefox = std::find_if(sources.cbegin(), sources.cend(), [](const DetectedSource& s) {
        return s.fileURL.contains("/snap/firefox/");
    });
    ASSERT_NE(snapFirefox, sources.cend());
    // The mark is part of browserName itself and not something added when the title is put
    // together.
    EXPECT_EQ(snapFirefox->browserName, "Firefox (Snap)");
}

TEST(BrowserDiscovery, AProfileWithTheBrowsersDefaultNameIsTitledAsAnUnnamedOne)
{
    FakeHome home;
    // Current Chromium calls its first profile "Your Chromium" and marks the name as its own choice.
    home.write(".config/chromium/Local State", R"({"profile": {"info_cache": {
        "Default": {"name": "Your Chromium", "is_using_default_name": true},
        "Profile 1": {"name": "Person 2", "is_using_default_name": true},
        "Profile 2": {"name": "Travel", "is_using_default_name": false},
        "Profile 3": {"name": "Kept", "is_using_default_name": "yes"}}}})");
    struct Case {
        QString folder;
        std::optional<QString> name;
    };
    // A name marked as the browser's own choice is ignored: Default then has no name, and Profile
    // 1 is called by its folder, not "Person 2". Only a true value counts as that mark, so the
    // text "yes" leaves "Kept" in use.
    for (const Case& c : {Case{"Default", std::nullopt}, Case{"Profile 1", "Profile 1"},
                          Case{"Profile 2", "Travel"}, Case{"Profile 3", "Kept"}}) {
        // The stores written in this loop are also the ones that the search below finds, so the
        // loop has to come first.
        const QString file =
            home.write(".config/chromium/" + c.folder + "/Bookmarks", FakeHome::chromiumBookmarks(twoLinks));
        EXPECT_EQ(BrowserDiscovery::profileName(file, *FileTree::system()), c.name) << c.folder.toStdString();
    }
    QStringList titles;
    for (const DetectedSource& source : discover(home))
        titles.append(source.title());
    titles.sort();
    // The same names seen through the whole search: the unnamed Default profile is plain
    // "Chromium" and the other three follow with their names.
    EXPECT_EQ(titles, (QStringList{"Chromium", "Chromium \u00B7 Kept", "Chromium \u00B7 Profile 1",
                                   "Chromium \u00B7 Travel"}));
}
