/* halcyrix-wl-pointer: a pointer for the Wayland session tests. It adds a
 * virtual pointer to the compositor's seat (zwlr_virtual_pointer_v1, which
 * sway and other wlroots compositors offer) and moves and clicks it as a
 * user's mouse would, so that the program gets real pointer events.
 *
 *   halcyrix-wl-pointer [COMMAND...]
 *
 * Commands: "move X Y" (absolute, in the output's logical pixels),
 * "press [BUTTON]", "release [BUTTON]", "click [BUTTON]"; BUTTON is left
 * (the default), right, middle or 1..3. Without commands it reads one command
 * a line from standard input and answers "ok" once the compositor has taken
 * it, or "error: ..." — so one pointer serves a whole test, and the seat
 * keeps a pointer between commands. */

#define _POSIX_C_SOURCE 200809L

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

// Shared by every callback and command: the registry callbacks fill in the globals, the output
// callbacks fill in the size, and main creates the pointer that run_command then drives.
struct pointer_state {
    struct wl_display* display;
    struct wl_seat* seat;
    struct wl_output* output;
    struct zwlr_virtual_pointer_manager_v1* manager;
    // The version actually bound, at most 2; main ties the pointer to the output only when this is
    // 2 or more.
    uint32_t manager_version;
    struct zwlr_virtual_pointer_v1* pointer;
    // The sizes stay zero until the compositor reports a current mode, and move refuses to run
    // while either is zero; scale starts at 1 in main because an output bound at version 1 never
    // sends a scale.
    int32_t mode_width, mode_height, scale;
};

// The listener needs this callback, but nothing here uses it: absolute positions need only the
// mode and the scale.
static void output_geometry(void* data, struct wl_output* output, int32_t x, int32_t y, int32_t physical_width,
                            int32_t physical_height, int32_t subpixel, const char* make, const char* model,
                            int32_t transform)
{
    (void)data, (void)output, (void)x, (void)y, (void)physical_width, (void)physical_height, (void)subpixel;
    (void)make, (void)model, (void)transform;
}

static void output_mode(void* data, struct wl_output* output, uint32_t flags, int32_t width, int32_t height,
                        int32_t refresh)
{
    struct pointer_state* state = data;
    (void)output, (void)refresh;
    // Only the current mode counts, so other advertised modes cannot overwrite the size; a later
    // current mode replaces the earlier one.
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        state->mode_width = width;
        state->mode_height = height;
    }
}

static void output_done(void* data, struct wl_output* output) { (void)data, (void)output; }

static void output_scale(void* data, struct wl_output* output, int32_t factor)
{
    struct pointer_state* state = data;
    (void)output;
    // A factor of zero or below becomes 1, so the division by scale in run_command never divides
    // by zero.
    state->scale = factor > 0 ? factor : 1;
}

static const struct wl_output_listener output_listener = {
    .geometry = output_geometry, .mode = output_mode, .done = output_done, .scale = output_scale};

static void registry_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t version)
{
    struct pointer_state* state = data;
    // Only the first seat and the first output are bound; version 1 of the seat is enough because
    // it is only handed to the manager.
    if (strcmp(interface, wl_seat_interface.name) == 0 && state->seat == NULL) {
        state->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    } else if (strcmp(interface, wl_output_interface.name) == 0 && state->output == NULL) {
        // Capped at 2, the version that brings the scale event, and never above what the
        // compositor offers.
        state->output = wl_registry_bind(registry, name, &wl_output_interface, version < 2 ? version : 2);
        wl_output_add_listener(state->output, &output_listener, state);
    } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        // Version 2 is what lets main create a pointer bound to one output.
        state->manager_version = version < 2 ? version : 2;
        state->manager =
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, state->manager_version);
    }
}

static void registry_global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {.global = registry_global,
                                                              .global_remove = registry_global_remove};

static uint32_t now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Monotonic milliseconds cut to the 32 bits the protocol's time field holds, so the value
    // wraps about every 49.7 days.
    return (uint32_t)((uint64_t)t.tv_sec * 1000u + (uint64_t)t.tv_nsec / 1000000u);
}

