// The SOURCE tab's channel setup: placing and clearing sources, labels and groups, the channel
// messages, and the timeline and playhead of server-file playback.

#include "files/SourceComp.h"

#include "files/FileDetails.h"
#include "infra/SafeNames.h"
#include "session/Session.h"

using Route = AudioSourceMgr::Route;

namespace
{
    // A node without a num_channels property counts as one channel. A stored value is returned as
    // it is, zero included, so the caller has to allow for that.
    int numChannelsOf (const juce::ValueTree& node)
    {
        return node.hasProperty ("num_channels") ? (int) nodeInt64 (node, "num_channels") : 1;
    }
}

// A file on a strip hides the route beneath it: the name is empty when the strip holds a file,
// when the index is out of range and when there is no source manager.
juce::String SourceComp::getLiveSourceName (int channel) const
{
    if (! juce::isPositiveAndBelow (channel, channels.size()) || channels[channel]->filePath.isNotEmpty())
        return {};

    auto* mgr = const_cast<Session&> (session).getAudioSourceMgr();
    return mgr != nullptr ? ChannelSetup::liveSourceName (mgr->getRoute (channel)) : juce::String();
}

// The key by which strips are grouped into one source: the file path if there is one, else the
// live source's name, else empty. The index must be valid, because the strip is read here before
// getLiveSourceName checks the range.
juce::String SourceComp::getChannelSourceName (int channel) const
{
    const auto& path = channels[channel]->filePath;
    return path.isNotEmpty() ? path : getLiveSourceName (channel);
}

// A path gets its colour on the first request and keeps it in fileColours, so both strips of a
// two-channel file match and a file placed again looks the same. The counter moves on only for a
// new path.
juce::Colour SourceComp::getSourceColour (const juce::String& path)
{
    auto it = fileColours.find (path);

    if (it != fileColours.end())
        return it->second;

    const auto colour = ChannelSetup::fileColour (colourCount++);
    fileColours[path] = colour;
    return colour;
}

// Empties the strips and the session's entries for this path, but refreshes no labels and sends
// nothing. Callers follow it with refreshChannelLabels and sendChannelConfig once all their
// changes are made.
void SourceComp::clearFileEverywhere (juce::String path)
{
    for (int i = 0; i < channels.size(); ++i)
        if (channels[i]->filePath == path)
        {
            channels[i]->clearFile();
            session.setChannelFile (i, {});
        }
}

ChannelSetup::Channels SourceComp::snapshotChannels() const
{
    ChannelSetup::Channels out;
    auto* mgr = const_cast<Session&> (session).getAudioSourceMgr();
    // Value-initialised, so without a source manager the channels are still filled in, with
    // default routes.
    ChannelSetup::Routes routes {};

    if (mgr != nullptr)
        routes = mgr->getRoutes();

    for (int i = 0; i < ChannelSetup::numChannels; ++i)
    {
        auto& c = *channels[i];
        auto& o = out[(size_t) i];
        o.filePath = c.filePath;
        o.route = routes[(size_t) i];
        o.hasSource = c.hasSource();
        o.muted = c.muted;
        o.soloed = c.soloed;
        o.gainDb = c.gainDb;
    }

    return out;
}

//==============================================================================
void SourceComp::updateChannelSources (int c, const juce::String& text)
{
    // The channel setup stays fixed while the session has stream sends; clearChannel and toggleArm
    // keep the same rule.
    if (session.hasStreamSends() || ! juce::isPositiveAndBelow (c, ChannelSetup::numChannels))
        return;

    if (text.startsWith (ChannelSetup::uriPrefix))
    {
        assignLiveSource (c, text);
        return;
    }

    const auto node = session.getCFSMgr().getNode (text);

    if (! node.isValid())
        return;

    const int n = numChannelsOf (node);

    // A two-channel file needs a neighbour above it, so on the last channel it is refused, not cut
    // in half.
    if (n == 2 && c == 15)
        return;

    // The last channel the file covers. Two channels placed at 4 give 5, a count of 0 is taken as
    // 1, and a range that would run past the end stops at 15.
    const int last = juce::jmin (15, c + juce::jmax (1, n) - 1);

    // A file that is in the way leaves all its strips, also those outside the range, so half of a
    // two-channel file can't stay behind. Strips that already hold the file being placed are
    // passed over.
    for (int k = c; k <= last; ++k)
        if (channels[k]->filePath.isNotEmpty() && channels[k]->filePath != text)
            clearFileEverywhere (channels[k]->filePath);

    channels[c]->setFile (text, 0, getSourceColour (text), true);
    session.setChannelFile (c, text);

    if (n == 2)
    {
        channels[c + 1]->setFile (text, 1, getSourceColour (text), false);
        session.setChannelFile (c + 1, text);
    }

    if (auto* mgr = session.getAudioSourceMgr())
        for (int k = c; k <= last; ++k)
        {
            // A copy is needed: the loop below resets route k along with the source's other
            // routes, and must go on comparing with the old value.
            const auto displaced = mgr->getRoute (k);

            if (displaced.type == Route::none)
                continue;

            for (int j = 0; j < ChannelSetup::numChannels; ++j)
                if (ChannelSetup::sameLiveSource (mgr->getRoute (j), displaced))
                    mgr->setRoute (j, {});
        }

    // Paths and routes must be final by now. The labels, arm states and control layout are derived
    // from them here, and sendChannelConfig then takes its snapshot from the same strips.
    refreshChannelLabels();
    updateFileSpans();
    sendChannelConfig (true);
    resized();
    repaint();
}

