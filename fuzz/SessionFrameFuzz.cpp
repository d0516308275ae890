// Fuzz target: arbitrary bytes through the frame reader of the server link, then every frame
// (and the whole input as one payload) through the message parser and the Session's
// dispatcher, on a real Session whose sends go to a sink. The processor is built once; after
// each input the connection is lost as a dropped link loses it, so inputs do not depend on
// each other and a finding replays alone.
//
// With clang and -DFERROLUX_FUZZ=ON this is a libFuzzer target. Otherwise it builds as a
// replay program: `session_fuzz [--iterations N] [--seed S] [files...]` runs the given files
// and a bounded, seeded series of generated inputs (random bytes and mutated valid frames).

#include "link/FramedConnection.h"
#include "plugin/MainProcessor.h"
#include "testing/SessionTestAccess.h"

#include "ClientAudioIntf.pb.h"

#include <google/protobuf/stubs/logging.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    /** True when a length-delimited field at the top level of a payload claims more bytes than
        are left: protobuf then refuses the payload whatever the field is, since it needs those
        bytes. The fields before it are read as protobuf reads them (a varint, 8 or 4 bytes, a
        length and its bytes); anything else (a group, a wire type that does not exist, a cut or
        overlong varint) answers false and leaves the verdict to protobuf.

        Such a payload is the costliest thing an input can hold: when the field is a message, a
        string inside it may claim up to 50 MB, which protobuf reserves before it finds the
        bytes missing, and under ASan that reservation takes milliseconds. The fuzz target
        therefore does not parse it; the replay program parses it and checks the refusal.
    */
   #if defined (__clang__)
    __attribute__ ((no_sanitize ("coverage")))   // the harness's own scan is no coverage to chase
   #endif
    bool claimsMoreThanItHolds (const uint8_t* data, size_t size)
    {
        size_t pos = 0;

        auto readVarint = [&] (uint64_t& value, int maxBytes)
        {
            value = 0;

            for (int i = 0; i < maxBytes && pos < size; ++i)
            {
                const auto b = data[pos++];
                value |= (uint64_t) (b & 0x7f) << (7 * i);

                if ((b & 0x80) == 0)
                    return true;
            }

            return false;
        };

        while (pos < size)
        {
            uint64_t tag = 0, value = 0;

            if (! readVarint (tag, 5))
                return false;

            switch (tag & 7)
            {
                case 0:  if (! readVarint (value, 10)) return false; break;
                case 1:  if (size - pos < 8) return false; pos += 8; break;
                case 5:  if (size - pos < 4) return false; pos += 4; break;
                case 2:
                    if (! readVarint (value, 10))
                        return false;

                    if (value > size - pos)
                        return true;

                    pos += (size_t) value;
                    break;
                default: return false;
            }
        }

        return false;
    }

    /** Drops what the session sends; while tracing, notes the ids in order. */
    class TraceSink : public MessageSink
    {
    public:
        void take (std::shared_ptr<ClientAudio::msg_base> msg, bool) override
        {
            if (tracing)
                trace.push_back ((int) msg->id());
        }

        bool tracing = false;
        std::vector<int> trace;
    };

    struct Harness
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        juce::TemporaryFile folder;
        std::unique_ptr<MainProcessor> processor;
        std::unique_ptr<SessionTestAccess> access;
        std::shared_ptr<TraceSink> sink = std::make_shared<TraceSink>();

        Harness()
        {
            google::protobuf::SetLogHandler (nullptr);   // the wire format's complaints about bad text
            folder.getFile().createDirectory();
            SessionOptions o;
            o.userDataDir = folder.getFile().getChildFile ("user");
            o.commonDataDir = folder.getFile().getChildFile ("common");
            o.userDataDir.createDirectory();
            o.commonDataDir.createDirectory();
            o.fetchServerListAtStart = false;
            o.sink = sink;
            o.treeExecutor = [] (std::function<void()> f) { f(); };
            o.hostDescription = "Fuzz Host";
            processor = std::make_unique<MainProcessor> (o);
            processor->prepareToPlay (48000.0, 512);
            access = std::make_unique<SessionTestAccess> (processor->getSession());
            access->takeOverSessionThread();
            settle();
        }

        ~Harness()
        {
            access.reset();
            processor.reset();
            folder.getFile().deleteRecursively();
        }

        FrameDecoder decoder { 64 * 1024 };
        std::vector<std::shared_ptr<ClientAudio::msg_base>> messages;

        void parse (const void* data, size_t size)
        {
            const bool refused = claimsMoreThanItHolds (static_cast<const uint8_t*> (data), size);

           #if ! FERROLUX_FUZZ_REPLAY_MAIN
            if (refused)
                return;
           #endif

            auto msg = std::make_shared<ClientAudio::msg_base>();
            const bool parsed = msg->ParseFromArray (data, (int) size);

            if (parsed && refused)
            {
                std::cerr << "session_fuzz: protobuf took a payload whose field claims more bytes than it holds" << std::endl;
                std::abort();
            }

            if (parsed)
                messages.push_back (std::move (msg));
        }

        // Runs what the messages queued for the Session thread and for the message thread
        // until both are idle.
        void settle()
        {
            for (int rounds = 0; rounds < 64; ++rounds)
            {
                bool ran = access->runQueuedWork() > 0;

                while (juce::dispatchNextMessageOnSystemQueue (true))
                    ran = true;

                if (! ran)
                    break;
            }
        }

        // Every frame, then the whole input as one payload, through the dispatcher; then the
        // connection ends as a lost link ends it, so each input starts from the same session.
        // This thread is the Session thread (no hand-over per input: it cost more than the
        // messages themselves).
        void run (const uint8_t* data, size_t size)
        {
            const int state = size > 0 ? 1 + (data[0] & 1) : 2;
            messages.clear();
            decoder.reset();
            decoder.feed (data, size, [&] (juce::MemoryBlock&& frame) { parse (frame.getData(), frame.getSize()); });
            parse (data, size);

            if (messages.empty())
                return;

            sink->trace.clear();
            access->deliverHere (messages, [&]
            {
                access->forceConnectionState (state);
                access->setStreamState (state == 2 ? 2 : 0);
                access->setCodecConfirmed (true);
            });
            // What the input left behind, beside what it sent.
            auto& session = processor->getSession();
            sink->trace.insert (sink->trace.end(), { -1, session.getConnectionState(), (int) session.getEquipList().size(),
                                                     session.getConfiguredRack().getNumChildren(),
                                                     (int) session.getStatusText().hashCode(), (int) session.getNoticeText().hashCode(),
                                                     (int) session.getServerName().hashCode() });

            settle();

            // What "CTS" (every 5 ms) and the tick (every 33 ms, from a grant on) do: they used to
            // run during a slow input and hardly ever catch a fast one, so each runs here once.
            access->processOutboundHere();

            if (access->tickHere())
                settle();

            access->loseConnectionHere();
            settle();

            // Freed here rather than at the next input: libFuzzer takes an input that ends
            // with more allocations than frees for a possible leak and runs it again.
            messages.clear();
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
namespace
{
    /** A valid frame of a message with a random id, then a few random byte flips. */
    std::string mutatedFrame (std::mt19937& rng)
    {
        ClientAudio::msg_base msg;
        std::uniform_int_distribution<int> id (-2, 72);
        msg.set_id ((ClientAudio::msg_base::id_e) id (rng));

        switch (rng() % 8)
        {
            case 0: { auto* r = msg.mutable_conn_rsp(); r->set_granted (rng() & 1); r->set_info ("blocked");
                      for (int i = 0; i < (int) (rng() % 6); ++i) { auto* e = r->add_equip_list(); e->set_equip_id ((int) (rng() % 300) - 50); e->set_num_indicators ((int) rng()); e->set_short_name ("UA_1176_1"); e->set_model ("UA_1176"); }
                      auto* c = r->add_chain_list(); c->set_chain_id ((int) rng()); for (int i = 0; i < (int) (rng() % 14); ++i) { auto* row = c->add_rows(); row->set_left ((int) (rng() % 20)); } break; }
            case 1: { auto* m = msg.mutable_indicator(); m->set_equip_id ((int) (rng() % 20)); m->set_index ((int) rng()); m->set_value ((rng() & 1) ? 1.99 : std::nan ("")); m->set_display ("x"); break; }
            case 2: { auto* m = msg.mutable_configure(); for (int i = 0; i < (int) (rng() % 10); ++i) { auto* r = m->add_rows(); r->set_left ((int) (rng() % 210)); r->set_right ((int) (rng() % 210)); } break; }
            case 3: { auto* m = msg.mutable_status_rsp(); m->set_credits (std::numeric_limits<float>::infinity()); for (int i = 0; i < 3; ++i) { auto* s = m->add_status_list(); s->set_equip_id ((int) (rng() % 20)); s->set_minutes_per_credit (-0.0); } break; }
            case 4: { auto* m = msg.mutable_audio_link_ind(); m->set_index ((int) rng()); m->set_level_left (std::nanf ("")); break; }
            case 5: { auto* m = msg.mutable_splash_screen(); m->set_show (true); m->set_reset_stream (rng() & 1); m->set_msg ("\x01\r\n notice"); break; }
            case 6: { auto* m = msg.mutable_idle_status(); m->set_idle_secs ((int) rng()); m->set_removal_secs ((int) rng()); break; }
            default: { auto* m = msg.mutable_queue_size(); m->add_queue_ms (std::nan ("")); m->set_underflow (true); break; }
        }

        std::string payload = msg.SerializeAsString();

        for (int flips = (int) (rng() % 3); flips > 0 && ! payload.empty(); --flips)
            payload[rng() % payload.size()] = (char) rng();

        std::string frame (8, '\0');
        const uint32_t magic = (rng() % 16 == 0) ? (uint32_t) rng() : 0xF2B49E2Cu;
        const uint32_t size = (rng() % 16 == 0) ? (uint32_t) rng() : (uint32_t) payload.size();

        for (int i = 0; i < 4; ++i)
        {
            frame[(size_t) i] = (char) (magic >> (8 * i));
            frame[(size_t) i + 4] = (char) (size >> (8 * i));
        }

        return frame + payload;
    }
}

int main (int argc, char** argv)
{
    int iterations = 2000;
    unsigned seed = 12345;
    std::vector<std::string> files;

    for (int i = 1; i < argc; ++i)
    {
        const std::string a (argv[i]);

        if (a == "--iterations" && i + 1 < argc)  iterations = std::atoi (argv[++i]);
        else if (a == "--seed" && i + 1 < argc)   seed = (unsigned) std::strtoul (argv[++i], nullptr, 10);
        else                                      files.push_back (a);
    }

    for (const auto& f : files)
    {
        juce::MemoryBlock block;
        juce::File (f).loadFileAsData (block);
        LLVMFuzzerTestOneInput (static_cast<const uint8_t*> (block.getData()), block.getSize());
    }

    std::mt19937 rng (seed);
    std::vector<std::string> inputs;
    std::vector<std::vector<int>> traces;
    harness().sink->tracing = true;

    for (int i = 0; i < iterations; ++i)
    {
        std::string input;

        if (i % 4 == 0)
        {
            input.resize (rng() % 512);
            for (auto& c : input)
                c = (char) rng();
        }
        else
        {
            for (int frames = 1 + (int) (rng() % 4); frames > 0; --frames)
                input += mutatedFrame (rng);
        }

        harness().sink->trace.clear();
        LLVMFuzzerTestOneInput (reinterpret_cast<const uint8_t*> (input.data()), input.size());
        inputs.push_back (std::move (input));
        traces.push_back (harness().sink->trace);
    }

    // The reset between inputs is what lets a finding replay alone: the last inputs again, in
    // the opposite order, must send the same messages and end in the same state as the first
    // time.
    const int again = std::min (iterations, 2000);

    for (int i = iterations - 1; i >= iterations - again; --i)
    {
        harness().sink->trace.clear();
        LLVMFuzzerTestOneInput (reinterpret_cast<const uint8_t*> (inputs[(size_t) i].data()), inputs[(size_t) i].size());

        if (harness().sink->trace != traces[(size_t) i])
        {
            auto print = [] (const char* label, const std::vector<int>& trace)
            {
                std::cerr << label;

                for (auto v : trace)
                    std::cerr << ' ' << v;

                std::cerr << std::endl;
            };

            std::cerr << "session_fuzz: generated input " << i << " behaved differently after other inputs"
                         " (the ids sent, then -1 and the state it left)" << std::endl;
            print ("  first:", traces[(size_t) i]);
            print ("  again:", harness().sink->trace);
            return 1;
        }
    }

    std::cout << "session_fuzz: " << files.size() << " files and " << iterations << " generated inputs (seed " << seed << ") ran; "
              << again << " of them again in reverse order behaved the same" << std::endl;
    return 0;
}
#endif
