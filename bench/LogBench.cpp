#include "infra/TimestampLogger.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

/*  What logging costs the thread that logs (the message thread, the session thread), measured
    call by call: the mean, the calls that waited (a voluntary context switch: a lock, the disk)
    and the longest call that the scheduler did not interrupt (on a busy machine any call may be
    preempted for a time slice, which says nothing about the code).
    - LogLineToFile: a line of the usual length while the log's file is being written and, every
      half second, synced to disk.
    - LogLineToStuckPipe: the same while the file is a pipe that nobody reads, the way a disk
      that stops answering looks.
    - FlushToDisk: writing and syncing the lines of one half second (100 lines); the message
      thread used to pay this every 500 ms, the log's own thread pays it now.
*/

namespace
{
    juce::File scratchFolder()
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("log-bench-" + juce::Uuid().toString());
        f.createDirectory();
        return f;
    }

    const juce::String line = " session, a line of about the usual length, with a number: 1234567";

    /** Times calls of f on this thread. */
    struct CallWatch
    {
        double longestMs = 0.0;
        int waited = 0;

        template <typename F>
        void time (F&& f)
        {
            rusage before {}, after {};
            getrusage (RUSAGE_THREAD, &before);
            const auto start = juce::Time::getMillisecondCounterHiRes();
            f();
            const auto ms = juce::Time::getMillisecondCounterHiRes() - start;
            getrusage (RUSAGE_THREAD, &after);

            waited += after.ru_nvcsw != before.ru_nvcsw ? 1 : 0;

            if (after.ru_nivcsw == before.ru_nivcsw)
                longestMs = juce::jmax (longestMs, ms);
        }

        void report (benchmark::State& state) const
        {
            state.counters["calls that waited"] = waited;
            state.counters["longest call ms"] = longestMs;
        }
    };

    void timeLines (benchmark::State& state, TimestampLogger& log)
    {
        CallWatch watch;

        for (auto _ : state)
            watch.time ([&log] { log.logMessage (line); });

        watch.report (state);
    }

    void BM_LogLineToFile (benchmark::State& state)
    {
        const auto folder = scratchFolder();

        {
            TimestampLogger log;
            log.setLogFile (folder.getChildFile ("log.txt"));
            timeLines (state, log);
        }

        folder.deleteRecursively();
    }

    void BM_LogLineToStuckPipe (benchmark::State& state)
    {
        const auto folder = scratchFolder();
        const auto pipe = folder.getChildFile ("log.pipe");
        ::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600);
        const auto reader = ::open (pipe.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);   // never reads

        {
            TimestampLogger log;
            log.setLogFile (pipe);
            timeLines (state, log);
        }

        ::close (reader);
        folder.deleteRecursively();
    }

    void BM_FlushToDisk (benchmark::State& state)
    {
        const auto folder = scratchFolder();

        {
            TimestampLogger log;
            log.setLogFile (folder.getChildFile ("log.txt"));
            CallWatch watch;

            for (auto _ : state)
            {
                state.PauseTiming();

                for (int i = 0; i < 100; ++i)
                    log.logMessage (line);

                state.ResumeTiming();
                watch.time ([&log] { log.flush(); });
            }

            watch.report (state);
        }

        folder.deleteRecursively();
    }
}

BENCHMARK (BM_LogLineToFile)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LogLineToStuckPipe)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FlushToDisk)->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