// Moves a live source to channel c, displacing whatever covers the range. It checks neither the
// range of c nor running stream sends; updateChannelSources does both before it calls this.
void SourceComp::assignLiveSource (int c, const juce::String& uri)
{
    auto* mgr = session.getAudioSourceMgr();

    if (mgr == nullptr)
        return;

    Route source;
    int n = 0;

    if (uri == ChannelSetup::dawUri)
    {
        source.type = Route::dawInput;
        n = session.numDawInputs.load();
    }
    else if (uri.startsWith (ChannelSetup::trackUriPrefix))
    {
        source.type = Route::qlSource;
        source.qlName = uri.substring ((int) std::strlen (ChannelSetup::trackUriPrefix));

        // If no connected source has this name, n stays 0 and the check below ends the call before
        // anything is changed.
        for (auto& s : mgr->getConnectedSources())
            if (s.name == source.qlName)
            {
                n = s.numChannels;
                break;
            }
    }
    else
    {
        return;
    }

    if (n <= 0 || (n == 2 && c == 15))
        return;

    // The source is moved, not copied: its old routes go first. This has to come before the routes
    // are copied below, so that the copy no longer holds them.
    for (int j = 0; j < ChannelSetup::numChannels; ++j)
        if (ChannelSetup::sameLiveSource (mgr->getRoute (j), source))
            mgr->setRoute (j, {});

    // The loop reads what it displaces from this copy while it changes the manager's routes. If a
    // displaced source holds two channels of the range, the second pass finds its routes already
    // reset and does nothing more.
    const auto routes = mgr->getRoutes();
    const int last = juce::jmin (15, c + n - 1);

    for (int k = c; k <= last; ++k)
    {
        if (channels[k]->filePath.isNotEmpty())
            clearFileEverywhere (channels[k]->filePath);

        const auto& displaced = routes[(size_t) k];

        if (displaced.type != Route::none && ! ChannelSetup::sameLiveSource (displaced, source))
            for (int j = 0; j < ChannelSetup::numChannels; ++j)
                if (ChannelSetup::sameLiveSource (mgr->getRoute (j), displaced))
                    mgr->setRoute (j, {});
    }

    // Two-channel sources get two routes, with source channels 0 and 1. For other counts only
    // channel c gets a route, with source channel 0.
    const int count = n == 2 ? 2 : 1;

    for (int k = 0; k < count; ++k)
    {
        Route r;
        r.type = source.type;

        if (source.type == Route::dawInput)
            r.dawIdx = k;
        else
        {
            r.qlName = source.qlName;
            r.qlChanIdx = k;
        }

        mgr->setRoute (c + k, r);
    }

    refreshChannelLabels();
    updateFileSpans();
    sendChannelConfig (true);
    repaint();
}

