// xtest-keys: presses and releases keys by their X keycodes through the XTEST
// extension, as a keyboard would: the keycode alone, no keysym lookup, so
// right Ctrl, the keypad with NumLock off and keypad Enter come out as
// themselves.
//   xtest-keys tap 27 105 83      press and release each in turn
//   xtest-keys press 37 / release 37
//   xtest-keys grab-once 107      as a window manager's key binding: takes
//                                 the next press of the key, lets the
//                                 keyboard go at once and ends, so the
//                                 release goes to the focused window; says
//                                 "ready" once the grab is in place

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/select.h>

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

// Waits at most 20 s for the press.
int GrabOnce(Display* display, long keycode)
{
    const Window root = DefaultRootWindow(display);
    XGrabKey(display, static_cast<int>(keycode), AnyModifier, root, True, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);
    const int fd = ConnectionNumber(display);
    for (int waited = 0; waited < 200; ++waited) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress && event.xkey.keycode == static_cast<unsigned>(keycode)) {
                XUngrabKeyboard(display, CurrentTime);
                XUngrabKey(display, static_cast<int>(keycode), AnyModifier, root);
                XSync(display, False);
                return 0;
            }
        }
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        timeval tick{0, 100000};
        select(fd + 1, &read, nullptr, nullptr, &tick);
    }
    std::fputs("xtest-keys: the key was not pressed\n", stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "tap") != 0 && std::strcmp(argv[1], "press") != 0 &&
                     std::strcmp(argv[1], "release") != 0 && std::strcmp(argv[1], "grab-once") != 0)) {
        std::fputs("usage: xtest-keys tap|press|release KEYCODE... | grab-once KEYCODE\n", stderr);
        return 2;
    }
    const std::unique_ptr<Display, CloseDisplay> display(XOpenDisplay(nullptr));
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display.get(), &event, &error, &major, &minor)) {
        std::fputs("xtest-keys: no X display with the XTEST extension\n", stderr);
        return 1;
    }
    if (std::strcmp(argv[1], "grab-once") == 0) {
        char* end = nullptr;
        const long keycode = std::strtol(argv[2], &end, 10);
        if (*end != '\0' || keycode < 8 || keycode > 255) {
            std::fprintf(stderr, "xtest-keys: %s is no keycode (8..255)\n", argv[2]);
            return 2;
        }
        return GrabOnce(display.get(), keycode);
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
