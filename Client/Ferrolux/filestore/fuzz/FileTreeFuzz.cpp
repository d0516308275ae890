// Fuzz target: the server file store's tree. The input up to its first zero byte is an
// AUDIO_FILE_STATUS document for CFSMgr; each line after it ("path<TAB>property<TAB>value")
// becomes an AUDIO_FILE_PROPERTY message, and its path is looked up in the resulting tree. The
// manager is built once; the link loss between inputs returns it to its state before the first
// file list. The status document passes through the wire format first, as on the link (where
// text that is not valid UTF-8 fails the parse); a property message is refused on the same
// UTF-8 check the parse makes, without the round trip through bytes per line.
//
// With clang and -DFERROLUX_FUZZ=ON this is a libFuzzer target; otherwise a replay program over
// the seed corpus (testing/FuzzReplayMain.h).

#include "filestore/CFSMgr.h"

#include "ClientAudioIntf.pb.h"

#include <google/protobuf/stubs/common.h>
#include <google/protobuf/stubs/logging.h>

#include <cstdint>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    /** Sends go nowhere; session work and tree edits run at once on the calling thread. */
    class InlineLink : public CFSMgr::Link
    {
    public:
        void send (std::shared_ptr<ClientAudio::msg_base>) override {}
        void sendNow (const ClientAudio::msg_base&) override {}
        int queuedMessages() override { return 0; }
        int purgeFileData (int) override { return 0; }
        void postToSession (std::function<void()> work) override { work(); }
        juce::String getSetting (const juce::String&) override { return {}; }
    };

    /** The manager's log lines would flood the fuzzer's own output: they go nowhere. */
    class SilentLogger : public juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };

    struct Harness
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        SilentLogger silent;
        InlineLink link;
        CFSMgr mgr { link, [] (std::function<void()> f) { f(); } };
        ClientAudio::msg_base status, property, received;
        std::string wire;
        std::string fields[3];

        static bool validText (const std::string& s)
        {
            return google::protobuf::internal::IsStructurallyValidUTF8 (s.data(), (int) s.size());
        }

        /** The message as the link would deliver it, or nullptr when the parse refuses it. */
        const ClientAudio::msg_base* throughTheLink (const ClientAudio::msg_base& msg)
        {
            wire.clear();
            msg.SerializeToString (&wire);
            return received.ParseFromString (wire) ? &received : nullptr;
        }

        Harness()
        {
            google::protobuf::SetLogHandler (nullptr);   // the wire format's complaints about bad text
            juce::Logger::setCurrentLogger (&silent);
            status.set_id (ClientAudio::msg_base::AUDIO_FILE_STATUS);
            property.set_id (ClientAudio::msg_base::AUDIO_FILE_PROPERTY);
        }

        ~Harness() { juce::Logger::setCurrentLogger (nullptr); }

        void run (const uint8_t* data, size_t size)
        {
            const auto* text = reinterpret_cast<const char*> (data);
            const auto* end = text + size;
            const auto* split = std::find (text, end, '\0');

            status.mutable_audio_file_status()->set_status (std::string (text, split));
            if (auto* m = throughTheLink (status))
                mgr.handleMessage (*m);

            // Split as bytes: the text reaches JUCE's strings only after the UTF-8 check.
            for (auto* line = split; line < end;)
            {
                const auto* lineEnd = std::find (line + 1, end, '\n');
                const auto* field = line + 1;

                for (int f = 0; f < 3; ++f)
                {
                    const auto* fieldEnd = f < 2 ? std::find (field, lineEnd, '\t') : lineEnd;
                    fields[f].assign (field, fieldEnd);
                    field = std::min (fieldEnd + 1, lineEnd);
                }

                line = lineEnd;

                if (! validText (fields[0]) || ! validText (fields[1]) || ! validText (fields[2]))
                    continue;

                auto* p = property.mutable_audio_file_property();
                p->set_file_name (fields[0]);
                p->set_property (fields[1]);
                p->set_value (fields[2]);
                mgr.handleMessage (property);

                const auto path = juce::String::fromUTF8 (fields[0].data(), (int) fields[0].size());
                const auto node = mgr.getNode (path);
                if (node.isValid())
                    (void) CFSMgr::totalSize (node);
                (void) mgr.findEntries (path);
            }

            (void) CFSMgr::totalSize (mgr.getTree());
            mgr.connectionLost();

            // The next input must meet the manager as the first one did.
            if (mgr.getTree().isValid() || mgr.isBouncing() || mgr.hasUploadJob())
                std::abort();

            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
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
    return fuzzreplay::run (argc, argv, "file_tree_fuzz", FERROLUX_FUZZ_CORPUS);
}
#endif
