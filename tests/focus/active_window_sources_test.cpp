// The source picked for a desktop that offers none of them: a Wayland
// display that is not there, an X display that is not there, no display.

#include "focus/active_window_sources.h"
#include "focus/wlr_active_window_source.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

TEST(ActiveWindowSources, ADesktopOfferingNoneGivesASourceThatNeverReports)
{
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"", ""},
        {"WAYLAND_DISPLAY", "wayland-not-there"},
        {"DISPLAY", ":987"},
    };
    for (const auto& [name, value] : rows) {
        QProcessEnvironment environment;
        if (*name != '\0')
            environment.insert(name, value);
        QElapsedTimer clock;
        clock.start();
        const auto source = MakeActiveWindowSource(environment);
        EXPECT_FALSE(source->Available()) << name;
        EXPECT_LT(clock.elapsed(), 3000) << name << ": no display makes the start wait";
    }
}

TEST(WlrActiveWindowSource, IsUnavailableWithoutACompositor)
{
    EXPECT_FALSE(WlrActiveWindowSource("wayland-not-there").Available());
}

} // namespace
} // namespace halcyrix::test
