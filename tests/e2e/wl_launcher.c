/* halcyrix-wl-launcher: a launcher's window for the Wayland session tests.
 * It maps one xdg-shell toplevel with the app id it is given and prints
 * "mapped"; then, for each line "token" on standard input, it asks the
 * compositor for an xdg-activation token for its own surface (with the
 * serial of the last input event it got, as a launcher that was clicked
 * does) and prints "token TOKEN"; for "pointer" it answers "pointer" once
 * the seat has a pointer, so that a click to come reaches the window. A compositor hands out a token that works
 * only to a client whose window is in front, which is what is tested. The
 * window asks to be maximised, so that a click anywhere falls on it.
 *
 *   halcyrix-wl-launcher APP_ID */

#define _GNU_SOURCE

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <errno.h>
#include <poll.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

/* Only the starting size, until a configure gives another. */
enum { kWidth = 320, kHeight = 200 };

/* `serial` and `has_serial` hold the last input serial; `width` and `height` give the next
   buffer's size; `resized` marks a size not yet drawn; `maximized` reflects only the latest
   configure. */
struct launcher {
    struct wl_compositor* compositor;
    struct wl_shm* shm;
    struct xdg_wm_base* wm_base;
    struct xdg_activation_v1* activation;
    struct wl_seat* seat;
    struct wl_surface* surface;
    uint32_t serial;
    bool has_pointer;
    int32_t width, height;
    bool maximized, resized;
    bool configured, mapped, closed, has_serial;
};

static void wm_base_ping(void* data, struct xdg_wm_base* wm_base, uint32_t serial)
{
    (void)data;
    xdg_wm_base_pong(wm_base, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = {wm_base_ping};

/* Input serials: the last one goes with the token request. */
static void took_serial(void* data, uint32_t serial)
{
    struct launcher* state = data;
    state->serial = serial;
    state->has_serial = true;
}

static void pointer_enter(void* data, struct wl_pointer* p, uint32_t serial, struct wl_surface* s, wl_fixed_t x,
                          wl_fixed_t y)
{
    (void)p, (void)s, (void)x, (void)y;
    took_serial(data, serial);
}
static void pointer_leave(void* data, struct wl_pointer* p, uint32_t serial, struct wl_surface* s)
{
    (void)data, (void)p, (void)serial, (void)s;
}
static void pointer_motion(void* data, struct wl_pointer* p, uint32_t time, wl_fixed_t x, wl_fixed_t y)
{
    (void)data, (void)p, (void)time, (void)x, (void)y;
}
static void pointer_button(void* data, struct wl_pointer* p, uint32_t serial, uint32_t time, uint32_t button,
                           uint32_t pressed)
{
    (void)p, (void)time, (void)button, (void)pressed;
    took_serial(data, serial);
}
static void pointer_axis(void* data, struct wl_pointer* p, uint32_t time, uint32_t axis, wl_fixed_t value)
{
    (void)data, (void)p, (void)time, (void)axis, (void)value;
}

static const struct wl_pointer_listener pointer_listener = {
    .enter = pointer_enter, .leave = pointer_leave, .motion = pointer_motion, .button = pointer_button,
    .axis = pointer_axis};

static void seat_capabilities(void* data, struct wl_seat* seat, uint32_t capabilities)
{
    struct launcher* state = data;
    /* Binds the pointer once, even if the capabilities are announced again. */
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !state->has_pointer) {
        wl_pointer_add_listener(wl_seat_get_pointer(seat), &pointer_listener, data);
        state->has_pointer = true;
    }
}
static void seat_name(void* data, struct wl_seat* seat, const char* name) { (void)data, (void)seat, (void)name; }

static const struct wl_seat_listener seat_listener = {seat_capabilities, seat_name};

static void registry_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t version)
{
    struct launcher* state = data;
    (void)version;
    if (strcmp(interface, wl_compositor_interface.name) == 0) {
        state->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 1);
    } else if (strcmp(interface, wl_shm_interface.name) == 0) {
        state->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
        state->wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(state->wm_base, &wm_base_listener, state);
    } else if (strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        state->activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
    } else if (strcmp(interface, wl_seat_interface.name) == 0 && state->seat == NULL) {
        state->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
        wl_seat_add_listener(state->seat, &seat_listener, state);
    }
}

static void registry_global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {registry_global, registry_global_remove};

static void surface_configure(void* data, struct xdg_surface* xdg_surface, uint32_t serial)
{
    struct launcher* state = data;
    xdg_surface_ack_configure(xdg_surface, serial);
    state->configured = true;
}

static const struct xdg_surface_listener surface_listener = {surface_configure};

static void toplevel_configure(void* data, struct xdg_toplevel* toplevel, int32_t width, int32_t height,
                               struct wl_array* states)
{
    struct launcher* state = data;
    (void)toplevel;
    /* Only sizes from 1 to 8192 are taken; 0 leaves the size to the client. A new size sets
       `resized`: 1920 × 1080 after 320 × 200 does, and a repeat of the same size does not. */
    if (width > 0 && height > 0 && width <= 8192 && height <= 8192 && (width != state->width || height != state->height)) {
        state->width = width;
        state->height = height;
        state->resized = true;
    }
    /* Cleared first, so a configure without the maximised state clears it. */
    state->maximized = false;
    const uint32_t* s;
    wl_array_for_each(s, states) if (*s == XDG_TOPLEVEL_STATE_MAXIMIZED) state->maximized = true;
}

static void toplevel_close(void* data, struct xdg_toplevel* toplevel)
{
    struct launcher* state = data;
    (void)toplevel;
    state->closed = true;
}

static const struct xdg_toplevel_listener toplevel_listener = {.configure = toplevel_configure, .close = toplevel_close};

