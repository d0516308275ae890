#pragma once

#include "ClientAudioIntf.pb.h"
#include "session/Equip.h"
#include "plugin/MainProcessor.h"
#include "session/Session.h"
#include "testing/RecordingSink.h"
#include "testing/SessionTestAccess.h"


/** A real processor with the real catalogue and parameter tree, whose Session hands its
    messages to a RecordingSink instead of a socket. Folders are temporary. */
struct SessionFixture
{
    /** websiteBase: the website the session is configured with (none by default). */
    explicit SessionFixture (const juce::String& websiteBase = {});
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