// Clears the whole source, not just this strip: the file or live source on channel k leaves all
// the channels it occupies. A channel with neither is left alone and nothing is sent.
void SourceComp::clearChannel (int k)
{
    if (session.hasStreamSends() || ! juce::isPositiveAndBelow (k, ChannelSetup::numChannels))
        return;

    if (channels[k]->filePath.isNotEmpty())
    {
        clearFileEverywhere (channels[k]->filePath);
    }
    else
    {
        auto* mgr = session.getAudioSourceMgr();

        if (mgr == nullptr)
            return;

        // Held as a copy because the loop below resets route k itself, perhaps before it reaches
        // the source's other channels.
        const auto route = mgr->getRoute (k);

        if (route.type == Route::none)
            return;

        for (int j = 0; j < ChannelSetup::numChannels; ++j)
            if (ChannelSetup::sameLiveSource (mgr->getRoute (j), route))
                mgr->setRoute (j, {});
    }

    refreshChannelLabels();

    // Strips that are now without a source return to neutral, so that an old mute, solo or gain
    // isn't left for the next source placed there. The test covers all strips, since the cleared
    // source may have held several.
    for (auto* c : channels)
        if (! c->hasSource() && (c->muted || c->soloed || c->gainDb != 0.0f))
        {
            c->muted = false;
            c->soloed = false;
            c->setGain (0.0f);
            c->repaint();
        }

    updateSoloDim();
    updateFileSpans();
    sendChannelConfig (true);
    resized();
    repaint();
}

// Returns the lowest free channel, or -1 if there is none. For n = 2 it looks for two free
// neighbours: with 0 and 2 taken and 1, 3 and 4 free, the result is 3. Other counts ask for a
// single free channel.
int SourceComp::findFreeChannels (int n)
{
    auto* mgr = session.getAudioSourceMgr();
    const auto isFree = [&] (int i)
    {
        return channels[i]->filePath.isEmpty() && (mgr == nullptr || mgr->getRoute (i).type == Route::none);
    };

    // For a pair the search ends at 14, so that i + 1 never goes past channel 15.
    for (int i = 0; i <= (n == 2 ? 14 : 15); ++i)
        if (isFree (i) && (n != 2 || isFree (i + 1)))
            return i;

    return -1;
}

void SourceComp::onLiveSourceChosen (const juce::String& uri, bool altHeld)
{
    int n = 0;

    if (uri == ChannelSetup::dawUri)
    {
        n = session.numDawInputs.load();
    }
    else if (uri.startsWith (ChannelSetup::trackUriPrefix))
    {
        auto* mgr = session.getAudioSourceMgr();

        if (mgr == nullptr)
            return;

        const auto name = uri.substring ((int) std::strlen (ChannelSetup::trackUriPrefix));

        for (auto& s : mgr->getConnectedSources())
            if (s.name == name)
            {
                n = s.numChannels;
                break;
            }
    }
    else
    {
        return;
    }

    // An unconnected track source, or a DAW input without channels, stops here.
    if (n <= 0)
        return;

    // Without Alt the source goes to channel 0 and replaces what is there. With Alt it goes to the
    // first free place; if there is none, -1 becomes 0 and channel 0 is replaced after all.
    const int first = altHeld ? juce::jmax (0, findFreeChannels (n)) : 0;
    updateChannelSources (first, uri);
}

void SourceComp::onServerFileChosen (const juce::String& path, bool altHeld)
{
    if (path.startsWith (ChannelSetup::uriPrefix))
    {
        onLiveSourceChosen (path, altHeld);
        return;
    }

    const auto node = session.getCFSMgr().getNode (path);

    if (! node.isValid())
        return;

    const int first = altHeld ? juce::jmax (0, findFreeChannels (numChannelsOf (node))) : 0;
    updateChannelSources (first, path);
}

