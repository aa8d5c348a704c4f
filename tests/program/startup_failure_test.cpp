/*
 * Checks how the program reports a start that cannot go on. A status and reason go to a standard
 * error stream and to a message box, and a normal end says nothing. Exceptions thrown during start
 * are caught and turned into a failure that names the step under way. Separate checks decide from
 * the Qt platform string and display variables whether a desktop session exists. They also cover
 * which message a missing or incomplete skin folder produces.
 */
#include "program/startup_failure.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace halcyrix::test {
namespace {

// What a report wrote to its stream.
std::string Written(const std::function<void(std::FILE*)>& write)
{
    char* text = nullptr;
    std::size_t size = 0;
    // The memory stream updates text and size only when it is flushed or closed, so they are read
    // after fclose. The buffer is malloc'd by the stream and must be freed here.
    std::FILE* stream = ::open_memstream(&text, &size);
    write(stream);
    std::fclose(stream);
    std::string result(text, size);
    std::free(text);
    return result;
}

TEST(StartupExit, AFailureIsSaidOnStandardErrorAndInTheBoxWithItsStatus)
{
    std::vector<QString> boxes;
    const FailureBox box = [&](const QString& text) { boxes.push_back(text); };
    int status = -1;
    const std::string said = Written([&](std::FILE* err) {
        // The box text is left empty here, and the box still receives the reason, so an empty box
        // text falls back to the reason.
        status = ReportStartupExit({kExitInstanceUnusable, "the folder /x belongs to another user", {}}, err, box);
    });
    EXPECT_EQ(status, kExitInstanceUnusable);
    EXPECT_EQ(said, "halcyrix-mouse: the folder /x belongs to another user\n");
    EXPECT_EQ(boxes, std::vector<QString>{"the folder /x belongs to another user"});

    // An end as asked says nothing.
    EXPECT_EQ(Written([&](std::FILE* err) { status = ReportStartupExit({}, err, box); }), "");
    EXPECT_EQ(status, kExitOk);
    // Still one entry, so a successful end never opens the box.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST(StartupExit, OnTheOffscreenPlatformNoBoxWaitsForNobody)
{
    // An empty callable means a headless run cannot block on a dialog nobody will close.
    EXPECT_FALSE(DesktopFailureBox()) << "tests run offscreen";
}

TEST(StartupExit, AnExceptionEscapingTheStartIsReportedWithTheStepUnderWay)
{
    std::vector<StartupExit> reported;
    const auto report = [&](const StartupExit& exit) {
        reported.push_back(exit);
        return exit.Status;
    };
    const int status = RunGuarded(
        [](std::string& step) -> int {
            // RunGuarded reads this out-parameter after a throw to say what was under way.
            step = "loading the settings";
            throw std::runtime_error("cannot allocate");
        },
        report);
    EXPECT_EQ(status, kExitStartFailed);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].Reason.find("while loading the settings: cannot allocate"), std::string::npos)
        << reported[0].Reason;

    // A throw that is not a std::exception still ends with kExitStartFailed, and the reason says
    // its kind is unknown.
    EXPECT_EQ(RunGuarded([](std::string&) -> int { throw 42; }, report), kExitStartFailed);
    EXPECT_NE(reported.back().Reason.find("unknown kind"), std::string::npos);

    // A normal return passes its status through untouched and never calls report, so the count
    // stays at two.
    EXPECT_EQ(RunGuarded([](std::string&) { return 7; }, report), 7) << "a start that ends by itself";
    EXPECT_EQ(reported.size(), 2u);
}

TEST(StartupExit, WithoutADisplayForThePlatformTheStartEndsWithItsOwnStatus)
{
    // platform, DISPLAY, WAYLAND_DISPLAY, refused
    const struct {
        const char* platform;
        bool x11, wayland, refused;
    } rows[] = {{"", false, false, true},          {"", true, false, false},        {"", false, true, false},
                {"xcb", false, true, true},        {"xcb", true, false, false},     {"wayland", true, false, true},
                {"wayland;xcb", true, false, false}, {"wayland-egl", false, true, false},
                {"offscreen", false, false, false}, {"minimal", false, false, false},
                {"xcb:nograb", false, false, true}, {"offscreen:configfile=a.json", false, false, false}};
    // Only the part of the platform string before ':' counts, and a list such as "wayland;xcb"
    // accepts any display it names. "offscreen" and "minimal" need no display, and an empty
    // platform accepts either variable.
    for (const auto& r : rows) {
        const auto exit = NoDesktopSession(r.platform, r.x11, r.wayland);
        ASSERT_EQ(exit.has_value(), r.refused) << r.platform << " " << r.x11 << r.wayland;
        if (exit) {
            EXPECT_EQ(exit->Status, kExitNoDesktop);
            EXPECT_TRUE(exit->Failed());
        }
    }
    EXPECT_NE(NoDesktopSession("", false, false)->Reason.find("neither DISPLAY nor WAYLAND_DISPLAY is set"),
              std::string::npos);
    EXPECT_NE(NoDesktopSession("xcb", false, true)->Reason.find("only WAYLAND_DISPLAY is set"), std::string::npos);
}

TEST(StartupExit, NoSkinSaysNoSkinFilesInTheBoxAndWhatIsMissingOnStandardError)
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string()) + "/";
    // An empty folder has no skin_config.ini, so the reason says it does not exist.
    StartupExit exit = NoSkinFailure(folder);
    EXPECT_EQ(exit.Status, kExitStartFailed);
    EXPECT_EQ(exit.BoxText, "No Skin Files!!");
    EXPECT_NE(exit.Reason.find("skin_config.ini does not exist"), std::string::npos) << exit.Reason;

    // Once the ini exists, the reason names the bitmap it points to that is missing.
    WriteText(dir / "skin_config.ini", "[SCREEN]\nNormal=frame.bmp\n");
    exit = NoSkinFailure(folder);
    EXPECT_NE(exit.Reason.find("frame.bmp"), std::string::npos) << exit.Reason;
}

} // namespace
} // namespace halcyrix::test
