/*
 * Ties a processor to the audio device and keeps the device setup, the mute flag and the
 * processor's state in a property set. A device block passes through maxSizeEnforcer, which cuts
 * it to the announced size, then through this object's callback, which may silence the inputs, on
 * to the player and its processor, and last to an optional output tap. The device's audio thread
 * shares the atomics muteInput and outputTap with the controlling side. The processor has to exist
 * before init and must leave the player before it is destroyed.
 */
#include "standalone/FerroluxPluginHolder.h"

#include "infra/SafeNames.h"
#include "plugin/MainProcessor.h"

namespace juce
{

FerroluxPluginHolder::FerroluxPluginHolder (PropertySet* settingsToUse, const String& preferredDefaultDeviceName,
                                            const Array<PluginInOuts>& channels, DeviceManagerPreparer prepareDeviceManager)
    : settings (settingsToUse), channelConfiguration (channels)
{
    // A Value tells its listeners asynchronously, so muteInput follows a change of shouldMuteInput
    // only when the message loop delivers it.
    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    // Runs before init opens a device, so whatever it sets up on the manager is in place by then.
    if (prepareDeviceManager)
        prepareDeviceManager (deviceManager);

    // Has to precede init: without a processor the channel counts are 0, and init restores the
    // saved state straight into the processor.
    FerroluxPluginHolder::createPlugin();

    init (getNumInputChannels() > 0, preferredDefaultDeviceName);
}

FerroluxPluginHolder::~FerroluxPluginHolder()
{
    // An output-device dialog still open would outlive the device manager it listens to.
    closeAudioSettingsDialog();

    stopTimer();
    // The player holds a plain pointer to the processor, so it lets go before the processor is
    // destroyed.
    stopPlaying();
    processor = nullptr;
    saveAudioDeviceState();

    // Both registrations point at members of this object and are removed with the same arguments
    // init added them with.
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (&maxSizeEnforcer);
}

void FerroluxPluginHolder::createPlugin()
{
    PluginHostType::jucePlugInClientCurrentWrapperType = AudioProcessor::wrapperType_Standalone;
    // AudioProcessor's constructor picks up this type, so it is set just before the processor is
    // made and reset just after; otherwise a processor created later would be marked standalone
    // too.
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Standalone);
    auto made = std::make_unique<MainProcessor>();
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);

    processor = std::move (made);
    processor->disableNonMainBuses();
    // Provisional figures; the player passes on the device's real rate and block size once both
    // are known.
    processor->setRateAndBufferSizeDetails (44100, 512);

    // Needs the processor in place, as both counts are 0 without one. A first configuration of {2,
    // 2} gives true, and the settings dialog then reserves extra height.
    processorHasPotentialFeedbackLoop = getNumInputChannels() > 0 && getNumOutputChannels() > 0;
}

void FerroluxPluginHolder::deletePlugin()
{
    stopPlaying();
    processor = nullptr;
}

// Only the first configuration counts; later entries are not consulted here. A list starting with
// {2, 2} gives 2 whatever the processor's main bus says.
int FerroluxPluginHolder::getNumInputChannels() const
{
    if (processor == nullptr)
        return 0;

    return channelConfiguration.size() > 0 ? (int) channelConfiguration[0].numIns
                                           : processor->getMainBusNumInputChannels();
}

int FerroluxPluginHolder::getNumOutputChannels() const
{
    if (processor == nullptr)
        return 0;

    return channelConfiguration.size() > 0 ? (int) channelConfiguration[0].numOuts
                                           : processor->getMainBusNumOutputChannels();
}

// The device opens while the player has no processor yet, so it plays silence. The saved state is
// loaded before startPlaying hands the processor over, which keeps the audio thread out of it
// during the restore.
void FerroluxPluginHolder::init (bool enableAudioInput, const String& preferredDefaultDeviceName)
{
    deviceManager.addAudioCallback (&maxSizeEnforcer);
    // An empty identifier subscribes the player to every enabled MIDI input, not to one device.
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    reloadAudioDeviceState (enableAudioInput, preferredDefaultDeviceName, preferredSetupOptions.get());

    if (settings != nullptr)
    {
        MemoryBlock state;

        if (decodeFilterState (settings->getValue ("filterState"), state))
            processor->setStateInformation (state.getData(), (int) state.getSize());
    }

    startPlaying();
}

bool FerroluxPluginHolder::decodeFilterState (const String& text, MemoryBlock& result)
{
    // The text is "<byte count>.<base64>". The count sizes the block before a single byte is
    // decoded, so a count the text cannot hold is refused rather than allocated.
    const auto dot = text.indexOfChar ('.');

    // A missing dot gives -1 and is refused, as is an empty setting. At most ten digits may
    // precede the dot, so the count cannot overflow 64 bits.
    if (dot <= 0 || dot > 10 || ! text.substring (0, dot).containsOnly ("0123456789"))
        return false;

    const auto declared = text.substring (0, dot).getLargeIntValue();
    const auto encodedLength = (int64) (text.length() - dot - 1);

    // Each base64 character carries 6 bits, so n characters hold about n * 3 / 4 bytes, with 3
    // more allowed for rounding. For "1000000000.abcd" the limit is 4 * 3 / 4 + 3 = 6, and the
    // text is refused. An empty state, saved as "0.", is refused too.
    if (declared <= 0 || declared > encodedLength * 3 / 4 + 3)
        return false;

    return result.fromBase64Encoding (text) && result.getSize() > 0;
}

