#include "plugin/MainProcessor.h"

#include "catalogue/CatalogueParameters.h"
#include "infra/SafeNames.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr auto stateRoot = "Ferrolux";
    constexpr juce::uint32 xmlBlockMagic = 0x21324356;   // JUCE's plug-in state block header

    /** The XML text of a JUCE state block, or "" when the block is malformed. */
    juce::String xmlTextFromStateBlock (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8)
            return {};

        auto* bytes = static_cast<const juce::uint8*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != xmlBlockMagic)
            return {};

        const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (length > (size_t) sizeInBytes - 8)
            return {};

        // JUCE's conversion may read and write past its buffers on malformed UTF-8, and a host
        // hands back whatever its project file holds: a state that is not valid UTF-8 is not ours.
        auto* text = reinterpret_cast<const char*> (bytes + 8);
        const auto textBytes = (int) strnlen (text, length);

        if (! juce::CharPointer_UTF8::isValidString (text, textBytes))
            return {};

        return juce::String::fromUTF8 (text, textBytes);
    }

    /** A number of a stored state, read as text whatever the property holds: JUCE's own
        reader overflows on a long exponent, readDouble gives what the number means. */
    double storedNumber (const juce::var& property)
    {
        return readDouble (property.toString());
    }

    int storedInt (const juce::var& property)
    {
        return toIntSat (storedNumber (property));
    }

    /** Puts every number the restore reads into the stored tree as a number, so no one
        parses its text again: each parameter's value held to its range (a non-finite one
        becomes the parameter's default) and the routing's indices. A parameter the state
        leaves out, or holds without a value, gets its default written in: the tree gives it
        that value but writes it into its entry only when the value moved, so a state written
        back would otherwise hold or lack the value depending on the state before. */
    void readStateNumbers (juce::ValueTree& stored, juce::AudioProcessorValueTreeState& tree,
                           const juce::Array<juce::AudioProcessorParameter*>& parameters)
    {
        auto defaultOf = [] (const juce::RangedAudioParameter& p) { return (double) p.convertFrom0to1 (p.getDefaultValue()); };
        std::vector<bool> held ((size_t) parameters.size());

        for (auto child : stored)
        {
            if (! child.hasType ("PARAM"))
                continue;

            auto* parameter = tree.getParameter (child.getProperty ("id").toString());

            if (parameter == nullptr)
                continue;

            if (juce::isPositiveAndBelow (parameter->getParameterIndex(), parameters.size()))
                held[(size_t) parameter->getParameterIndex()] = true;

            const auto& range = parameter->getNormalisableRange();
            const auto v = child.hasProperty ("value") ? storedNumber (child.getProperty ("value")) : NAN;
            const auto value = std::isfinite (v) ? juce::jlimit ((double) range.start, (double) range.end, v)
                                                 : defaultOf (*parameter);
            child.setProperty ("value", value, nullptr);
        }

        for (auto* p : parameters)
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);

            if (parameter == nullptr || held[(size_t) p->getParameterIndex()])
                continue;

            juce::ValueTree child ("PARAM");
            child.setProperty ("id", parameter->getParameterID(), nullptr);
            child.setProperty ("value", defaultOf (*parameter), nullptr);
            stored.appendChild (child, nullptr);
        }

        for (auto route : stored.getChildWithName ("settings").getChildWithName ("qlRouting"))
            for (auto* name : { "type", "dawIdx", "qlChanIdx" })
                if (route.hasProperty (name))
                    route.setProperty (name, storedInt (route.getProperty (name)), nullptr);
    }

    /** The parameter tree's own timer, which flushes every parameter's value into the state on
        the message thread. It starts with the tree; the tree keeps it as a private base. */
    juce::Timer& treeTimer (juce::AudioProcessorValueTreeState& tree)
    {
        return (juce::Timer&) tree;   // a cast to an inaccessible base: what the language allows a C cast
    }

    /** Stops that timer until the state is typed. A host may build the processor on a thread of
        its own while the message loop runs: a flush reaching the tree before then writes into
        an untyped state (losing every parameter's value) while the catalogue is still being
        added to the tree on the host's thread. */
    juce::AudioProcessor& holdTreeTimer (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& tree)
    {
        treeTimer (tree).stopTimer();
        return p;
    }
}

MainProcessor::MainProcessor() : MainProcessor (SessionOptions::fromEnvironment()) {}

MainProcessor::MainProcessor (const SessionOptions& options)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr),
      session (holdTreeTimer (*this, apvts), apvts, options)
{
    const juce::PluginHostType host;
    cubaseFamily = host.isCubase() || host.isNuendo();

    juce::ValueTree state (stateRoot);
    juce::ValueTree settings ("settings");
    settings.setProperty ("version", SessionConst::pluginVersion, nullptr);
    state.appendChild (settings, nullptr);
    state.appendChild (juce::ValueTree ("rack"), nullptr);
    apvts.state = state;
    treeTimer (apvts).startTimerHz (10);   // the rate the tree starts it with

    session.attachStateTree();
    startTimer (resetRelayMs);
}

