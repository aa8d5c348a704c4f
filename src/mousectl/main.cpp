// halcyrix-mousectl: scripting and diagnosis companion of halcyrix-mouse.

#include "mousectl/commands.h"
#include "hid/hid_controllers.h"
#include "platform/quit_on_signals.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Printed to standard output for help with exit status 0, and to standard error with status 2
// after the error line when the command is missing or unknown.
constexpr std::string_view kUsage =
    "Usage: halcyrix-mousectl COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  init [DIR]   prepare a data folder as the program does at start-up: create\n"
    "               config.ini from config-set.ini, complete it, load or recreate\n"
    "               the five profiles and the macro library; print what was done.\n"
    "               Without DIR the program's own data folder is used.\n"
    "  show FILE    print a profile (.pro) or the macro library (macro.mlb)\n"
    "               in readable form; fails on a damaged file.\n"
    "  list         list the HID devices; marks the receiver and whether it can\n"
    "               be opened\n"
    "  apply FILE [SECONDS]\n"
    "               write a profile to the mouse and wait (default 15 s, at\n"
    "               most 3600) until\n"
    "               it confirms; exit status 0 only when it did\n"
    "  use N        apply profile N (1 to 5): the running halcyrix-mouse applies\n"
    "               it as its Apply does; when none runs, the user's saved\n"
    "               profile N is written here. Either way it becomes the\n"
    "               current one first, and the command waits (at most 15 s)\n"
    "               until the mouse confirms it.\n"
    "               Exit status: 0 applied, 1 not applied (no receiver, the\n"
    "               mouse did not take it, a file unread or unsaved) or\n"
    "               interrupted, 2 no profile number, 3 the running program\n"
    "               did not take the request or tell the outcome, 4 the\n"
    "               running program is busy (a dialog is open)\n"
    "  status [--json] [--follow]\n"
    "               print the mouse's state: receiver connected, battery as the\n"
    "               window shows it (or unknown), charging, the profile in use and\n"
    "               its CPI level. The running halcyrix-mouse answers; when none\n"
    "               runs, the command opens the receiver and waits up to 3 s for\n"
    "               the mouse's first report. --json: one JSON object per line\n"
    "               (keys for a waybar custom module). --follow: a new line at\n"
    "               each change, pushed by the running program; never opens the\n"
    "               receiver, prints a not-running state while no program runs\n"
    "               and waits for one. Exit status: 0 shown (receiver connected;\n"
    "               --follow: ended by a signal), 1 no receiver or interrupted,\n"
    "               2 wrong arguments, 3 the running program did not answer, does\n"
    "               not know the request (started before this command was\n"
    "               installed) or sent an unreadable answer\n"
    "  watch        print battery, charging and CPI-level reports as they come\n"
    "  --help       show this text\n"
    "\n"
    "The receiver is looked for among the hidraw devices and, when\n"
    "HALCYRIX_VIRTUAL_DEVICE_DIR is set, among the virtual devices in that folder\n"
    "(see halcyrix-virtual-mouse).\n";

} // namespace

int main(int argc, char** argv)
{
    // argv[0] is skipped, so args[0] is the command and the rest are its arguments.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string_view command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    // init takes at most one folder; with more arguments it falls through to the unknown-command
    // message at the end.
    if (command == "init" && args.size() <= 2) {
        std::optional<std::filesystem::path> folder;
        if (args.size() == 2)
            folder = std::filesystem::path(args[1]);
        return halcyrix::RunInit(folder, std::cout, std::cerr);
    }
    // show needs exactly one file; any other count also ends at the unknown-command message.
    if (command == "show" && args.size() == 2)
        return halcyrix::RunShow(std::filesystem::path(args[1]), std::cout, std::cerr);

    if (command == "use") {
        const std::vector<std::string_view> numbers(args.begin() + 1, args.end());
        // The number is checked before any Qt object exists, so a wrong call fails with kUseUsage
        // without touching the receiver or the running program; `use 7 x` prints the rule followed
        // by , not "7" "x".
        const auto profile = halcyrix::ParseUseArguments(numbers);
        if (!profile) {
            std::cerr << "halcyrix-mousectl: use takes one profile number from 1 to 5";
            if (!numbers.empty()) {
                std::cerr << ", not";
                for (const std::string_view number : numbers)
                    std::cerr << " \"" << number << "\"";
            }
            std::cerr << "\n";
            return halcyrix::kUseUsage;
        }
        // The application is built only for commands that wait in an event loop, and signal
        // handling is set up once it exists, so SIGINT and SIGTERM end the wait and the command
        // can report the interruption.
        QCoreApplication app(argc, argv);
        halcyrix::QuitOnSignals({SIGINT, SIGTERM});
        return halcyrix::RunUse(*profile, std::cout, std::cerr);
    }

    if (command == "status") {
        // Options are checked first here too, so wrong ones end with kStatusUsage before anything
        // is opened.
        const auto options = halcyrix::ParseStatusArguments({args.begin() + 1, args.end()});
        if (!options) {
            std::cerr << "halcyrix-mousectl: status takes --json and --follow, each at most once\n";
            return halcyrix::kStatusUsage;
        }
        QCoreApplication app(argc, argv);
        halcyrix::QuitOnSignals({SIGINT, SIGTERM});
        return halcyrix::RunStatus(*options, std::cout, std::cerr);
    }

    // apply takes a file and optionally a number of seconds; any other count falls through to the
    // usage error.
    const bool apply = command == "apply" && (args.size() == 2 || args.size() == 3);
    if (command == "list" || command == "watch" || apply) {
        QCoreApplication app(argc, argv);
        // Ctrl-C ends `watch` through the normal exit path.
        halcyrix::QuitOnSignals({SIGINT, SIGTERM});
        // list, watch and apply share one system HID controller, made after the application and
        // the signal handling exist.
        const auto controller = halcyrix::MakeSystemHidController();
        // The commands look at the devices once: every device must be listed by then.
        controller->AwaitPendingDevices(QDeadlineTimer::Forever);
        if (command == "list")
            return halcyrix::RunList(*controller, std::cout);
        if (command == "watch")
            return halcyrix::RunWatch(*controller, std::cout, std::cerr);
        // 15 seconds is the default wait for the mouse's confirmation; a third argument replaces
        // it only when ParseApplySeconds accepts it, otherwise the command ends with status 2.
        int seconds = 15;
        if (args.size() == 3) {
            const auto parsed = halcyrix::ParseApplySeconds(args[2]);
            if (!parsed) {
                std::cerr << "halcyrix-mousectl: SECONDS must be a whole number from 1 to " << halcyrix::kMaxApplySeconds
                          << ", not \"" << args[2] << "\"\n";
                return 2;
            }
            seconds = *parsed;
        }
        return halcyrix::RunApply(*controller, std::filesystem::path(args[1]), seconds, std::cout, std::cerr);
    }

    // Anything else, including a known command with the wrong number of arguments, ends here with
    // status 2.
    std::cerr << "halcyrix-mousectl: unknown command or wrong arguments: " << command << "\n\n" << kUsage;
    return 2;
}