/* A whole number in [0, max]; -1 for anything else. */
static long parse_number(const char* text, long max)
{
    if (text == NULL || *text == '\0')
        return -1;
    char* end = NULL;
    errno = 0;
    // errno is cleared first because strtol sets it only on overflow; *end must be the terminator,
    // so "12px" fails while "+7" and " 7" pass.
    const long value = strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 0 || value > max)
        return -1;
    return value;
}

/* The evdev code of a button name; 0 for an unknown one. */
static uint32_t button_code(const char* name)
{
    // A NULL name means no button word was given, so left is the default.
    if (name == NULL || strcmp(name, "left") == 0 || strcmp(name, "1") == 0)
        return BTN_LEFT;
    if (strcmp(name, "middle") == 0 || strcmp(name, "2") == 0)
        return BTN_MIDDLE;
    if (strcmp(name, "right") == 0 || strcmp(name, "3") == 0)
        return BTN_RIGHT;
    return 0;
}

static void send_button(struct pointer_state* state, uint32_t button, enum wl_pointer_button_state pressed)
{
    // The frame closes the event group, so a click sends two groups: the press, then the release.
    zwlr_virtual_pointer_v1_button(state->pointer, now_ms(), button, pressed);
    zwlr_virtual_pointer_v1_frame(state->pointer);
}

