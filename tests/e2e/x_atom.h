#pragma once

// The atom an X server gives `name`, for the session tests' small X
// clients; XCB_ATOM_NONE when it does not answer.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

inline xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? static_cast<xcb_atom_t>(reply->atom) : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}
