// Fuzz target: the track-source link. An input is a series of operations on up to four source
// connections of one AudioSourceMgr (no sockets: each frame goes to the connection as its reader
// would hand it over):
//   op byte: bits 0-1 the connection, bits 2-3 the kind
//     kind 0, 1  a frame: two length bytes (little endian, cut to what is left), then the payload
//     kind 2     the connection is lost (a later frame on it comes from a fresh connection)
//     kind 3     an audio block: server channel (bits 4-7) routed to a channel of that
//                connection's source, then one flag byte and four position bytes
// Every block read must hold finite samples only, and nothing may crash or misbehave.
//
// The manager is built once and emptied after each input (every connection lost, routes reset).
// zita-resampler designs a filter table for each pair of rates and frees it with its last user,
// so a source registered at an odd rate would redesign it in every input that uses that rate:
// the harness keeps one converter per source rate it has seen (at most 64) to keep the table,
// which changes nothing the manager does or computes. For the same reason it holds one idle link
// (see IdleLink).
//
// With clang and -DFERROLUX_FUZZ=ON this is a libFuzzer target; otherwise a replay program over
// the seed corpus (testing/FuzzReplayMain.h).

#include "link/FramedConnection.h"
#include "sources/AudioSourceMgr.h"

#include "SourceAudioIntf.pb.h"

#include <google/protobuf/stubs/logging.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

// The harness's own scan of every block read: its outcome never varies short of a finding, so
// clang's coverage (a traced comparison per sample) would add cost and no guidance, and the
// block is the harness's own array. Not inlined: in its caller it would be instrumented again.
#if defined (__clang__)
 #define SOURCE_FUZZ_UNTRACED __attribute__ ((noinline, no_sanitize ("coverage", "address")))
#else
 #define SOURCE_FUZZ_UNTRACED
#endif

namespace
{
    SOURCE_FUZZ_UNTRACED bool allFinite (const float* samples, int n)
    {
        // An infinity or a NaN has every exponent bit set; one test at the end, so the loop
        // has no branch and vectorises.
        uint32_t nonFinite = 0;

        for (int k = 0; k < n; ++k)
        {
            uint32_t bits;
            std::memcpy (&bits, samples + k, sizeof (bits));
            nonFinite |= (uint32_t) ((bits & 0x7f800000u) == 0x7f800000u);
        }

        return nonFinite == 0;
    }

    /** A link that is never dialled. The reactor that links' sockets register with goes with
        the last link, and the manager drops every link at the end of each input: holding one
        link for the whole run keeps the reactor, as the links of a running plug-in do, where
        each input would otherwise make and free an epoll instance. */
    struct IdleLink : FramedConnection
    {
        void messageReceived (const juce::MemoryBlock&) override {}
    };

    struct Harness
    {
        IdleLink idleLink;
        // A low DAW rate keeps each source's rings small (32 Ki samples a channel):
        // filling them is most of what a registration costs. Other source rates still convert.
        std::atomic<double> dawRate { 16000.0 };
        std::atomic<int> dawBlock { 512 };
        AudioSourceMgr mgr { 0, dawRate, dawBlock };   // never listens
        std::array<FramedConnection*, 4> conns {};
        std::array<float, 256> block {};
        std::map<double, RateConverter> filterTables;

        // A REG_REQ is peeked at on an arena with a fixed first block: a parse then allocates
        // nothing, where a plain message would free and reallocate its members every frame.
        alignas (16) std::array<char, 16384> arenaBlock {};
        google::protobuf::Arena arena { arenaOptions (arenaBlock) };

        // The registered sources as the manager lists them, listed again only after a registration
        // or a loss rather than for every audio block.
        std::vector<AudioSourceMgr::ConnectedSource> sources;
        bool sourcesStale = true;

        static google::protobuf::ArenaOptions arenaOptions (std::array<char, 16384>& block)
        {
            google::protobuf::ArenaOptions options;
            options.initial_block = block.data();
            options.initial_block_size = block.size();
            return options;
        }

        // True for a registration request: only such a frame can change the sources (any other
        // one is dropped or only adds samples).
        bool peekRegistration (const uint8_t* frame, size_t len)
        {
            auto* peek = google::protobuf::Arena::CreateMessage<SourceAudio::msg_base> (&arena);
            const auto isRegistration = peek->ParseFromArray (frame, (int) len) && peek->id() == SourceAudio::msg_base::REG_REQ;

            if (isRegistration)
                keepFilterTable (peek->register_req().sample_rate());

            arena.Reset();
            return isRegistration;
        }

