/*
 * Spawns a program with its output on a pipe, then loops between checking for its exit, checking
 * the deadline and draining the pipe into the log and the result. The loop ends when the program
 * is gone and its output has been read, or when time runs out, in which case the process group is
 * signalled and the child reaped. Elapsed times come from a steady clock, so changes to the system
 * time do not move the deadline.
 */
#include "BoundedProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    using Clock = std::chrono::steady_clock;

    // The result borrows the strings' own buffers, so the source vector must outlive it and stay
    // unchanged. The closing null pointer is how posix_spawn finds the end of the list.
    std::vector<char*> pointers (const std::vector<std::string>& strings)
    {
        std::vector<char*> p;

        for (const auto& s : strings)
            p.push_back (const_cast<char*> (s.c_str()));

        p.push_back (nullptr);
        return p;
    }

    int millisecondsSince (Clock::time_point start)
    {
        return (int) std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
    }

    /** Waits for the child for at most ms milliseconds; true once it has been reaped. */
    bool reap (pid_t pid, int& status, int ms)
    {
        // The child is polled because waitpid has no timeout of its own. The time is checked after
        // waitpid, so the child is looked at least once even when ms is 0.
        const auto start = Clock::now();

        for (;;)
        {
            const auto r = waitpid (pid, &status, WNOHANG);

            if (r == pid || (r < 0 && errno != EINTR))
                return true;

            if (millisecondsSince (start) >= ms)
                return false;

            usleep (20000);
        }
    }
}

BoundedProcess::Result BoundedProcess::run (const std::vector<std::string>& argv,
                                            const std::vector<std::string>& environment,
                                            const std::string& logFile,
                                            int timeoutMs)
{
    Result result;
    const auto start = Clock::now();

    if (argv.empty())
    {
        result.error = "no program given";
        return result;
    }

    int pipeFds[2];

    // Close-on-exec keeps both pipe ends out of the new program; the copies that dup2 makes as
    // descriptors 1 and 2 do not carry the flag and stay open.
    if (pipe2 (pipeFds, O_CLOEXEC) != 0)
    {
        result.error = std::string ("pipe: ") + std::strerror (errno);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2 (&actions, pipeFds[1], 2);

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 means a new group whose id is the child's pid, which is what lets kill (-pid) reach
    // it below.
    posix_spawnattr_setpgroup (&attributes, 0);

    sigset_t none, all;
    sigemptyset (&none);
    sigfillset (&all);
    // A signal mask and ignored signals survive exec, so both are reset; otherwise the program
    // could start with SIGTERM blocked or ignored.
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &all);

    auto args = pointers (argv);
    auto env = pointers (environment);
    pid_t pid = -1;
    // There is no PATH search, so argv[0] has to be a usable path. The error comes back as the
    // return value, not in errno.
    const auto spawned = posix_spawn (&pid, argv.front().c_str(), &actions, &attributes, args.data(), env.data());

    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    // The parent must drop its write end, or read would never report end of file.
    close (pipeFds[1]);

    if (spawned != 0)
    {
        close (pipeFds[0]);
        result.error = argv.front() + ": " + std::strerror (spawned);
        return result;
    }

    result.started = true;
    std::ofstream log (logFile, std::ios::binary | std::ios::trunc);
    size_t logged = 0;
    char chunk[65536];
    int status = 0;
    bool exited = false;
    auto exitedAt = Clock::now();

    for (;;)
    {
        if (! exited)
        {
            const auto r = waitpid (pid, &status, WNOHANG);

            if (r == pid || (r < 0 && errno != EINTR))
            {
                exited = true;
                exitedAt = Clock::now();
            }
        }

        // Once the program is gone, what it wrote is read for a moment longer; a child of its
        // own that keeps the pipe open does not hold us up.
        if (exited && millisecondsSince (exitedAt) > 1000)
            break;

        const auto left = timeoutMs - millisecondsSince (start);

        if (! exited && left <= 0)
        {
            result.timedOut = true;
            break;
        }

        pollfd p { pipeFds[0], POLLIN, 0 };
        // Waiting at most 200 ms lets waitpid run regularly even when the program is silent. With
        // 90 ms left the wait is 90 ms.
        const auto ready = poll (&p, 1, exited ? 50 : std::clamp (left, 1, 200));

        if (ready < 0 && errno != EINTR)
            break;

        if (ready <= 0)
            continue;

        const auto n = read (pipeFds[0], chunk, sizeof (chunk));

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
        {
            if (exited)
                break;

            usleep (20000);   // every writer closed; the program is about to exit
            continue;
        }

        // Past either limit the pipe is still read and the surplus dropped, so the program does
        // not block on a full pipe. With 100 bytes of room and 4096 read, 100 are written.
        if (logged < maxLogBytes)
        {
            const auto take = std::min ((size_t) n, maxLogBytes - logged);
            log.write (chunk, (std::streamsize) take);
            logged += take;
        }

        if (result.output.size() < maxKeptBytes)
            result.output.append (chunk, std::min ((size_t) n, maxKeptBytes - result.output.size()));
    }

    close (pipeFds[0]);

    if (result.timedOut)
    {
        // timedOut is set only while the child is unreaped, so its pid cannot have been reused by
        // another process.
        kill (-pid, SIGTERM);

        if (! reap (pid, status, graceMs))
        {
            kill (-pid, SIGKILL);
            reap (pid, status, graceMs);
        }
    }

    // After a deadline exitCode stays -1 even if the program answered SIGTERM with a normal exit.
    if (WIFEXITED (status) && ! result.timedOut)
        result.exitCode = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        result.signal = WTERMSIG (status);

    result.seconds = millisecondsSince (start) / 1000.0;
    log << "\n[" << argv.front() << (result.timedOut ? ": stopped at the deadline" : ": exit " + std::to_string (result.exitCode))
        << " after " << result.seconds << " s]\n";
    return result;
}
