#include "plugin/MainProcessor.h"

#include "catalogue/CatalogueParameters.h"
#include "infra/SafeNames.h"
#include "plugin/StateText.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
    constexpr auto stateRoot = "Ferrolux";
    constexpr juce::uint32 xmlBlockMagic = 0x21324356;   // JUCE's plug-in state block header

    // The names a restore compares for every entry, made once: each Identifier made from text
    // looks the text up in JUCE's string pool.
    const juce::Identifier paramType ("PARAM"), rackType ("rack"), idName ("id"), valueName ("value"), stepName ("step");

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

        // A state is mostly ASCII, which is valid as it stands: the check starts at the first
        // byte that is not, a character's first byte.
        auto ascii = 0;

        for (juce::uint64 word; ascii + 8 <= textBytes; ascii += 8)
        {
            std::memcpy (&word, text + ascii, 8);

            if ((word & 0x8080808080808080ull) != 0)
                break;
        }

        while (ascii < textBytes && (unsigned char) text[ascii] < 0x80)
            ++ascii;

        if (! juce::CharPointer_UTF8::isValidString (text + ascii, textBytes - ascii))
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

    double defaultValueOf (const juce::RangedAudioParameter& p)
    {
        return (double) p.convertFrom0to1 (p.getDefaultValue());
    }

    /** Puts every number the restore reads into the stored tree as a number, so no one
        parses its text again: each parameter's value held to its range (a non-finite one
        becomes the parameter's default) and the routing's indices. Returns the entries the
        state holds for parameters, with each one's index, in the state's order (where it holds
        several for one parameter, the last counts, as the parameter tree itself would take it). */
    template <typename Indices>
    std::vector<std::pair<int, juce::ValueTree>> readStateNumbers (juce::ValueTree& stored, const Indices& indices,
                                                                   const std::vector<juce::RangedAudioParameter*>& parameters,
                                                                   const std::vector<double>& defaults)
    {
        std::vector<std::pair<int, juce::ValueTree>> entries;

        for (auto child : stored)
        {
            if (! child.hasType (paramType))
                continue;

            const auto found = indices.find (child.getProperty (idName).toString());

            if (found == indices.end() || parameters[(size_t) found->second] == nullptr)
                continue;

            const auto index = found->second;
            entries.emplace_back (index, child);

            const auto& range = parameters[(size_t) index]->getNormalisableRange();
            const auto v = child.hasProperty (valueName) ? storedNumber (child.getProperty (valueName)) : NAN;
            const auto value = std::isfinite (v) ? juce::jlimit ((double) range.start, (double) range.end, v)
                                                 : defaults[(size_t) index];
            child.setProperty (valueName, value, nullptr);
        }

        for (auto route : stored.getChildWithName ("settings").getChildWithName ("qlRouting"))
            for (auto* name : { "type", "dawIdx", "qlChanIdx" })
                if (route.hasProperty (name))
                    route.setProperty (name, storedInt (route.getProperty (name)), nullptr);

        return entries;
    }

    /** True when two trees hold the same properties in the same order. */
    bool sameProperties (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        if (a.getNumProperties() != b.getNumProperties())
            return false;

        for (int i = 0; i < a.getNumProperties(); ++i)
        {
            const auto name = a.getPropertyName (i);

            if (name != b.getPropertyName (i) || a.getProperty (name) != b.getProperty (name))
                return false;
        }

        return true;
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

    // What a restore and a save need of each parameter; the set of parameters is fixed now.
    const auto& parameters = getParameters();
    rawValues.assign ((size_t) parameters.size(), nullptr);
    rangedParameters.assign ((size_t) parameters.size(), nullptr);
    defaultValues.assign ((size_t) parameters.size(), 0.0);
    restoredDefaults.assign ((size_t) parameters.size(), NAN);
    parameterIndices.reserve ((size_t) parameters.size());

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters.getUnchecked (i));

        if (p == nullptr)
            continue;

        rangedParameters[(size_t) i] = p;
        rawValues[(size_t) i] = apvts.getRawParameterValue (p->getParameterID());
        defaultValues[(size_t) i] = defaultValueOf (*p);
        parameterIndices.emplace (p->getParameterID(), i);

        if (auto* stepped = dynamic_cast<CatalogueIntParameter*> (p); stepped != nullptr && stepped->getHighestStep() > (int) stepped->range.end)
            stepsAboveRange.push_back (stepped);
    }

    apvts.state.addListener (this);
    session.attachStateTree();
    startTimer (resetRelayMs);
}

