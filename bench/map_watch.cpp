// Starts a program and measures it until the X server maps its window:
// prints "ms cpu_ms peak_kb" (time from the start to the map, the program's
// CPU time at the map, its peak resident memory half a second later), then
// ends the program. The map is taken from the server's own notification, so
// that the measurement neither polls nor takes CPU from the program.
//   map_watch --title TITLE -- COMMAND [ARGS...]      a top-level window of that title
//   map_watch --tray-icon CLASS -- COMMAND [ARGS...]  a viewable 20-29 pixel square window of that class

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(30);

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> Owned(T* reply) { return {reply, &std::free}; }

struct Wanted {
    std::string title;     // a top-level window of this title, or
    std::string trayClass; // a small viewable window of this class
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    const auto reply = Owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property)
{
    const auto reply
        = Owned(xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_ATOM_ANY, 0, 1024), nullptr));
    if (!reply)
        return {};
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

bool Viewable(xcb_connection_t* c, xcb_window_t w)
{
    const auto reply = Owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool Matches(xcb_connection_t* c, xcb_window_t w, const Wanted& wanted)
{
    if (!Viewable(c, w))
        return false;
    if (!wanted.title.empty())
        return Property(c, w, Atom(c, "_NET_WM_NAME")) == wanted.title
            || Property(c, w, XCB_ATOM_WM_NAME) == wanted.title;
    // WM_CLASS is "instance\0class\0".
    const std::string classes = Property(c, w, XCB_ATOM_WM_CLASS);
    if (classes.find(wanted.trayClass + '\0') == std::string::npos)
        return false;
    const auto geometry = Owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    return geometry && geometry->width >= 20 && geometry->width <= 29 && geometry->height >= 20
        && geometry->height <= 29;
}

// CPU time of every thread of the program so far, in ms, from the
// scheduler's nanosecond counts (utime and stime count in 10 ms ticks).
long CpuMs(pid_t pid)
{
    long long ns = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "schedstat");
        long long onCpu = 0;
        if (in >> onCpu)
            ns += onCpu;
    }
    return static_cast<long>(ns / 1'000'000);
}

long PeakKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

pid_t Start(char** argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execvp(argv[0], argv);
        std::perror(argv[0]);
        _exit(127);
    }
    return pid;
}

// Waits for the wanted window's map; false when the program ends first or
// the deadline passes.
bool WaitForMap(xcb_connection_t* c, int pidfd, const Wanted& wanted, Clock::time_point deadline)
{
    std::vector<pollfd> fds{{xcb_get_file_descriptor(c), POLLIN, 0}, {pidfd, POLLIN, 0}};
    while (Clock::now() < deadline) {
        while (const auto event = Owned(xcb_poll_for_event(c))) {
            const auto type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                // Follow each new top-level window wherever it is put (a tray
                // takes its icon into a window of its own).
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
                const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c, created->window, XCB_CW_EVENT_MASK, &mask);
                if (Matches(c, created->window, wanted))
                    return true;
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
                if (Matches(c, mapped->window, wanted))
                    return true;
            }
        }
        if (xcb_connection_has_error(c))
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        poll(fds.data(), fds.size(), static_cast<int>(std::max<long>(left.count(), 0)));
        if (fds[1].revents != 0)
            return false;
    }
    return false;
}

void Stop(pid_t pid, int pidfd)
{
    kill(pid, SIGTERM);
    pollfd ended{pidfd, POLLIN, 0};
    if (poll(&ended, 1, 5000) == 0)
        kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    Wanted wanted;
    int i = 1;
    for (; i + 1 < argc && std::string(argv[i]) != "--"; i += 2) {
        const std::string option = argv[i];
        (option == "--title" ? wanted.title : wanted.trayClass) = argv[i + 1];
    }
    if (i >= argc || std::string(argv[i]) != "--" || i + 1 >= argc || wanted.title.empty() == wanted.trayClass.empty()) {
        std::fprintf(stderr, "usage: map_watch (--title TITLE | --tray-icon CLASS) -- COMMAND [ARGS...]\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "map_watch: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The round trip makes sure the server watches before the program starts.
    free(xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask)));

    const auto start = Clock::now();
    const pid_t pid = Start(argv + i + 1);
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pid < 0 || pidfd < 0) {
        std::perror("map_watch: starting the program");
        return 1;
    }
    if (!WaitForMap(c, pidfd, wanted, start + kDeadline)) {
        int status = 0;
        const bool ended = waitpid(pid, &status, WNOHANG) == pid;
        std::fprintf(stderr, "map_watch: %s\n", ended ? "the program ended before its window was mapped"
                                                      : "no such window was mapped in time");
        if (!ended)
            Stop(pid, pidfd);
        return 1;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    const long cpu = CpuMs(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("%lld %ld %ld\n", static_cast<long long>(ms), cpu, PeakKb(pid));
    Stop(pid, pidfd);
    xcb_disconnect(c);
    return 0;
}