void FerroluxPluginHolder::startPlaying()
{
    player.setProcessor (processor.get());
}

void FerroluxPluginHolder::stopPlaying()
{
    player.setProcessor (nullptr);
}

void FerroluxPluginHolder::reloadAudioDeviceState (bool enableAudioInput, const String& preferredDefaultDeviceName,
                                                   const AudioDeviceManager::AudioDeviceSetup* preferredSetup)
{
    std::unique_ptr<XmlElement> savedState;

    if (settings != nullptr)
    {
        // The settings file is outside input like any other: declarations and runaway nesting
        // are refused, and the default device opens instead.
        savedState = parseXmlSafely (settings->getValue ("audioSetup"));

        shouldMuteInput.setValue (settings->getBoolValue ("shouldMuteInput", true));
    }

    auto inputs = getNumInputChannels();
    auto outputs = getNumOutputChannels();

    // A MIDI effect has no audio channels; asking for one output still opens a device, whose
    // callbacks drive the processor.
    if (inputs == 0 && outputs == 0 && processor != nullptr && processor->isMidiEffect())
        outputs = 1;

    // The "true" lets the manager fall back to a default device when the saved one cannot be
    // opened.
    deviceManager.initialise (enableAudioInput ? inputs : 0, outputs, savedState.get(), true,
                              preferredDefaultDeviceName, preferredSetup);
}

void FerroluxPluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;

    // The manager returns null while no device setup has been chosen explicitly. An empty string
    // is stored then, and the next start opens the default device.
    const auto xml = deviceManager.createStateXml();
    settings->setValue ("audioSetup", xml != nullptr ? xml->toString (XmlElement::TextFormat().singleLine().withoutHeader())
                                                     : String());
    settings->setValue ("shouldMuteInput", (bool) shouldMuteInput.getValue());
}

// Writes the "<byte count>.<base64>" text that decodeFilterState reads. The destructor does not
// call this, so it has to be called while the processor still exists if its state is to be kept.
void FerroluxPluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    MemoryBlock state;
    processor->getStateInformation (state);
    settings->setValue ("filterState", state.toBase64Encoding());
}

void FerroluxPluginHolder::showAudioSettingsDialog()
{
    // settingsDialog turns null by itself when the dialog is deleted, so a second request either
    // raises the open dialog or makes a new one.
    if (auto* open = settingsDialog.getComponent())
    {
        open->toFront (true);
        return;
    }

    auto maxOutputs = channelConfiguration.size() > 0 ? jmax (0, (int) channelConfiguration[0].numOuts) : 0;

    // The main output bus, if there is one, replaces the configured count; the two are not
    // combined.
    if (processor != nullptr)
        if (auto* bus = processor->getBus (false, 0))
            maxOutputs = jmax (0, bus->getDefaultLayout().size());

    auto content = std::make_unique<SettingsComponent> (*this, deviceManager, maxOutputs);
    content->setSize (500, 550);
    // Keeps the width of 500 and replaces the provisional height of 550 with the one the device
    // selector worked out for that width.
    content->setToRecommendedSize();

    DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("Audio Output Devices");
    options.dialogBackgroundColour = content->getLookAndFeel().findColour (ResizableWindow::backgroundColourId);
    // The dialog owns the content from here on and the local pointer is empty, so the background
    // colour had to be read before.
    options.content.setOwned (content.release());
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    settingsDialog = options.launchAsync();
}

void FerroluxPluginHolder::closeAudioSettingsDialog()
{
    // Deleting a modal component takes it off the modal stack at once, content and all.
    if (auto* dialog = settingsDialog.getComponent())
        delete dialog;
}

// The audio thread cannot read a Value safely, so the flag is copied into an atomic for it.
void FerroluxPluginHolder::valueChanged (Value&)
{
    muteInput = (bool) shouldMuteInput.getValue();
}

//==============================================================================
void FerroluxPluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                             float* const* outputs, int numOutputs, int numSamples,
                                                             const AudioIODeviceCallbackContext& context)
{
    if (muteInput.load (std::memory_order_relaxed))
    {
        // The substitute needs at least numInputs channel pointers and numSamples samples in each.
        // numInputs stays as it was, so the processor sees its usual channels, filled with zeros.
        if (numInputs <= emptyBuffer.getNumChannels() && numSamples <= emptyBuffer.getNumSamples())
        {
            emptyBuffer.clear();
            inputs = emptyBuffer.getArrayOfReadPointers();
        }
        else
        {
            // Only a block longer than the buffer size at start (a device that reported none)
            // gets here: the processor then sees no input channels rather than the device's.
            inputs = nullptr;
            numInputs = 0;
        }
    }

    player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);

    // Runs after the player, when the buffers hold the finished output. A device block that was
    // cut up reaches the tap piece by piece.
    if (auto* tap = outputTap.load (std::memory_order_acquire))
        tap->outputBlock (outputs, numOutputs, numSamples);
}

