// A launcher's ear for the session tests: listens on the root window for
// startup notification messages (_NET_STARTUP_INFO_BEGIN, then
// _NET_STARTUP_INFO, 20 bytes each up to a NUL), prints "ready" once it
// listens and then each whole message on a line of its own, and stays until
// it is ended or the display goes.
//   startup-messages

#include "x_atom.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// A message longer than this is no launcher's.
constexpr std::size_t kMaxMessage = 4096;

} // namespace

int main()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        std::fputs("startup-messages: cannot connect to the display\n", stderr);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t begin = Atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(c, "_NET_STARTUP_INFO");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    // A reply after the request: the server has taken the mask.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::puts("ready");
    std::fflush(stdout);

    // Messages in progress, by the window that sends them.
    std::map<xcb_window_t, std::string> partial;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->format == 8 && (message->type == begin || message->type == more)) {
                std::string& text = partial[message->window];
                if (message->type == begin)
                    text.clear();
                const char* data = reinterpret_cast<const char*>(message->data.data8);
                const std::size_t length = strnlen(data, 20);
                text.append(data, length);
                if (length < 20 || text.size() > kMaxMessage) {
                    std::printf("%s\n", text.c_str());
                    std::fflush(stdout);
                    partial.erase(message->window);
                }
            }
        }
        std::free(event);
    }
    return 0;
}
