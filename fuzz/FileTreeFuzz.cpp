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
#include <cstring>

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
        juce::String lastPath;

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

        /** The first c in [from, to), or to. memchr: the byte scans are no part of what is fuzzed. */
        static const char* findByte (const char* from, const char* to, char c)
        {
            const auto* found = from < to ? static_cast<const char*> (std::memchr (from, c, (size_t) (to - from))) : nullptr;
            return found != nullptr ? found : to;
        }

        void run (const uint8_t* data, size_t size)
        {
            const auto* text = reinterpret_cast<const char*> (data);
            const auto* end = text + size;
            const auto* split = findByte (text, end, '\0');

            status.mutable_audio_file_status()->set_status (text, (size_t) (split - text));
            if (auto* m = throughTheLink (status))
                mgr.handleMessage (*m);

            // Split as bytes, straight into the message's fields: the text reaches JUCE's strings
            // only after the UTF-8 check.
            auto* p = property.mutable_audio_file_property();
            lastPath = {};

            for (auto* line = split; line < end;)
            {
                const auto* lineEnd = findByte (line + 1, end, '\n');
                const auto* nameStart = line + 1;
                const auto* nameEnd = findByte (nameStart, lineEnd, '\t');
                const auto* propertyStart = std::min (nameEnd + 1, lineEnd);
                const auto* propertyEnd = findByte (propertyStart, lineEnd, '\t');
                const auto* valueStart = std::min (propertyEnd + 1, lineEnd);

                p->set_file_name (nameStart, (size_t) (nameEnd - nameStart));
                p->set_property (propertyStart, (size_t) (propertyEnd - propertyStart));
                p->set_value (valueStart, (size_t) (lineEnd - valueStart));
                const bool valid = validText (p->file_name()) && validText (p->property()) && validText (p->value());

                line = lineEnd;

                if (! valid)
                    continue;

                mgr.handleMessage (property);

                const auto& name = p->file_name();
                lastPath = juce::String::fromUTF8 (name.data(), (int) name.size());
                (void) mgr.getNode (lastPath);

                // Only a size changes a sum; the walk from the root sums every folder below it.
                if (std::strcmp (p->property().c_str(), "size") == 0)
                    (void) CFSMgr::totalSize (mgr.getTree());
            }

            // No input brings peaks: one look-up per input reaches all that a look-up can.
            (void) mgr.findEntries (lastPath);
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