void FerroluxPluginHolder::setOutputTap (OutputTap* tap)
{
    // The device manager holds this lock while it runs its callbacks. Once this method returns, no
    // block is still inside the previous tap, and its owner may destroy it.
    const ScopedLock sl (deviceManager.getAudioCallbackLock());
    outputTap.store (tap, std::memory_order_release);
}

void FerroluxPluginHolder::audioDeviceAboutToStart (AudioIODevice* device)
{
    // Allocated here so that the audio callback never has to; a negative buffer size counts as 0.
    emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(),
                         jmax (0, device->getCurrentBufferSizeSamples()));
    emptyBuffer.clear();

    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void FerroluxPluginHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
}

//==============================================================================
FerroluxPluginHolder::CallbackMaxSizeEnforcer::CallbackMaxSizeEnforcer (AudioIODeviceCallback& innerCallback)
    : inner (innerCallback)
{
}

void FerroluxPluginHolder::CallbackMaxSizeEnforcer::audioDeviceAboutToStart (AudioIODevice* device)
{
    // The limit and both pointer arrays are fixed before the first block, so cutting blocks up
    // needs no allocation on the audio thread.
    maximumSize = device->getCurrentBufferSizeSamples();
    storedInputChannels.resize ((size_t) device->getActiveInputChannels().countNumberOfSetBits());
    storedOutputChannels.resize ((size_t) device->getActiveOutputChannels().countNumberOfSetBits());
    inner.audioDeviceAboutToStart (device);
}

void FerroluxPluginHolder::CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                                                      float* const* outputs, int numOutputs,
                                                                                      int numSamples,
                                                                                      const AudioIODeviceCallbackContext& context)
{
    // Never more channels than the arrays were sized for at start; a null array counts as no
    // channels.
    const auto ins = jmin ((int) storedInputChannels.size(), inputs != nullptr ? numInputs : 0);
    const auto outs = jmin ((int) storedOutputChannels.size(), outputs != nullptr ? numOutputs : 0);
    // A device that reported no buffer size at start has its blocks passed whole.
    const auto pieceLimit = maximumSize > 0 ? maximumSize : numSamples;

    // With a limit of 512, a block of 1200 samples goes on as 512, 512 and 176, starting at 0, 512
    // and 1024. Only the channel pointers move; no samples are copied. A block of 0 samples makes
    // no inner call.
    for (int position = 0; position < numSamples;)
    {
        const auto length = jmin (pieceLimit, numSamples - position);

        for (int i = 0; i < ins; ++i)
            storedInputChannels[(size_t) i] = inputs[i] + position;

        for (int i = 0; i < outs; ++i)
            storedOutputChannels[(size_t) i] = outputs[i] + position;

        inner.audioDeviceIOCallbackWithContext (storedInputChannels.data(), ins,
                                                storedOutputChannels.data(), outs, length, context);
        position += length;
    }
}

void FerroluxPluginHolder::CallbackMaxSizeEnforcer::audioDeviceStopped()
{
    inner.audioDeviceStopped();
}

//==============================================================================
FerroluxPluginHolder::SettingsComponent::SettingsComponent (FerroluxPluginHolder& holder, AudioDeviceManager& manager,
                                                            int maxOutputChannels)
    : owner (holder), deviceSelector (manager, maxOutputChannels)
{
    // Being opaque obliges paint to fill the whole area, because nothing behind this component is
    // drawn.
    setOpaque (true);
    addAndMakeVisible (deviceSelector);
}

FerroluxPluginHolder::SettingsComponent::~SettingsComponent() = default;

void FerroluxPluginHolder::SettingsComponent::paint (Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (ResizableWindow::backgroundColourId));
}

void FerroluxPluginHolder::SettingsComponent::resized()
{
    // The height given here is provisional: the selector sets its own while laying out, and
    // childBoundsChanged then fits this component to it.
    deviceSelector.setBounds (0, 10, getWidth(), getHeight());
}

void FerroluxPluginHolder::SettingsComponent::childBoundsChanged (Component* child)
{
    if (child == &deviceSelector)
        setToRecommendedSize();
}

void FerroluxPluginHolder::SettingsComponent::setToRecommendedSize()
{
    const auto itemHeight = deviceSelector.getItemHeight();
    // With rows of 24 the extra is 24 + 12 = 36, so a selector 287 high gives 323, or 287 without
    // a potential feedback loop.
    const auto extra = owner.getProcessorHasPotentialFeedbackLoop() ? itemHeight + itemHeight / 2 : 0;
    setSize (getWidth(), deviceSelector.getHeight() + extra);
}

} // namespace juce
