#include "support/run_program.h"

#include "platform/unique_fd.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace halcyrix::test {

namespace {

std::vector<char*> Pointers(const std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (const auto& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Appends what can be read now; false once the writers have all gone.
bool ReadAvailable(int fd, std::string& text)
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0)
            text.append(chunk, static_cast<std::size_t>(n));
        else
            return n < 0 && (errno == EAGAIN || errno == EINTR);
    }
}

} // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args, const RunOptions& options)
{
    ProgramResult result;
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return result;
    UniqueFd outRead(out[0]), outWrite(out[1]);
    if (::pipe2(err, O_CLOEXEC) != 0)
        return result;
    UniqueFd errRead(err[0]), errWrite(err[1]);
    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv = Pointers(argvStrings);
    std::vector<char*> envp = options.environment ? Pointers(*options.environment) : std::vector<char*>{};
    char** const childEnv = options.environment ? envp.data() : environ;

    const pid_t pid = ::fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        // The child: only calls that are safe after a fork. It starts as a
        // shell would start it, whatever this process blocks or ignores
        // (Qt ignores SIGPIPE once it has written to a process).
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        const int input = ::open("/dev/null", O_RDONLY);
        ::dup2(input, 0);
        ::dup2(outWrite.get(), 1);
        ::dup2(errWrite.get(), 2);
        if (options.fileSizeLimit != 0) {
            const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN);  // else the write that reaches the limit ends the program
        }
        ::execvpe(program.c_str(), argv.data(), childEnv);
        ::_exit(127);
    }
    outWrite = UniqueFd();
    errWrite = UniqueFd();
    for (const UniqueFd* fd : {&outRead, &errRead})
        ::fcntl(fd->get(), F_SETFL, O_NONBLOCK);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    pollfd fds[2] = {{outRead.get(), POLLIN, 0}, {errRead.get(), POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    int status = 0;
    for (;;) {
        // A helper it started may hold the pipes open: its end is its own exit.
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && !ReadAvailable(fds[i].fd, *texts[i]))
                fds[i].fd = -1;  // poll passes over negative descriptors
        }
        if (ended == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return result;
        }
        ::poll(fds, 2, 20);
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace halcyrix::test
