// Main of the hidraw tests: they need umockdev's preload library, so the
// program starts itself again under umockdev-wrapper when it is not loaded.

// GLib first: Qt's keyword macros would break its headers.
#include <umockdev.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <vector>

int main(int argc, char** argv)
{
    // The preload library cannot be asked before a testbed exists: mark the
    // second start ourselves.
    if (std::getenv("HALCYRIX_UNDER_UMOCKDEV") == nullptr) {
        ::setenv("HALCYRIX_UNDER_UMOCKDEV", "1", 1);
        std::vector<char*> args{const_cast<char*>(UMOCKDEV_WRAPPER)};
        args.insert(args.end(), argv, argv + argc);
        args.push_back(nullptr);
        ::execv(UMOCKDEV_WRAPPER, args.data());
        perror("umockdev-wrapper");
        return 1;
    }
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
