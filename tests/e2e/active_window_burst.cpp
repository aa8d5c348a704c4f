// A window manager's burst of activations for the session tests: sets the
// root window's _NET_ACTIVE_WINDOW COUNT times, cycling through the OTHER
// windows and ending on LAST. Each change waits for the server to have made
// it, so that every one comes as a notice of its own.
//   active-window-burst COUNT LAST OTHER...

#include "x_atom.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool WindowId(const char* text, std::uint32_t& id)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 0);
    id = static_cast<std::uint32_t>(value);
    return end != text && *end == '\0' && value <= 0xFFFFFFFFUL;
}

} // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const long count = argc > 3 ? std::strtol(argv[1], &end, 10) : 0;
    std::uint32_t last = 0;
    std::vector<std::uint32_t> others(static_cast<std::size_t>(argc > 3 ? argc - 3 : 0));
    bool ok = count >= 1 && count <= 100000 && *end == '\0' && WindowId(argv[2], last);
    for (std::size_t i = 0; ok && i < others.size(); ++i)
        ok = WindowId(argv[3 + i], others[i]);
    if (!ok) {
        std::fputs("usage: active-window-burst COUNT LAST OTHER...\n", stderr);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        std::fputs("active-window-burst: no X display\n", stderr);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW");
    for (long i = 0; i < count; ++i) {
        const std::uint32_t window = i == count - 1 ? last : others[static_cast<std::size_t>(i) % others.size()];
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, active, XCB_ATOM_WINDOW, 32, 1, &window);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    const int error = xcb_connection_has_error(c);
    xcb_disconnect(c);
    return error == 0 ? 0 : 1;
}
