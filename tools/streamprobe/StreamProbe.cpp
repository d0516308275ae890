// stream_probe [--seconds N] [--no-load] [--no-realtime] [--channels C] [--block B] [--rate R]
//
// One real MainProcessor logs in at the stand-in website and streams 24-bit FLAC through the
// stand-in server's echo, in real time: an audio thread (SCHED_FIFO when the system allows it,
// as hosts run theirs) calls processBlock once per block period by the real clock, while the
// session, "CTS", the Sender and the message thread run as in the product. Unless --no-load,
// one busy thread per CPU of the process's CPU set keeps every core loaded (so run it under
// taskset to leave other cores alone).
//
// Reports, over the blocks played while streaming: the time each processBlock took (mean, p50,
// p99, p99.9, worst, also as a share of the block's duration), and how many blocks made a
// voluntary context switch (the thread blocked: a lock, a wait or a sleep) or an involuntary one
// (preempted). Default: 16 channels of 64 samples at 96 kHz for 20 seconds.

#include "plugin/MainProcessor.h"
#include "testing/SessionTestSupport.h"
#include "testing/StreamSessionAccess.h"
#include "StandinAudioEcho.h"
#include "StandinServer.h"
#include "StandinWebsite.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using Msg = ClientAudio::msg_base;

namespace
{
    struct Options
    {
        double seconds = 20.0;
        bool load = true;
        bool realtime = true;
        int channels = 16;
        int block = 64;
        int rate = 96000;
    };

    int formatFor (int rate)
    {
        switch (rate)
        {
            case 44100: return 1;
            case 48000: return 2;
            case 88200: return 3;
            default:    return 4;   // FLAC, 96 kHz, 24 bit
        }
    }

    int64_t nowNs()
    {
        timespec t {};
        clock_gettime (CLOCK_MONOTONIC, &t);
        return (int64_t) t.tv_sec * 1000000000 + t.tv_nsec;
    }

    void sleepUntil (int64_t ns)
    {
        timespec t { (time_t) (ns / 1000000000), (long) (ns % 1000000000) };
        while (clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {}
    }

    void switches (long& voluntary, long& involuntary)
    {
        rusage u {};
        getrusage (RUSAGE_THREAD, &u);
        voluntary = u.ru_nvcsw;
        involuntary = u.ru_nivcsw;
    }

    /** Keeps one CPU of the process's set busy until stopped. */
    class Loader
    {
    public:
        explicit Loader (int cpu)
        {
            thread = std::thread ([this, cpu]
            {
                cpu_set_t set;
                CPU_ZERO (&set);
                CPU_SET (cpu, &set);
                pthread_setaffinity_np (pthread_self(), sizeof (set), &set);
                volatile double x = 1.0;

                while (! stop.load (std::memory_order_relaxed))
                    for (int i = 0; i < 10000; ++i)
                        x = x * 1.0000001 + 1.0e-9;
            });
        }

        ~Loader()
        {
            stop = true;
            thread.join();
        }

    private:
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    double percentile (std::vector<double> sorted, double p)
    {
        if (sorted.empty())
            return 0.0;

        const auto i = (size_t) std::min<double> ((double) sorted.size() - 1, std::ceil (p / 100.0 * (double) sorted.size()) - 1);
        return sorted[i];
    }
}

int main (int argc, char** argv)
{
    Options opt;

    for (int i = 1; i < argc; ++i)
    {
        const std::string a (argv[i]);

        if (a == "--seconds" && i + 1 < argc)        opt.seconds = std::max (0.5, std::atof (argv[++i]));
        else if (a == "--no-load")                   opt.load = false;
        else if (a == "--no-realtime")               opt.realtime = false;
        else if (a == "--channels" && i + 1 < argc)  opt.channels = std::clamp (std::atoi (argv[++i]), 1, 16);
        else if (a == "--block" && i + 1 < argc)     opt.block = std::clamp (std::atoi (argv[++i]), 16, 4096);
        else if (a == "--rate" && i + 1 < argc)      opt.rate = std::atoi (argv[++i]);
        else
        {
            std::fprintf (stderr, "usage: stream_probe [--seconds N] [--no-load] [--no-realtime] [--channels C] [--block B] [--rate R]\n");
            return 2;
        }
    }

    if (opt.rate != 44100 && opt.rate != 48000 && opt.rate != 88200)
        opt.rate = 96000;

    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const juce::String credential = "probe:" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    StandinWebsite site { credential };
    StandinServer server;
    StandinAudioEcho echo { server, 0.5 };

    auto options = sessiontest::optionsIn (folder.getFile());
    options.websiteBase = site.getBaseUrl();
    options.websiteCredential = credential;
    options.treeExecutor = nullptr;
    auto processor = std::make_unique<MainProcessor> (options);
    auto& session = processor->getSession();

    auto& settings = session.getUserSettings();
    settings.setValue ("email", "player@example.com");
    settings.setValue ("password", juce::Base64::toBase64 ("Probe-Secret-7"));
    settings.setValue ("setServerAddr", "yes");
    settings.setValue ("serverAddr", "127.0.0.1");
    settings.setValue ("serverPort", server.getPort());
    settings.setValue ("format", formatFor (opt.rate));
    settings.setValue ("delaySize", 2);
    session.delayMs = UserSettings::delayMsForId (2);

    processor->prepareToPlay (opt.rate, opt.block);
    session.prepare (opt.rate, opt.block, opt.channels, opt.channels);

    const auto blockNs = (int64_t) std::llround (opt.block * 1.0e9 / opt.rate);
    std::atomic<bool> running { true }, measuring { false };
    std::vector<double> micros;
    micros.reserve ((size_t) (opt.seconds * 1.0e9 / (double) blockNs) + 1024);
    long voluntaryBlocks = 0, involuntaryBlocks = 0;
    bool gotRealtime = false;

    // The host's audio thread: one block per period by the real clock, the input a quiet tone.
    std::thread audio ([&]
    {
        if (opt.realtime)
        {
            sched_param p {};
            p.sched_priority = 70;
            gotRealtime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &p) == 0;
        }

        juce::AudioBuffer<float> buffer (opt.channels, opt.block);
        int64_t position = 0;
        auto next = nowNs();

        while (running.load (std::memory_order_relaxed))
        {
            next += blockNs;
            sleepUntil (next);

            for (int ch = 0; ch < opt.channels; ++ch)
            {
                auto* d = buffer.getWritePointer (ch);
                for (int i = 0; i < opt.block; ++i)
                    d[i] = 0.25f * (float) std::sin (2.0 * M_PI * 440.0 * (double) (position + i) / opt.rate + ch);
            }

            PlayState play;
            play.hasPosition = true;
            play.isPlaying = true;
            play.timeInSamples = position;

            long v0 = 0, i0 = 0, v1 = 0, i1 = 0;
            switches (v0, i0);
            const auto t0 = nowNs();
            session.processBlock (buffer, play);
            const auto t1 = nowNs();
            switches (v1, i1);
            position += opt.block;

            if (measuring.load (std::memory_order_relaxed) && micros.size() < micros.capacity())
            {
                micros.push_back ((double) (t1 - t0) / 1000.0);
                voluntaryBlocks += v1 > v0 ? 1 : 0;
                involuntaryBlocks += i1 > i0 ? 1 : 0;
            }

            // A late block is played at once, as a host that fell behind would.
            if (nowNs() > next + 4 * blockNs)
                next = nowNs();
        }
    });

    auto stopAudio = [&]
    {
        running = false;
        audio.join();
    };

    session.getThreadPool().addJob ([&session] { session.connectToServer(); });

    if (! sessiontest::pumpUntil ([&] { return session.getConnectionState() == 2; }, 10000))
    {
        std::fprintf (stderr, "stream_probe: no grant (%s)\n", session.getStatusText().toRawUTF8());
        stopAudio();
        return 1;
    }

    session.sendConfig();
    session.reset (1);

    if (! sessiontest::pumpUntil ([&] { return session.getStreamState() == 2; }, 15000))
    {
        std::fprintf (stderr, "stream_probe: the stream did not start (state %d)\n", session.getStreamState());
        stopAudio();
        return 1;
    }

    std::vector<std::unique_ptr<Loader>> loaders;
    size_t loadedCpus = 0;

    if (opt.load)
    {
        cpu_set_t set;
        CPU_ZERO (&set);
        sched_getaffinity (0, sizeof (set), &set);

        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET (cpu, &set))
                loaders.push_back (std::make_unique<Loader> (cpu));

        loadedCpus = loaders.size();
    }

