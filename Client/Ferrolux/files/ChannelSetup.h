#pragma once

#include "sources/AudioSourceMgr.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>
#include <vector>

namespace ClientAudio { class msg_base; }

/** The rules by which the SOURCE tab tells the server what feeds each of its 16 channels:
    source URIs, live-source names and labels, file colours, and the CHANNEL_CONFIG,
    CHANNEL_GAINS and SET_LOOP messages. Pure functions over a snapshot of the channels. */
namespace ChannelSetup
{
    inline constexpr int numChannels = 16;
    inline constexpr auto dawUri = "src://daw";
    inline constexpr auto trackUriPrefix = "src://ql/";
    inline constexpr auto uriPrefix = "src://";

    using Route = AudioSourceMgr::Route;
    using Routes = std::array<Route, numChannels>;

    /** What one channel holds, as the messages see it. */
    struct Channel
    {
        juce::String filePath;          // a server file, else empty
        Route route;                    // the live route (used when there is no file)
        bool hasSource = false;         // a file or a live label (a missing track source counts)
        bool muted = false, soloed = false;
        float gainDb = 0.0f;
    };

    using Channels = std::array<Channel, numChannels>;

    /** "DAW" for the DAW input, the registered name for a track source, else empty. */
    juce::String liveSourceName (const Route& route);

    /** Both DAW inputs, or both the same track source. */
    bool sameLiveSource (const Route& a, const Route& b);

    /** The URI of a track source's registered name. */
    juce::String trackUri (const juce::String& name);

    /** The strip's live label and whether its track source is missing. */
    struct Label
    {
        juce::String text;
        bool missing = false;
    };

    Label routeLabel (const Route& route, int numDawInputs, const std::vector<AudioSourceMgr::ConnectedSource>& sources);

    /** The n-th colour handed out to a file (golden-ratio hues). */
    juce::Colour fileColour (int n);

    /** 1.0 without a source, 0 muted or soloed out, else 10^(dB / 20). */
    std::vector<float> gains (const Channels& channels);
    bool anySolo (const Channels& channels);

    /** The channel names the summing unit reads: file path, "DAW", track-source name or "". */
    juce::StringArray channelNames (const Channels& channels);

    std::shared_ptr<ClientAudio::msg_base> makeChannelConfig (const Channels& channels);
    std::shared_ptr<ClientAudio::msg_base> makeChannelGains (const std::vector<float>& gains);
    /** Start and end in ms from the timeline's start; -1 and -1 for no loop. */
    std::shared_ptr<ClientAudio::msg_base> makeSetLoop (double startMs, double endMs);

    juce::String configLogLine (const Channels& channels);
    juce::String gainsLogLine (const Channels& channels, const std::vector<float>& gains);
}
