/* halcyrix-wl-window: a native Wayland window with a chosen app id, for the
 * session tests: it maps one xdg-shell toplevel, prints "mapped" once the
 * compositor has its first frame, and stays until the compositor closes it
 * or it is ended.
 *
 *   halcyrix-wl-window APP_ID */

#define _GNU_SOURCE

#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <errno.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

/* XRGB8888 takes 4 bytes a pixel: a stride of 1280 and a buffer of 1280 × 200 = 256000 bytes. */
enum { kWidth = 320, kHeight = 200, kStride = kWidth * 4 };

/* `configured` is set by the first xdg_surface configure, `mapped` once a buffer is attached and
   committed, and `closed` by the toplevel's close event, which ends the main loop. */
struct window_state {
    struct wl_compositor* compositor;
    struct wl_shm* shm;
    struct xdg_wm_base* wm_base;
    struct wl_surface* surface;
    struct wl_buffer* buffer;
    bool configured, mapped, closed;
};

static void wm_base_ping(void* data, struct xdg_wm_base* wm_base, uint32_t serial)
{
    (void)data;
    /* Answering each ping keeps the compositor from treating the client as unresponsive. */
    xdg_wm_base_pong(wm_base, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = {wm_base_ping};

/* Binds version 1 of each interface, whatever version is advertised. */
static void registry_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t version)
{
    struct window_state* state = data;
    (void)version;
    if (strcmp(interface, wl_compositor_interface.name) == 0) {
        state->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 1);
    } else if (strcmp(interface, wl_shm_interface.name) == 0) {
        state->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
        state->wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(state->wm_base, &wm_base_listener, state);
    }
}

static void registry_global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {registry_global, registry_global_remove};

/* Every configure is acknowledged; the first one lets the window show its frame. */
static void surface_configure(void* data, struct xdg_surface* xdg_surface, uint32_t serial)
{
    struct window_state* state = data;
    xdg_surface_ack_configure(xdg_surface, serial);
    state->configured = true;
}

static const struct xdg_surface_listener surface_listener = {surface_configure};

/* The suggested size is ignored; the window stays 320 × 200. */
static void toplevel_configure(void* data, struct xdg_toplevel* toplevel, int32_t width, int32_t height,
                               struct wl_array* states)
{
    (void)data, (void)toplevel, (void)width, (void)height, (void)states;
}

static void toplevel_close(void* data, struct xdg_toplevel* toplevel)
{
    struct window_state* state = data;
    (void)toplevel;
    state->closed = true;
}

static const struct xdg_toplevel_listener toplevel_listener = {.configure = toplevel_configure, .close = toplevel_close};

/* One grey frame in shared memory. */
static struct wl_buffer* make_buffer(struct wl_shm* shm)
{
    /* Each byte set to 0x80 gives an even grey. The mapping is removed before the pool is made,
       and the fd is closed after the buffer, which still holds the memory. */
    const size_t size = (size_t)kStride * kHeight;
    const int fd = memfd_create("halcyrix-wl-window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, (off_t)size) != 0)
        return NULL;
    void* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return NULL;
    }
    memset(pixels, 0x80, size);
    munmap(pixels, size);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)size);
    struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, kStride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: halcyrix-wl-window APP_ID\n");
        return 2;
    }
    /* NULL connects to the display named by the environment. */
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "halcyrix-wl-window: no Wayland display\n");
        return 1;
    }
    struct window_state state = {0};
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &state);
    /* The round trip makes sure every global has been announced and bound before the check below. */
    wl_display_roundtrip(display);
    if (state.compositor == NULL || state.shm == NULL || state.wm_base == NULL) {
        fprintf(stderr, "halcyrix-wl-window: the compositor lacks wl_compositor, wl_shm or xdg_wm_base\n");
        return 1;
    }

    state.surface = wl_compositor_create_surface(state.compositor);
    struct xdg_surface* xdg_surface = xdg_wm_base_get_xdg_surface(state.wm_base, state.surface);
    xdg_surface_add_listener(xdg_surface, &surface_listener, &state);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg_surface);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, &state);
    xdg_toplevel_set_app_id(toplevel, argv[1]);
    xdg_toplevel_set_title(toplevel, argv[1]);
    /* A commit with no buffer asks for the first configure; a buffer may be attached only after
       that configure has been acknowledged. */
    wl_surface_commit(state.surface);

    /* The buffer is made and attached once, on the first pass after a configure. "mapped" is
       printed only after the commit has been flushed to the compositor. */
    while (!state.closed && wl_display_dispatch(display) >= 0) {
        if (state.configured && !state.mapped) {
            state.buffer = make_buffer(state.shm);
            if (state.buffer == NULL) {
                fprintf(stderr, "halcyrix-wl-window: no shared memory: %s\n", strerror(errno));
                return 1;
            }
            wl_surface_attach(state.surface, state.buffer, 0, 0);
            wl_surface_commit(state.surface);
            wl_display_flush(display);
            state.mapped = true;
            printf("mapped\n");
            fflush(stdout);
        }
    }
    /* Reached when the compositor closes the window or the connection fails; both exit with 0. */
    wl_display_disconnect(display);
    return 0;
}
