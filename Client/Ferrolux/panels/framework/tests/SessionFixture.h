#pragma once

#include "ClientAudioIntf.pb.h"
#include "Equip.h"
#include "MainProcessor.h"
#include "Session.h"
#include "SessionTestAccess.h"

#include <mutex>

/** Keeps every message a Session sends, with the time it was handed over. Any thread. */
class RecordingSink : public MessageSink
{
public:
    struct Record
    {
        std::shared_ptr<ClientAudio::msg_base> msg;
        juce::uint32 timeMs;
    };

    void take (std::shared_ptr<ClientAudio::msg_base> msg, bool) override;

    std::vector<Record> all() const;
    std::vector<Record> withId (ClientAudio::msg_base::id_e id) const;
    void clear();

private:
    mutable std::mutex lock;
    std::vector<Record> records;
};

/** A real processor with the real catalogue and parameter tree, whose Session hands its
    messages to a RecordingSink instead of a socket. Folders are temporary. */
struct SessionFixture
{
    SessionFixture();
    ~SessionFixture();

    Session& session() { return processor->getSession(); }
    juce::AudioProcessorValueTreeState& tree() { return session().getParameterTree(); }
    void setState (int state) { SessionTestAccess (session()).forceConnectionState (state); }

    /** A unit record as the grant would build it. */
    static std::shared_ptr<Equip> makeUnit (const juce::String& name, const juce::String& model, int equipId, int meters = 4);

    juce::RangedAudioParameter& param (const juce::String& displayName);

    juce::TemporaryFile userDir, commonDir;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::unique_ptr<MainProcessor> processor;
};