//==============================================================================
void SourceComp::refreshChannelLabels()
{
    auto* mgr = session.getAudioSourceMgr();

    if (mgr == nullptr)
        return;

    const auto routes = mgr->getRoutes();
    const auto sources = mgr->getConnectedSources();
    const int numInputs = session.numDawInputs.load();

    for (int i = 0; i < channels.size(); ++i)
    {
        auto& c = *channels[i];
        const auto live = c.filePath.isEmpty() ? ChannelSetup::liveSourceName (routes[(size_t) i]) : juce::String();

        // When another live source arrives on a channel, or the old one goes, the strip is
        // disarmed, so an arm set for one source doesn't carry over to the next.
        if (live != liveSourceNames[(size_t) i])
        {
            c.armed = false;
            liveSourceNames[(size_t) i] = live;
            c.repaint();
        }

        if (c.filePath.isNotEmpty())
        {
            // Only live sources can be armed, so a file strip loses its source label and both arm
            // flags and skips the rest of the loop.
            c.setSourceName ({}, false);

            if (c.armable || c.armed)
            {
                c.armable = c.armed = false;
                c.repaint();
            }

            continue;
        }

        const auto label = ChannelSetup::routeLabel (routes[(size_t) i], numInputs, sources);
        c.setSourceName (label.text, label.missing);
        // A route whose source is missing keeps its label but can't be armed.
        const bool armable = routes[(size_t) i].type != Route::none && ! label.missing;

        if (armable != c.armable || (! armable && c.armed))
        {
            c.armable = armable;

            if (! armable)
                c.armed = false;

            c.repaint();
        }
    }

    session.setChannelNames (ChannelSetup::channelNames (snapshotChannels()));

    // The arm-all button shows armed only if every armable strip is armed. anyArmable keeps it off
    // when there are none, where allArmed alone would still be true.
    bool anyArmable = false, allArmed = true;

    for (auto* c : channels)
        if (c->armable)
        {
            anyArmable = true;
            allArmed = allArmed && c->armed;
        }

    armAllButton.setArmed (anyArmable && allArmed);
    updateFirstOfSource();
    updateSoloDim();
}

void SourceComp::forEachChannelOfSource (int k, const std::function<void (ChannelComp&)>& action)
{
    const auto name = getChannelSourceName (k);

    // Strips without a source all share the empty name. Without this case, a change on one empty
    // strip would spread to all the others.
    if (name.isEmpty())
    {
        action (*channels[k]);
        return;
    }

    for (int i = 0; i < channels.size(); ++i)
        if (getChannelSourceName (i) == name)
            action (*channels[i]);
}

// Arms or disarms a live source as a whole, as all its channels follow the clicked strip. File
// strips have no live name and end the call early.
void SourceComp::toggleArm (int k)
{
    if (session.hasStreamSends() || ! juce::isPositiveAndBelow (k, channels.size()))
        return;

    const auto name = getLiveSourceName (k);

    if (name.isEmpty())
        return;

    // Read once before the loop, which also flips strip k; reading it again there would give the
    // other strips the wrong target.
    const bool target = ! channels[k]->armed;

    for (int i = 0; i < channels.size(); ++i)
        if (getLiveSourceName (i) == name && channels[i]->armed != target)
        {
            channels[i]->armed = target;
            channels[i]->repaint();
        }

    bool anyArmable = false, allArmed = true;

    for (auto* c : channels)
        if (c->armable)
        {
            anyArmable = true;
            allArmed = allArmed && c->armed;
        }

    armAllButton.setArmed (anyArmable && allArmed);
}

// The strip already holds its new value when this is called. The value is copied to the source's
// other strips, and then one gains message covers them all.
void SourceComp::onMuteChanged (int k)
{
    const bool value = channels[k]->muted;
    forEachChannelOfSource (k, [value] (ChannelComp& c)
    {
        if (c.muted != value)
        {
            c.muted = value;
            c.repaint();
        }
    });
    sendChannelGains();
}

void SourceComp::onSoloChanged (int k)
{
    const bool value = channels[k]->soloed;
    forEachChannelOfSource (k, [value] (ChannelComp& c)
    {
        if (c.soloed != value)
        {
            c.soloed = value;
            c.repaint();
        }
    });
    // A solo changes the look of strips of other sources too, so the dimming is worked out again
    // for all of them.
    updateSoloDim();
    sendChannelGains();
}

void SourceComp::onGainChanged (int k)
{
    const float value = channels[k]->gainDb;
    forEachChannelOfSource (k, [value] (ChannelComp& c) { c.setGain (value); });
    sendChannelGains();
}

// Only the first strip of a source shows the controls, which act for the whole source. With one
// file on channels 0 and 1 and nothing on 2, strips 0 and 2 show them and strip 1 doesn't.
void SourceComp::updateFirstOfSource()
{
    juce::StringArray seen;

    for (int i = 0; i < channels.size(); ++i)
    {
        const auto name = getChannelSourceName (i);
        const bool first = name.isEmpty() || ! seen.contains (name);

        if (name.isNotEmpty())
            seen.addIfNotAlreadyThere (name);

        if (channels[i]->showControls != first)
        {
            channels[i]->showControls = first;
            channels[i]->updateControlsLayout();
            channels[i]->repaint();
        }
    }
}