    sessiontest::pump (500);   // the load settles
    measuring = true;
    sessiontest::pump ((int) (opt.seconds * 1000.0));
    measuring = false;
    const bool streaming = session.getStreamState() == 2;
    loaders.clear();
    stopAudio();

    std::vector<double> sorted (micros);
    std::sort (sorted.begin(), sorted.end());
    double sum = 0.0;
    for (auto m : sorted)
        sum += m;

    const auto blockUs = (double) blockNs / 1000.0;
    const auto mean = sorted.empty() ? 0.0 : sum / (double) sorted.size();
    const auto share = [&] (double us) { return 100.0 * us / blockUs; };

    std::printf ("stream_probe: %d channels x %d samples at %d Hz (block %.1f us), %s audio thread, %zu loaded CPUs, %.1f s\n",
                 opt.channels, opt.block, opt.rate, blockUs, gotRealtime ? "SCHED_FIFO" : "normal", loadedCpus, opt.seconds);
    std::printf ("  blocks measured        %zu (still streaming: %s, underflow: %s)\n", sorted.size(),
                 streaming ? "yes" : "no", session.downlinkUnderflow.load() ? "yes" : "no");
    std::printf ("  processBlock mean      %8.2f us  %6.2f %% of the block\n", mean, share (mean));
    for (auto p : { 50.0, 99.0, 99.9 })
        std::printf ("  processBlock p%-5g    %8.2f us  %6.2f %%\n", p, percentile (sorted, p), share (percentile (sorted, p)));
    std::printf ("  processBlock worst     %8.2f us  %6.2f %%\n", sorted.empty() ? 0.0 : sorted.back(), share (sorted.empty() ? 0.0 : sorted.back()));
    std::printf ("  blocks with a voluntary context switch    %ld\n", voluntaryBlocks);
    std::printf ("  blocks with an involuntary context switch %ld\n", involuntaryBlocks);

    processor.reset();
    return streaming && ! sorted.empty() ? 0 : 1;
}
