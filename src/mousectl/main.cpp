// halcyrix-mousectl: scripting and diagnosis companion of halcyrix-mouse.

#include "mousectl/commands.h"

#include <iostream>
#include <string_view>
#include <vector>

namespace {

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
    "  --help       show this text\n";

} // namespace

int main(int argc, char** argv)
{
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
    if (command == "init" && args.size() <= 2) {
        std::optional<std::filesystem::path> folder;
        if (args.size() == 2)
            folder = std::filesystem::path(args[1]);
        return halcyrix::RunInit(folder, std::cout, std::cerr);
    }
    if (command == "show" && args.size() == 2)
        return halcyrix::RunShow(std::filesystem::path(args[1]), std::cout, std::cerr);

    std::cerr << "halcyrix-mousectl: unknown command or wrong arguments: " << command << "\n\n" << kUsage;
    return 2;
}