MainProcessor::~MainProcessor()
{
    stopTimer();
    apvts.state.removeListener (this);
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
    for (auto* p : stepsAboveRange)
        if (auto entry = state.getChildWithProperty (idName, p->getParameterID()); entry.isValid() && p->getStep() > p->get())
            entry.setProperty (stepName, p->getStep(), nullptr);

    // The track-source routing travels with the state.
    settings.removeChild (settings.getChildWithName ("qlRouting"), nullptr);
    settings.appendChild (session.getAudioSourceMgr()->saveRouting(), nullptr);

    // The block JUCE's copyXmlToBinary() makes (its header, the text's length, the text, a
    // terminating zero), with the text written straight from the tree.
    bool written = false;

    {
        juce::MemoryOutputStream out (destData, false);
        out.writeInt ((int) xmlBlockMagic);
        out.writeInt (0);
        written = writeTreeAsXmlText (state, out);
        out.writeByte (0);
        out.setPosition (4);
        out.writeInt ((int) out.getDataSize() - 9);
    }

    if (written)
        return;

    destData.reset();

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

    const auto storedParameters = readStateNumbers (stored, parameterIndices, rangedParameters, defaultValues);

    // The state goes into the live tree rather than replacing it: handing the tree a new state
    // would drop and remake an entry for every one of the catalogue's parameters, where a
    // restore mostly changes a few. The tree ends as it would after taking the state: its
    // properties and the children that are not parameter entries as stored (the live rack
    // object in the stored one's place, so its listeners stay attached), then one entry for
    // each parameter holding its id, its value (the default where the state has none) and
    // whatever else the stored entry holds. Entries of parameters this version does not know
    // are left out.
    auto& live = apvts.state;

    if (! sameProperties (live, stored))
    {
        live.removeAllProperties (nullptr);
        live.copyPropertiesFrom (stored, nullptr);
    }

    auto liveRack = live.getChildWithName (rackType);

    for (int i = live.getNumChildren(); --i >= 0;)
        if (! live.getChild (i).hasType (paramType))
            live.removeChild (i, nullptr);

    std::vector<juce::ValueTree> others;
    bool rackPlaced = false;

    for (const auto& child : stored)
    {
        if (child.hasType (paramType))
            continue;

        if (child.hasType (rackType) && ! rackPlaced)
        {
            others.push_back (liveRack.isValid() ? liveRack : juce::ValueTree (rackType));
            rackPlaced = true;
            continue;
        }

        others.push_back (child);
    }

    if (! rackPlaced)
        others.push_back (liveRack.isValid() ? liveRack : juce::ValueTree (rackType));

    for (auto& child : others)
        if (child.getParent() == stored)
            stored.removeChild (child, nullptr);

    for (size_t i = 0; i < others.size(); ++i)
        live.addChild (others[i], (int) i, nullptr);

    auto& entries = liveParameterEntries();
    storedEntries.resize (entries.size());

    for (const auto& [index, entry] : storedParameters)
        storedEntries[(size_t) index] = entry;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto& entry = entries[i];

        if (rangedParameters[i] == nullptr || ! entry.isValid())
            continue;

        const auto& storedEntry = storedEntries[i];

        if (storedEntry.isValid())
        {
            restoreEntry (entry, storedEntry, (double) storedEntry.getProperty (valueName), rawValues[i]);
            continue;
        }

        if (holdsRestoredDefault (i, entry))
            continue;

        restoreEntry (entry, {}, defaultValues[i], rawValues[i]);

        if (const auto* v = entry.getPropertyPointer (valueName); v != nullptr && v->isDouble())
            restoredDefaults[i] = (double) *v;
    }

    restoreStepsAboveRange();

    for (const auto& [index, entry] : storedParameters)
        storedEntries[(size_t) index] = {};

    session.getAudioSourceMgr()->restoreRouting (storedSettings.getChildWithName ("qlRouting"));
}

bool MainProcessor::holdsRestoredDefault (size_t index, const juce::ValueTree& entry) const
{
    // What restoreEntry checks and leaves for a parameter the state does not name, in the
    // order that rules out the most for the least.
    const auto* raw = rawValues[index];
    const auto expected = restoredDefaults[index];

    if (raw == nullptr || raw->load() != (float) expected || entry.getNumProperties() != 2
        || entry.getPropertyPointer (idName) == nullptr)
        return false;

    // The order of the two does not matter: restoreEntry leaves an entry that holds only its
    // id and value as it is.
    const auto* value = entry.getPropertyPointer (valueName);
    return value != nullptr && value->isDouble() && (double) *value == expected;
}

