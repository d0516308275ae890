#pragma once

#include <string>
#include <vector>

/** Runs one program to its end or to a deadline, whichever comes first.

    The program gets exactly the environment given (nothing is inherited), stdin from
    /dev/null, and its stdout and stderr together in one pipe. Everything it prints goes to a
    log file (at most maxLogBytes) and the first maxKeptBytes are kept for the caller. It runs
    in a process group of its own, so whatever it starts goes with it: at the deadline the
    group gets SIGTERM, then SIGKILL after a grace period.

    Thread: the caller's; run() blocks for at most timeoutMs plus the grace period.
*/
class BoundedProcess
{
public:
    struct Result
    {
        bool started = false;
        bool timedOut = false;
        int exitCode = -1;      // -1 when it did not exit normally
        int signal = 0;         // the signal that ended it, if any
        std::string output;     // the beginning of what it printed
        double seconds = 0.0;
        std::string error;      // why it could not be started
    };

    static Result run (const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment,
                       const std::string& logFile,
                       int timeoutMs);

    static constexpr size_t maxKeptBytes = 8u << 20;
    static constexpr size_t maxLogBytes = 64u << 20;
    static constexpr int graceMs = 3000;
};