/* Runs one command given as words; NULL when done, else what was wrong. */
static const char* run_command(struct pointer_state* state, char** words, int count)
{
    if (count == 0)
        return "no command";
    const char* verb = words[0];
    if (strcmp(verb, "move") == 0) {
        // The extents are the output's logical size: a 2560x1440 mode at scale 2 gives 1280x720,
        // so X runs 0..1279 and Y runs 0..719.
        const long width = state->mode_width / state->scale, height = state->mode_height / state->scale;
        if (width <= 0 || height <= 0)
            return "the output's size is unknown";
        // Exactly two numbers must follow the verb; any other word count gives -1 and the same
        // error as an out-of-range value.
        const long x = count == 3 ? parse_number(words[1], width - 1) : -1;
        const long y = count == 3 ? parse_number(words[2], height - 1) : -1;
        if (x < 0 || y < 0)
            return "move takes X and Y within the output";
        // The position is passed as x out of width, so with width 1280 an x of 640 is halfway
        // across.
        zwlr_virtual_pointer_v1_motion_absolute(state->pointer, now_ms(), (uint32_t)x, (uint32_t)y, (uint32_t)width,
                                                (uint32_t)height);
        zwlr_virtual_pointer_v1_frame(state->pointer);
    } else if (strcmp(verb, "press") == 0 || strcmp(verb, "release") == 0 || strcmp(verb, "click") == 0) {
        // "click" alone means left and "click right" names a button; three or more words give 0
        // and so the error.
        const uint32_t button = count <= 2 ? button_code(count == 2 ? words[1] : NULL) : 0;
        if (button == 0)
            return "the button is left, middle, right or 1..3";
        // press sends only the press, release sends only the release, and click sends both in that
        // order.
        if (strcmp(verb, "release") != 0)
            send_button(state, button, WL_POINTER_BUTTON_STATE_PRESSED);
        if (strcmp(verb, "press") != 0)
            send_button(state, button, WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
        return "unknown command";
    }
    // The roundtrip waits until the compositor has handled every request sent so far, which is
    // what lets "ok" mean the event was taken.
    if (wl_display_roundtrip(state->display) < 0)
        return "the compositor closed the connection";
    return NULL;
}

/* Splits argv-style words into commands at each command verb. */
static int is_verb(const char* word)
{
    // Each of these words starts a new command in run_arguments.
    return strcmp(word, "move") == 0 || strcmp(word, "press") == 0 || strcmp(word, "release") == 0
        || strcmp(word, "click") == 0;
}

static int run_arguments(struct pointer_state* state, char** words, int count)
{
    int start = 0;
    // A command runs from one verb up to the next: "move 10 20 click right" runs "move 10 20",
    // then "click right". The first word of a group is treated as the verb even when it is not
    // one, so it fails as an unknown command.
    while (start < count) {
        int end = start + 1;
        while (end < count && !is_verb(words[end]))
            ++end;
        // The first failure stops the run, so the remaining commands are never sent and the exit
        // status is 1.
        const char* problem = run_command(state, words + start, end - start);
        if (problem != NULL) {
            fprintf(stderr, "halcyrix-wl-pointer: %s: %s\n", words[start], problem);
            return 1;
        }
        start = end;
    }
    return 0;
}

static int run_lines(struct pointer_state* state)
{
    char line[256];
    while (fgets(line, sizeof line, stdin) != NULL) {
        // fgets stopped on a full buffer, so the line is reported and its tail is dropped up to
        // the newline, so that the tail is not read as a new command. A last line with no newline
        // at end of file still runs.
        if (strchr(line, '\n') == NULL && !feof(stdin)) {
            printf("error: line too long\n");
            fflush(stdout);
            int c;
            while ((c = getchar()) != '\n' && c != EOF) {
            }
            continue;
        }
        char* words[4];
        int count = 0;
        // Up to four words are kept, enough for any command; a fifth sets count to -1, so the line
        // is answered "too many words" instead of writing past words.
        for (char* word = strtok(line, " \t\r\n"); word != NULL; word = strtok(NULL, " \t\r\n")) {
            if (count == 4) {
                count = -1;
                break;
            }
            words[count++] = word;
        }
        // An empty line reaches run_command with count 0 and is answered "no command".
        const char* problem = count < 0 ? "too many words" : run_command(state, words, count);
        if (problem != NULL)
            printf("error: %s\n", problem);
        else
            printf("ok\n");
        fflush(stdout);
        // A bad command leaves the session open; only a failure that comes with a display error,
        // such as a closed connection, ends the loop with 1.
        if (problem != NULL && wl_display_get_error(state->display) != 0)
            return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    // Scale starts at 1 for outputs that never send one; the other fields start zeroed or NULL,
    // which registry_global relies on to bind only the first seat and output.
    struct pointer_state state = {.scale = 1};
    state.display = wl_display_connect(NULL);
    if (state.display == NULL) {
        fprintf(stderr, "halcyrix-wl-pointer: no Wayland display (WAYLAND_DISPLAY)\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(state.display);
    wl_registry_add_listener(registry, &registry_listener, &state);
    // Globals first, then the output's mode and scale.
    if (wl_display_roundtrip(state.display) < 0 || wl_display_roundtrip(state.display) < 0) {
        fprintf(stderr, "halcyrix-wl-pointer: the compositor closed the connection\n");
        return 1;
    }
    // A missing output is not fatal here: the pointer is still created, but move then reports that
    // the size is unknown.
    if (state.manager == NULL || state.seat == NULL) {
        fprintf(stderr, "halcyrix-wl-pointer: the compositor offers no virtual pointer (zwlr_virtual_pointer_v1)\n");
        return 1;
    }
    // Absolute positions are then within this output, whatever the layout.
    state.pointer = state.manager_version >= 2 && state.output != NULL
        ? zwlr_virtual_pointer_manager_v1_create_virtual_pointer_with_output(state.manager, state.seat, state.output)
        : zwlr_virtual_pointer_manager_v1_create_virtual_pointer(state.manager, state.seat);

    // Any argument means one-shot commands; with none, commands are read line by line from
    // standard input.
    const int status = argc > 1 ? run_arguments(&state, argv + 1, argc - 1) : run_lines(&state);

    zwlr_virtual_pointer_v1_destroy(state.pointer);
    zwlr_virtual_pointer_manager_v1_destroy(state.manager);
    // The roundtrip makes the destroy requests reach the compositor before the connection closes.
    wl_display_roundtrip(state.display);
    wl_display_disconnect(state.display);
    return status;
}