void SourceComp::updateSoloDim()
{
    bool anySolo = false;

    // A solo flag counts only on a strip that has a source, so an empty strip can't dim the
    // others.
    for (auto* c : channels)
        anySolo = anySolo || (c->hasSource() && c->soloed);

    for (auto* c : channels)
    {
        const bool out = anySolo && c->hasSource() && ! c->soloed;

        if (c->soloedOut != out)
        {
            c->soloedOut = out;
            c->repaint();
        }
    }
}

// Sends the complete setup. The reset, if asked for, goes out before the new configuration, and
// the gains come last, after the channels they apply to have been configured.
void SourceComp::sendChannelConfig (bool resetFirst)
{
    if (resetFirst)
        session.reset (1);

    // The log line, the message and the channel names are all made from this one snapshot, so they
    // agree with each other.
    const auto snapshot = snapshotChannels();
    juce::Logger::writeToLog (ChannelSetup::configLogLine (snapshot));
    session.send (ChannelSetup::makeChannelConfig (snapshot));
    session.setChannelNames (ChannelSetup::channelNames (snapshot));
    // Without a timeline this also sends the message that switches the loop off.
    refreshTimeline();
    sendChannelGains();
}

void SourceComp::sendChannelGains()
{
    const auto snapshot = snapshotChannels();
    const auto values = ChannelSetup::gains (snapshot);
    juce::Logger::writeToLog (ChannelSetup::gainsLogLine (snapshot, values));
    session.send (ChannelSetup::makeChannelGains (values));
}

void SourceComp::markChannelsOutsideRack()
{
    const int r = session.getRackChannelCount();

    for (int i = 0; i < channels.size(); ++i)
    {
        auto& c = *channels[i];
        // Channel indices start at 0, so with a rack of 8 channels, 0 to 7 are inside and 8 is the
        // first one outside.
        const bool outside = i >= r;

        if (c.beyondRackChannels != outside)
        {
            c.beyondRackChannels = outside;
            c.channelLabel.setColour (juce::Label::textColourId, juce::Colour (outside ? 0xFF808080 : 0xFF90EE90));
            c.channelLabel.repaint();
        }
    }
}

//==============================================================================
bool SourceComp::followsDaw() const
{
    return session.syncPlaybackToDaw.load() && ! standalone;
}

// Gathers start and duration for each strip with a file, so a two-channel file is entered twice.
// Files the store has no node for are left out.
Timeline::Span SourceComp::computeTimeline() const
{
    std::vector<Timeline::File> files;
    auto& store = const_cast<Session&> (session).getCFSMgr();

    for (auto* c : channels)
    {
        if (c->filePath.isEmpty())
            continue;

        const auto node = store.getNode (c->filePath);

        if (node.isValid())
            files.push_back ({ Timeline::fileStartMs (node), (double) nodeInt64 (node, "duration_ms") });
    }

    return Timeline::compute (files, followsDaw());
}

void SourceComp::updateFileSpans()
{
    const auto timeline = computeTimeline();
    const bool follows = followsDaw();

    for (auto* c : channels)
    {
        const auto node = c->filePath.isNotEmpty() ? session.getCFSMgr().getNode (c->filePath) : juce::ValueTree();

        // A strip without a known file, or without a timeline to measure against, falls back to
        // the full width, 0 to 1.
        if (node.isValid() && timeline.lengthMs > 0.0)
        {
            const auto span = Timeline::stripSpan ({ Timeline::fileStartMs (node), (double) nodeInt64 (node, "duration_ms") },
                                                   timeline, follows);
            c->fileStart = span.first;
            c->fileLength = span.second;
        }
        else
        {
            c->fileStart = 0.0f;
            c->fileLength = 1.0f;
        }

        c->repaint();
    }

    // The strips were just drawn against this timeline, so the stored start and length that the
    // playhead and loop use must be brought level with it.
    refreshTimeline();
}

void SourceComp::refreshTimeline()
{
    const auto timeline = computeTimeline();
    timelineStartMs = timeline.startMs;
    timelineLengthMs = timeline.lengthMs;
    playhead.setVisible (timelineLengthMs > 0.0);

    // A shorter timeline (a shorter file placed) must not leave the play offset past its end.
    if (timelineLengthMs > 0.0 && session.playOffsetMs.load() > timelineLengthMs)
        session.playOffsetMs = timelineLengthMs;

    // With no timeline, nothing is left to play or loop: the head and the play offset return to 0,
    // and the range (0, 0) drops the loop before sendLoop reports it as off.
    if (timelineLengthMs == 0.0)
    {
        playhead.setPosition (0.0f);

        if (playhead.hasLoop())
            playhead.setLoopRange (0.0f, 0.0f);

        syncStatusLabel.setVisible (false);
        session.playOffsetMs = 0.0;
        sendLoop();
    }
}