static void token_done(void* data, struct xdg_activation_token_v1* token, const char* text)
{
    /* `data` is ask_token's local flag; the token object is destroyed once its text has been
       printed. */
    bool* done = data;
    printf("token %s\n", text);
    fflush(stdout);
    xdg_activation_token_v1_destroy(token);
    *done = true;
}

static const struct xdg_activation_token_v1_listener token_listener = {token_done};

/* Waits up to five seconds for the flag (an input event, a pointer that
 * came to the seat: either may still be on its way from the compositor). */
static void await_flag(struct wl_display* display, const bool* flag)
{
    /* At most 50 polls of 100 ms, so about five seconds. It returns early on a display error, and
       the flag may still be false afterwards. */
    struct pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
    for (int waited = 0; !*flag && waited < 5000; waited += 100) {
        wl_display_flush(display);
        if (poll(&fd, 1, 100) > 0 && wl_display_dispatch(display) < 0)
            return;
    }
}

static bool ask_token(struct wl_display* display, struct launcher* state)
{
    bool done = false;
    /* A token is requested even if no input serial came within the wait; the serial is attached
       only when there is one. */
    await_flag(display, &state->has_serial);
    struct xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(state->activation);
    xdg_activation_token_v1_add_listener(token, &token_listener, &done);
    xdg_activation_token_v1_set_surface(token, state->surface);
    if (state->has_serial)
        xdg_activation_token_v1_set_serial(token, state->serial, state->seat);
    xdg_activation_token_v1_commit(token);
    /* Returns false if the display fails or the window is closed before the token arrives, and
       main then exits with 1. */
    while (!done && !state->closed)
        if (wl_display_dispatch(display) < 0)
            return false;
    return done;
}

/* One grey frame in shared memory. */
static struct wl_buffer* make_buffer(struct wl_shm* shm, int32_t width, int32_t height)
{
    /* Uses the configured size: 1920 × 1080 gives a stride of 7680 and 8294400 bytes. */
    const int32_t stride = width * 4;
    const size_t size = (size_t)stride * (size_t)height;
    const int fd = memfd_create("halcyrix-wl-launcher", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, (off_t)size) != 0)
        return NULL;
    void* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return NULL;
    }
    memset(pixels, 0x60, size);
    munmap(pixels, size);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)size);
    struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: halcyrix-wl-launcher APP_ID\n");
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "halcyrix-wl-launcher: no Wayland display\n");
        return 1;
    }
    struct launcher state = {0};
    wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, &state);
    wl_display_roundtrip(display);
    if (state.compositor == NULL || state.shm == NULL || state.wm_base == NULL || state.activation == NULL) {
        fprintf(stderr, "halcyrix-wl-launcher: the compositor lacks wl_compositor, wl_shm, xdg_wm_base or "
                        "xdg_activation_v1\n");
        return 1;
    }
    state.surface = wl_compositor_create_surface(state.compositor);
    struct xdg_surface* xdg_surface = xdg_wm_base_get_xdg_surface(state.wm_base, state.surface);
    xdg_surface_add_listener(xdg_surface, &surface_listener, &state);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg_surface);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, &state);
    xdg_toplevel_set_app_id(toplevel, argv[1]);
    xdg_toplevel_set_title(toplevel, argv[1]);
    /* Asked before the first commit, so the first configure can already carry the maximised size. */
    xdg_toplevel_set_maximized(toplevel);
    state.width = kWidth;
    state.height = kHeight;
    wl_surface_commit(state.surface);
    /* Mapped once the frame fills the maximised window: a click anywhere
     * falls on it from then on. */
    while (!(state.configured && state.maximized && !state.resized && state.mapped)) {
        if (state.configured && (state.resized || !state.mapped)) {
            struct wl_buffer* buffer = make_buffer(state.shm, state.width, state.height);
            if (buffer == NULL) {
                fprintf(stderr, "halcyrix-wl-launcher: no shared memory: %s\n", strerror(errno));
                return 1;
            }
            wl_surface_attach(state.surface, buffer, 0, 0);
            wl_surface_commit(state.surface);
            state.resized = false;
            state.mapped = true;
        }
        /* A close or a display error before the window is ready ends the program with 1, so
           "mapped" is never printed. */
        if (wl_display_roundtrip(display) < 0 || state.closed)
            return 1;
    }
    printf("mapped\n");
    fflush(stdout);

    /* The display's events and the commands, whichever comes. */
    char line[64];
    /* Blocks on the compositor socket and standard input together, so ping and configure events
       are still answered while no command comes. */
    struct pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    while (!state.closed) {
        wl_display_flush(display);
        /* A signal interrupting poll only restarts it. */
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if ((fds[0].revents & POLLIN) && wl_display_dispatch(display) < 0)
            return 1;
        if (fds[0].revents & (POLLERR | POLLHUP))
            return 1;
        /* POLLHUP is handled with POLLIN: at end of input fgets returns NULL and the loop ends,
           disconnecting with 0. */
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            /* A line longer than 63 characters is read in pieces, and each piece is answered as an
               unknown command. */
            if (fgets(line, sizeof line, stdin) == NULL)
                break;
            /* Only an exact match including the newline counts, so a last line without a newline
               is an unknown command. */
            if (strcmp(line, "pointer\n") == 0) {
                await_flag(display, &state.has_pointer);
                /* Answers "error: no pointer" if no pointer appeared within the wait, instead of
                   exiting. */
                printf("%s\n", state.has_pointer ? "pointer" : "error: no pointer");
                fflush(stdout);
            } else if (strcmp(line, "token\n") == 0) {
                if (!ask_token(display, &state))
                    return 1;
            } else {
                printf("error: unknown command\n");
                fflush(stdout);
            }
        }
    }
    wl_display_disconnect(display);
    return 0;
}