MainProcessor::~MainProcessor()
{
    stopTimer();
}

bool MainProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };

    return monoOrStereo (layouts.getMainInputChannelSet()) && monoOrStereo (layouts.getMainOutputChannelSet());
}

void MainProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    session.prepare (sampleRate, samplesPerBlock, getTotalNumInputChannels(), getTotalNumOutputChannels());
    setLatencySamples (session.getLatencySamples());
}

void MainProcessor::reset()
{
    if (cubaseFamily)
        return;

    // Hosts call this on threads of their own too: the processing thread (a VST3 host switching
    // processing off), another worker, or one that has not run a block yet. A stream reset
    // allocates, logs and broadcasts, so anywhere but on the message thread it is only noted,
    // and the message thread runs it.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        resetRequested = true;
        return;
    }

    resetRequested = false;   // one noted before runs now, with this one
    session.reset (1);
}

void MainProcessor::timerCallback()
{
    if (resetRequested.exchange (false))
        session.reset (1);
}

void MainProcessor::numChannelsChanged()
{
    session.configureChannels (getTotalNumInputChannels(), getTotalNumOutputChannels());
}

void MainProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    PlayState play;

    if (auto* playHead = getPlayHead())
    {
        if (const auto position = playHead->getPosition())
        {
            play.hasPosition = true;
            play.isPlaying = position->getIsPlaying();
            play.timeInSamples = position->getTimeInSamples().orFallback (0);
        }
    }

    play.hostOffline = isNonRealtime();
    session.processBlock (buffer, play);
    midi.clear();
}

void MainProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    auto settings = state.getOrCreateChildWithName ("settings", nullptr);
    settings.setProperty ("version", SessionConst::pluginVersion, nullptr);
    settings.setProperty ("connected", session.getConnectionState() == 2, nullptr);
    settings.setProperty ("timestamp", juce::Time::currentTimeMillis(), nullptr);

    // A step above a parameter's range travels beside its value (hosts see only the value).
    for (auto param : state)
        if (auto* p = dynamic_cast<CatalogueIntParameter*> (apvts.getParameter (param.getProperty ("id").toString()));
            p != nullptr && p->getStep() > p->get())
            param.setProperty ("step", p->getStep(), nullptr);

    // The track-source routing travels with the state.
    settings.removeChild (settings.getChildWithName ("qlRouting"), nullptr);
    settings.appendChild (session.getAudioSourceMgr()->saveRouting(), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void MainProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto text = xmlTextFromStateBlock (data, sizeInBytes);

    // A state is ours only when it is well formed, carries no document type, is not nested
    // deeper than any state we write and is new enough.
    const auto xml = parseXmlSafely (text);

    if (xml == nullptr || ! xml->hasTagName (stateRoot))
        return;

    restoreState (juce::ValueTree::fromXml (*xml));
}

void MainProcessor::restoreState (juce::ValueTree stored)
{
    const auto storedSettings = stored.getChildWithName ("settings");

    if (! storedSettings.isValid() || ! storedSettings.hasProperty ("version")
        || storedInt (storedSettings.getProperty ("version")) <= SessionConst::oldestAcceptedStateVersion)
        return;

    readStateNumbers (stored, apvts, getParameters());

    // The live rack object stays: its listeners (the session, the equipment tab) remain attached.
    auto liveRack = apvts.state.getChildWithName ("rack");
    const auto storedRackIndex = stored.indexOf (stored.getChildWithName ("rack"));

    if (storedRackIndex >= 0)
        stored.removeChild (storedRackIndex, nullptr);

    if (liveRack.isValid())
    {
        apvts.state.removeChild (liveRack, nullptr);
        stored.addChild (liveRack, storedRackIndex, nullptr);
    }
    else
    {
        stored.addChild (juce::ValueTree ("rack"), storedRackIndex, nullptr);
    }

    apvts.replaceState (stored);
    restoreStepsAboveRange (stored);
    session.getAudioSourceMgr()->restoreRouting (storedSettings.getChildWithName ("qlRouting"));
}

void MainProcessor::restoreStepsAboveRange (const juce::ValueTree& stored)
{
    for (auto* parameter : getParameters())
    {
        auto* p = dynamic_cast<CatalogueIntParameter*> (parameter);

        if (p == nullptr || p->getHighestStep() <= (int) p->range.end)
            continue;

        // The step counts only while the value stands at the maximum it goes with.
        const auto param = stored.getChildWithProperty ("id", p->getParameterID());
        const auto step = param.hasProperty ("step") && p->get() == (int) p->range.end ? storedInt (param.getProperty ("step")) : p->get();
        p->setStep (juce::jmax (step, p->get()));
    }
}
