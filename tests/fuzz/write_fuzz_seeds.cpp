// Writes the structured fuzz seeds into a corpus folder.

#include "fuzz/fuzz_seeds.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    // Exactly one argument, the corpus folder, is accepted; anything else is a usage error with
    // exit code 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_fuzz_seeds CORPUS_FOLDER\n");
        return 2;
    }
    for (const auto& [name, bytes] : halcyrix::test::FuzzSeeds()) {
        // Each seed is written to a file named after it, replacing any earlier file; the folder
        // must already exist.
        std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The program stops at the first seed it cannot write and returns 1.
        if (!out) {
            std::fprintf(stderr, "write_fuzz_seeds: cannot write %s/%s\n", argv[1], name.c_str());
            return 1;
        }
    }
    return 0;
}
