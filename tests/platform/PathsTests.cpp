#include "platform/core/Paths.h"

#include <QDir>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Sets environment variables for one scope and puts back what was there.
class Environment {
public:
    void set(const char* name, const QByteArray& value)
    {
        m_saved.append({name, qgetenv(name)});
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~Environment()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first);
            else
                qputenv(it->first, it->second);
        }
    }

private:
    QList<std::pair<const char*, QByteArray>> m_saved;
};

} // namespace

// A library that could not be saved when a session ended is kept in the state folder, else in the
// cache folder, as the XDG rules place them (a relative variable is ignored); never in the runtime
// folder, which logging out empties. A library folder named through the variable keeps it itself.
TEST(Paths, UnsavedLibrariesGoToTheStateFolderThenTheCache)
{
    const QString home = QDir::homePath();
    const struct {
        const char* name;
        QByteArray state, cache, library;
        QStringList folders;
    } cases[] = {
        {"defaults",
         QByteArray(),
         QByteArray(),
         QByteArray(),
         {home + "/.local/state/Tidewell", home + "/.cache/Tidewell"}},
        {"XDG folders",
         "/srv/state",
         "/srv/cache/",
         QByteArray(),
         {"/srv/state/Tidewell", "/srv/cache/Tidewell"}},
        {"relative XDG folders are ignored",
         "state",
         "",
         QByteArray(),
         {home + "/.local/state/Tidewell", home + "/.cache/Tidewell"}},
        {"a named library folder", "/srv/state", "/srv/cache", "/data/shots/", {"/data/shots"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Environment environment;
        environment.set("XDG_STATE_HOME", c.state);
        environment.set("XDG_CACHE_HOME", c.cache);
        environment.set("XDG_RUNTIME_DIR", "/run/user/1000");
        environment.set("TIDEWELL_LIBRARY_DIR", c.library);
        EXPECT_EQ(Paths::unsavedLibraryFolders(), c.folders);
        EXPECT_EQ(Paths::isLibraryFolderNamed(), !c.library.isNull());
    }
}
