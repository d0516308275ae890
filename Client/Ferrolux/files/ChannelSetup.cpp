/*
 * Derives labels, gains, server messages and log lines from the channels' state, keeping none of
 * its own. A file path takes precedence over a live route wherever a channel is named, configured
 * or logged. Messages list channels by position, so the order of entries is the channel number.
 * The log functions follow the same choices as the message builders and have to be changed along
 * with them.
 */
#include "files/ChannelSetup.h"

#include "ClientAudioIntf.pb.h"

#include <cmath>

namespace ChannelSetup
{
    juce::String liveSourceName (const Route& route)
    {
        if (route.type == Route::dawInput)
            return "DAW";

        if (route.type == Route::qlSource)
            return route.qlName;

        return {};
    }

    // The channel index is ignored, so the left and right sides of one source count as the same.
    // Two empty routes don't match.
    bool sameLiveSource (const Route& a, const Route& b)
    {
        if (a.type == Route::dawInput && b.type == Route::dawInput)
            return true;

        return a.type == Route::qlSource && b.type == Route::qlSource && a.qlName == b.qlName;
    }

    juce::String trackUri (const juce::String& name)
    {
        return juce::String (trackUriPrefix) + name;
    }

    Label routeLabel (const Route& route, int numDawInputs, const std::vector<AudioSourceMgr::ConnectedSource>& sources)
    {
        if (route.type == Route::dawInput)
        {
            // A side is named just for exactly two inputs; with one, or more than two, the label
            // is plain "DAW".
            if (numDawInputs == 2)
                return { route.dawIdx == 0 ? "DAW.L" : "DAW.R", false };

            return { "DAW", false };
        }

        if (route.type == Route::qlSource)
        {
            // Stays 0 when no connected source has this name, which the last return reports as
            // missing.
            int channels = 0;

            for (auto& s : sources)
                if (s.name == route.qlName)
                {
                    channels = s.numChannels;
                    break;
                }

            if (channels == 2)
                return { route.qlName + (route.qlChanIdx == 0 ? ".L" : ".R"), false };

            if (channels > 0)
                return { route.qlName, false };

            // The channel count is unknown here, so the side is judged from the index alone: index
            // 1 gives ".R", while index 0 can't be told from mono and gets the plain name.
            return { route.qlChanIdx > 0 ? route.qlName + ".R" : route.qlName, true };
        }

        return {};
    }

    juce::Colour fileColour (int n)
    {
        // Keeping the fractional part spreads consecutive hues far apart: n = 1 gives 0.618, n = 2
        // gives 0.236 and n = 3 gives 0.854.
        const float product = (float) n * 0.618034f;
        const float hue = product - std::floor (product);
        return juce::Colour::fromHSV (hue, 0.7f, 0.9f, 1.0f);
    }

    bool anySolo (const Channels& channels)
    {
        // A solo left on a channel without a source is ignored; otherwise it would silence all the
        // others.
        for (auto& c : channels)
            if (c.hasSource && c.soloed)
                return true;

        return false;
    }

    // Mute wins over solo, so a channel with both set is silent. For the rest, -20 dB gives 0.1
    // and 0 dB gives 1.0, while -100 dB or less is exactly 0.
    std::vector<float> gains (const Channels& channels)
    {
        const bool solo = anySolo (channels);
        std::vector<float> out;

        for (auto& c : channels)
        {
            if (! c.hasSource)
                out.push_back (1.0f);
            else if (c.muted || (solo && ! c.soloed))
                out.push_back (0.0f);
            else
                out.push_back (c.gainDb > -100.0f ? std::pow (10.0f, c.gainDb * 0.05f) : 0.0f);
        }

        return out;
    }

    juce::StringArray channelNames (const Channels& channels)
    {
        juce::StringArray names;

        for (auto& c : channels)
            names.add (c.filePath.isNotEmpty() ? c.filePath : liveSourceName (c.route));

        return names;
    }

    std::shared_ptr<ClientAudio::msg_base> makeChannelConfig (const Channels& channels)
    {
        auto msg = std::make_shared<ClientAudio::msg_base>();
        msg->set_id (ClientAudio::msg_base::CHANNEL_CONFIG);
        auto* config = msg->mutable_channel_config();

        // Channels without a source get an entry too, since leaving one out would shift all later
        // channels.
        for (int i = 0; i < numChannels; ++i)
        {
            auto& c = channels[(size_t) i];
            auto* source = config->add_channel_sources();

            if (c.filePath.isNotEmpty())
            {
                source->set_source_type (ClientAudio::msg_channel_source::FILE);
                source->set_file_name (c.filePath.toStdString());
            }
            else if (c.route.type != Route::none)
            {
                // The DAW input and track sources are both sent as DAW. The channel sent is the
                // strip's own index, not the route's, so strip 5 reads channel 5 whatever feeds
                // it.
                source->set_source_type (ClientAudio::msg_channel_source::DAW);
                source->set_chan (i);
            }
            else
            {
                source->set_source_type (ClientAudio::msg_channel_source::NONE);
            }
        }

        return msg;
    }

    // Values are added in the order given, so the caller must pass them in channel order, as
    // gains() returns them.
    std::shared_ptr<ClientAudio::msg_base> makeChannelGains (const std::vector<float>& values)
    {
        auto msg = std::make_shared<ClientAudio::msg_base>();
        msg->set_id (ClientAudio::msg_base::CHANNEL_GAINS);
        auto* g = msg->mutable_channel_gains();

        for (auto v : values)
            g->add_gains (v);

        return msg;
    }

    std::shared_ptr<ClientAudio::msg_base> makeSetLoop (double startMs, double endMs)
    {
        auto msg = std::make_shared<ClientAudio::msg_base>();
        msg->set_id (ClientAudio::msg_base::SET_LOOP);
        msg->mutable_set_loop()->set_loop_start_ms (startMs);
        msg->mutable_set_loop()->set_loop_end_ms (endMs);
        return msg;
    }

    // Unlike the message, the line tells the DAW input from a track source and adds the track's
    // name and channel index.
    juce::String configLogLine (const Channels& channels)
    {
        juce::String line (" [channel_config] NUM_CHANNELS=");
        line << numChannels;

        for (int i = 0; i < numChannels; ++i)
        {
            auto& c = channels[(size_t) i];
            line << " ch" << i << "=";

            if (c.filePath.isNotEmpty())
                line << "FILE";
            else if (c.route.type == Route::dawInput)
                line << "DAW/in";
            else if (c.route.type == Route::qlSource)
                line << "DAW/QL:" << c.route.qlName << "#" << c.route.qlChanIdx;
            else
                line << "NONE";
        }

        return line;
    }

    juce::String gainsLogLine (const Channels& channels, const std::vector<float>& values)
    {
        juce::String line (" [channel_gains] anySolo=");
        line << (anySolo (channels) ? 1 : 0);

        // Bounded by both sizes, so a short list of values yields a shorter line instead of a read
        // past its end.
        for (int i = 0; i < numChannels && i < (int) values.size(); ++i)
        {
            auto& c = channels[(size_t) i];
            line << " ch" << i << "=" << juce::String (values[(size_t) i], 3)
                 << "(src=" << (c.hasSource ? 1 : 0) << ",m=" << (c.muted ? 1 : 0) << ",s=" << (c.soloed ? 1 : 0)
                 << ",dB=" << juce::String (c.gainDb, 1) << ")";
        }

        return line;
    }
}
