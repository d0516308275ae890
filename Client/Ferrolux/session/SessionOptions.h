#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

namespace ClientAudio { class msg_base; }

/** Takes the messages a Session would send, instead of the socket (tests and tools). */
class MessageSink
{
public:
    virtual ~MessageSink() = default;

    /** Any thread. `immediate` is true for the messages that bypass the send queue. */
    virtual void take (std::shared_ptr<ClientAudio::msg_base> msg, bool immediate) = 0;
};

/** Configuration of one Session: folders, website, ports, and the seams tests use. */
struct SessionOptions
{
    juce::File userDataDir, commonDataDir;        // empty: the application-support folders
    juce::String websiteBase, websiteCredential;  // credential as "user:secret"; empty base: not configured
    int sourcePort = 47400;
    int senderWatchdogMs = 90000;
    bool fetchServerListAtStart = true;
    bool connectAtStart = false;                  // log in and connect once the processor is built (headless hosts, the demo)
    std::shared_ptr<MessageSink> sink;            // set: messages go here and no socket is used
    std::function<void (std::function<void()>)> treeExecutor;   // empty: MessageManager::callAsync
    std::optional<juce::AudioProcessor::WrapperType> wrapperType;
    juce::String hostDescription;                 // empty: JUCE's host detection

    /** Reads FERROLUX_USER_DATA_DIR, FERROLUX_COMMON_DATA_DIR, FERROLUX_WEBSITE_BASE and
        FERROLUX_WEBSITE_CREDENTIAL; without the website variables, the file "website.json"
        ({"base": ..., "credential": ...}) in the user support folder. FERROLUX_CONNECT_AT_START
        "1" sets connectAtStart; any other value leaves it off. Any thread. */
    static SessionOptions fromEnvironment();
};
