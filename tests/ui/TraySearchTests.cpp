#include "platform/core/Settings.h"
#include "ui/search/TraySearch.h"

#include <gtest/gtest.h>

#include <functional>

TEST(TraySearch, TheIconShowsUnlessTheSettingTurnsItOff)
{
    const struct {
        const char* stored;
        std::function<void(Settings&)> store;
        bool shown;
    } cases[] = {
        {"nothing", [](Settings&) {}, true},
        {"true", [](Settings& settings) { settings.setBoolean(TraySearch::settingKey, true); }, true},
        {"false", [](Settings& settings) { settings.setBoolean(TraySearch::settingKey, false); }, false},
        // A value of another type is not a choice the person made.
        {"0", [](Settings& settings) { settings.setInteger(TraySearch::settingKey, 0); }, true},
        {"\"false\"", [](Settings& settings) { settings.setString(TraySearch::settingKey, "false"); }, true},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<Settings> settings = Settings::inMemory();
        c.store(*settings);
        EXPECT_EQ(TraySearch::isShownBy(*settings), c.shown) << c.stored;
    }
}