// The loop is kept as fractions of the timeline and sent in milliseconds: 0.25 to 0.5 of 60000 ms
// becomes 15000 to 30000. A pair of -1 values stands for no loop.
void SourceComp::sendLoop()
{
    if (playhead.hasLoop() && timelineLengthMs > 0.0)
        session.send (ChannelSetup::makeSetLoop ((double) playhead.loopStart * timelineLengthMs,
                                                 (double) playhead.loopEnd * timelineLengthMs));
    else
        session.send (ChannelSetup::makeSetLoop (-1.0, -1.0));
}

void SourceComp::seekPlayback()
{
    if (! (timelineLengthMs > 0.0))
        return;

    // Turns the head's fraction into milliseconds, so 0.5 of 60000 ms is 30000. While stopped,
    // storing this offset is all a seek does.
    session.playOffsetMs = (double) playhead.position * timelineLengthMs;

    if (! session.standalonePlaying.load())
        return;

    session.reset (1);
    // The flag stays false during the 100 ms pause. A second seek in that time only stores its
    // newer offset and returns, and the callback already waiting does the restart.
    session.standalonePlaying = false;
    // The tab may be deleted before the delay is over; the safe pointer then reads as null and the
    // callback does nothing.
    juce::Component::SafePointer<SourceComp> safe (this);
    juce::Timer::callAfterDelay (100, [safe]
    {
        // If playback was started by other means during the pause, it is left running and not
        // reset again.
        if (safe == nullptr || safe->session.standalonePlaying.load())
            return;

        safe->session.reset (1);
        safe->session.standalonePlaying = true;
    });
}

void SourceComp::onPlayheadClicked (float x)
{
    // A click drops the loop, and the server is told so before the seek.
    if (playhead.hasLoop())
    {
        playhead.setLoopRange (0.0f, 0.0f);
        playhead.repaint();
        sendLoop();
    }

    playhead.setVisible (true);
    playhead.setPosition (x);
    seekPlayback();
}

// Only moves the display while the drag goes on. The seek and the loop message wait for onLoopSet,
// so a drag doesn't restart playback at each step.
void SourceComp::onLoopDragged (float start, float end)
{
    playhead.setLoopRange (start, end);
    playhead.setPosition (start);
}

void SourceComp::onLoopSet (float start, float end)
{
    playhead.setLoopRange (start, end);
    // seekPlayback takes its offset from the head's position, so the head must be at the loop's
    // start first.
    playhead.setPosition (start);
    seekPlayback();
    sendLoop();
}

// Moves the head and sets the status text from one of three readings: the standalone play time,
// the DAW's position, or the elapsed time when the plugin doesn't follow the DAW.
void SourceComp::syncToDawPlayhead()
{
    if (! (timelineLengthMs > 0.0))
    {
        syncStatusLabel.setVisible (false);
        return;
    }

    Timeline::Reading reading;

    if (standalone)
    {
        // Stopped, the head stands where the user put it: the stream restarts while stopped
        // too, and each restart sets the elapsed time to the returning stream's lag.
        const auto elapsed = session.standalonePlaying.load() ? session.elapsedPlayMs.load() : 0.0f;
        reading = Timeline::standalone (session.playOffsetMs.load(), elapsed, timelineLengthMs,
                                        playhead.hasLoop(), playhead.loopEnd);

        // Playback has reached the loop's end. onLoopSet left the play offset at the loop's start,
        // so with the elapsed time back at 0 the next reading counts from there.
        if (reading.wrapLoop)
            session.elapsedPlayMs.exchange (0.0f);
    }
    else if (followsDaw())
    {
        reading = Timeline::followingDaw (session.dawPlayheadSample.load(), session.dawSampleRate.load(),
                                          session.getSamplesToBuffer(), timelineStartMs, timelineLengthMs);
    }
    else
    {
        reading = Timeline::elapsed (session.elapsedPlayMs.load(), timelineLengthMs);
    }

    playhead.setPosition (reading.fraction);
    syncStatusLabel.setText (reading.text, juce::dontSendNotification);
    syncStatusLabel.setVisible (reading.text.isNotEmpty());
}