void MainProcessor::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (paramType))
        entriesMoved = true;
}

void MainProcessor::valueTreeRedirected (juce::ValueTree&)
{
    entriesMoved = true;
}

std::vector<juce::ValueTree>& MainProcessor::liveParameterEntries()
{
    const auto& parameters = getParameters();

    if (! std::exchange (entriesMoved, false) && (int) liveEntries.size() == parameters.size())
        return liveEntries;

    // The tree gave each parameter an entry when it took its first state; where one is
    // missing, a new one connects the parameter again.
    liveEntries.assign ((size_t) parameters.size(), {});

    for (auto child : apvts.state)
        if (child.hasType (paramType))
            if (const auto found = parameterIndices.find (child.getProperty (idName).toString()); found != parameterIndices.end())
                liveEntries[(size_t) found->second] = child;

    for (size_t i = 0; i < liveEntries.size(); ++i)
    {
        auto* p = rangedParameters[i];

        if (p != nullptr && ! liveEntries[i].isValid())
        {
            juce::ValueTree entry (paramType);
            entry.setProperty (idName, p->getParameterID(), nullptr);
            apvts.state.appendChild (entry, nullptr);
            liveEntries[i] = entry;
        }
    }

    return liveEntries;
}

void MainProcessor::restoreEntry (juce::ValueTree& entry, const juce::ValueTree& stored, double value,
                                  const std::atomic<float>* rawValue)
{
    const auto before = entry.getProperty (valueName);

    // What the entry must hold besides its id and value, in order.
    auto extrasMatch = [&]
    {
        const auto storedCount = stored.isValid() ? stored.getNumProperties() : 0;
        int k = 2;

        if (entry.getNumProperties() < 2 || entry.getPropertyName (0) != idName || entry.getPropertyName (1) != valueName)
            return false;

        for (int i = 0; i < storedCount; ++i)
        {
            const auto name = stored.getPropertyName (i);

            if (name == idName || name == valueName)
                continue;

            if (k >= entry.getNumProperties() || entry.getPropertyName (k) != name || entry.getProperty (name) != stored.getProperty (name))
                return false;

            ++k;
        }

        return k == entry.getNumProperties();
    };

    if (! extrasMatch())
    {
        // Everything but the id (always the first) and the value goes, so that the parameter
        // never passes through another value, then the rest comes back in the stored order.
        for (int i = entry.getNumProperties(); --i >= 0;)
            if (const auto name = entry.getPropertyName (i); name != idName && name != valueName)
                entry.removeProperty (name, nullptr);

        entry.setProperty (valueName, value, nullptr);

        if (stored.isValid())
            for (int i = 0; i < stored.getNumProperties(); ++i)
                if (const auto name = stored.getPropertyName (i); name != idName && name != valueName)
                    entry.setProperty (name, stored.getProperty (name), nullptr);
    }

    // The tree sets the parameter when the entry's value changes. Where it already held this
    // value, the parameter may still differ from it (a change the tree has not yet written into
    // its entry): the tree is told again, and takes the entry's value.
    entry.setProperty (valueName, value, nullptr);

    if (rawValue == nullptr)
        return;

    if (before == entry.getProperty (valueName) && rawValue->load() != (float) value)
        entry.sendPropertyChangeMessage (valueName);

    // The entry ends with what the parameter took (a value between two of its steps, or one
    // that its range's float arithmetic moves), as the tree would write it: otherwise what a
    // state writes back would depend on whether the parameter moved in this restore.
    if (const auto held = rawValue->load(); (float) (double) entry.getProperty (valueName) != held)
        entry.setProperty (valueName, held, nullptr);
}

void MainProcessor::restoreStepsAboveRange()
{
    for (auto* p : stepsAboveRange)
    {
        // The step counts only while the value stands at the maximum it goes with.
        const auto& param = storedEntries[(size_t) p->getParameterIndex()];
        const auto step = param.hasProperty (stepName) && p->get() == (int) p->range.end ? storedInt (param.getProperty (stepName)) : p->get();
        p->setStep (juce::jmax (step, p->get()));
    }
}
