// Writes config-set.ini, the factory copy of config.ini that the program
// copies on its first start.

#include "device/receiver_identity.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write-config-set OUTPUT\n");
        return 2;
    }
    // Eight bytes hold %04X's output for a 16-bit id plus the terminator. For example, 0x1A2 is
    // written as "01A2".
    char vid[8];
    char pid[8];
    std::snprintf(vid, sizeof vid, "%04X", static_cast<unsigned>(halcyrix::DefaultVid));
    std::snprintf(pid, sizeof pid, "%04X", static_cast<unsigned>(halcyrix::DefaultPid));

    // Truncation replaces any existing file completely.
    std::ofstream out(argv[1], std::ios::trunc);
    out << "[Setting]\n"
        << "VID=" << vid << "\n"
        << "PID=" << pid << "\n"
        << "CurrentProfile=0\n"
        << "Language=-1\n"
        << "DPI Indicator=0\n"
        << "BatteryNotification=1\n"
        << "BatteryMaxVol=420\n"
        << "BatteryMinVol=300\n"
        << "BatteryDetectPercent=50\n"
        << "BatteryValidMin=0\n"
        << "BatteryValidMax=249\n";
    out.close();
    // Returns 1 if opening, any write or closing failed, since the stream's state after close
    // reflects all of them.
    return out ? 0 : 1;
}
