// xtest-keys: presses and releases keys by their X keycodes through the XTEST
// extension, as a keyboard would: the keycode alone, no keysym lookup, so
// right Ctrl, the keypad with NumLock off and keypad Enter come out as
// themselves.
//   xtest-keys tap 27 105 83      press and release each in turn
//   xtest-keys press 37 / release 37

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct CloseDisplay {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

bool Send(Display* display, long keycode, bool press)
{
    if (keycode < 8 || keycode > 255)
        return false;
    XTestFakeKeyEvent(display, static_cast<unsigned>(keycode), press ? True : False, CurrentTime);
    XSync(display, False);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "tap") != 0 && std::strcmp(argv[1], "press") != 0 &&
                     std::strcmp(argv[1], "release") != 0)) {
        std::fputs("usage: xtest-keys tap|press|release KEYCODE...\n", stderr);
        return 2;
    }
    const std::unique_ptr<Display, CloseDisplay> display(XOpenDisplay(nullptr));
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display.get(), &event, &error, &major, &minor)) {
        std::fputs("xtest-keys: no X display with the XTEST extension\n", stderr);
        return 1;
    }
    const bool tap = std::strcmp(argv[1], "tap") == 0;
    const bool press = std::strcmp(argv[1], "press") == 0;
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long keycode = std::strtol(argv[i], &end, 10);
        const bool ok = *end == '\0' && (tap ? Send(display.get(), keycode, true) && Send(display.get(), keycode, false)
                                             : Send(display.get(), keycode, press));
        if (!ok) {
            std::fprintf(stderr, "xtest-keys: %s is no keycode (8..255)\n", argv[i]);
            return 2;
        }
    }
    return 0;
}