        void keepFilterTable (double rate)
        {
            if (! (rate >= 8000.0 && rate <= 384000.0) || rate == dawRate.load() || filterTables.count (rate) != 0)
                return;

            if (filterTables.size() >= 64)
                filterTables.clear();

            try
            {
                filterTables[rate].prepare (rate, dawRate.load());
            }
            catch (const std::exception&)
            {
                filterTables.erase (rate);
            }
        }

        Harness() { google::protobuf::SetLogHandler (nullptr); }   // its complaints about bad UTF-8 names

        FramedConnection& connection (int i)
        {
            if (conns[(size_t) i] == nullptr)
                conns[(size_t) i] = mgr.acceptUnconnected();

            return *conns[(size_t) i];
        }

        void lose (int i)
        {
            if (conns[(size_t) i] != nullptr)
            {
                mgr.loseConnection (*conns[(size_t) i]);
                sourcesStale = true;
            }

            conns[(size_t) i] = nullptr;
        }

        void pull (int i, int ch, uint8_t flags, uint32_t position)
        {
            // Route the channel to one of the registered sources (a channel index one past its
            // last now and then), or to nothing when none is registered.
            if (sourcesStale)
            {
                sources = mgr.getConnectedSources();
                sourcesStale = false;

                // Only the names and channel counts are used: holding the pipelines would keep a
                // retired one alive past the manager's release (and hide a use after it).
                for (auto& s : sources)
                    s.pipeline.reset();
            }

            AudioSourceMgr::Route route;

            if (! sources.empty())
            {
                const auto& s = sources[(size_t) i % sources.size()];
                route = { AudioSourceMgr::Route::qlSource, -1, s.name, (int) (flags >> 4) % (s.numChannels + 1) };
            }

            mgr.setRoute (ch, route);

            PlayState play;
            play.hasPosition = (flags & 1) != 0;
            play.isPlaying = (flags & 2) != 0;
            play.timeInSamples = (int64_t) position - ((flags & 4) != 0 ? (int64_t) 1 << 31 : 0);
            const auto n = 1 + (int) (flags >> 3) * 8;

            mgr.pullAligned (ch, route, block.data(), n, play);

            if (! allFinite (block.data(), n))
                std::abort();

            mgr.remeasureShift();
        }

        void run (const uint8_t* data, size_t size)
        {
            size_t pos = 0;

            while (pos < size)
            {
                const auto op = data[pos++];
                const int i = op & 3;

                switch ((op >> 2) & 3)
                {
                    case 0:
                    case 1:
                    {
                        size_t len = 0;

                        if (pos + 2 <= size)
                            len = (size_t) data[pos] | ((size_t) data[pos + 1] << 8);

                        pos = std::min (size, pos + 2);
                        len = std::min (len, size - pos);
                        const auto registration = peekRegistration (data + pos, len);
                        mgr.deliverFrame (connection (i), juce::MemoryBlock (data + pos, len));
                        sourcesStale = sourcesStale || registration;
                        pos += len;
                        mgr.remeasureShift();   // what the Session thread does between frames: retired pipelines go
                        break;
                    }
                    case 2:
                        lose (i);
                        break;
                    default:
                    {
                        uint8_t flags = 0;
                        uint32_t position = 0;

                        if (pos < size)
                            flags = data[pos++];

                        for (int b = 0; b < 4 && pos < size; ++b)
                            position |= (uint32_t) data[pos++] << (8 * b);

                        pull (i, op >> 4, flags, position);
                        break;
                    }
                }
            }

            // Back to an empty manager for the next input.
            for (int k = 0; k < (int) conns.size(); ++k)
                lose (k);

            mgr.resetRoutes (0);

            // Nothing the harness allocated outlives the input (libFuzzer runs an input again to
            // look for a leak when it ends with more allocations than frees).
            sources.clear();
            sources.shrink_to_fit();
            sourcesStale = true;

            // A stopped block, as the audio thread would read it, so that the shift returns to 0
            // (taken only while stopped) and nothing measured here reaches the next input.
            PlayState stopped;
            stopped.hasPosition = true;
            mgr.pullAligned (0, {}, block.data(), 1, stopped);
            mgr.remeasureShift();

            // The next input must meet the manager as the first one did.
            if (! mgr.getConnectedSources().empty() || mgr.hasTrackSourceRoute() || mgr.getShift() != 0)
                std::abort();
        }
    };

    Harness& harness()
    {
        static Harness h;
        return h;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    harness().run (data, size);
    return 0;
}

#if FERROLUX_FUZZ_REPLAY_MAIN
#include "testing/FuzzReplayMain.h"

int main (int argc, char** argv)
{
    return fuzzreplay::run (argc, argv, "source_fuzz", FERROLUX_FUZZ_CORPUS, 4096);
}
#endif
