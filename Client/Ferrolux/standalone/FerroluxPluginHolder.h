#pragma once

#include "standalone/DeviceSelectorComponent.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

namespace juce
{

/** Turns the processor into a program: makes the one standalone MainProcessor, plays it on an
    audio output device through an AudioProcessorPlayer, keeps the device setup, the input-mute
    switch and the processor state in the program's settings, and opens the "Audio Output
    Devices" dialog. Message thread, except the device callbacks (audio thread). */
class FerroluxPluginHolder : private AudioIODeviceCallback,
                             private Timer,
                             private Value::Listener
{
public:
    struct PluginInOuts
    {
        short numIns, numOuts;
    };

    /** Called with the device manager before it opens a device (tests add their device types). */
    using DeviceManagerPreparer = std::function<void (AudioDeviceManager&)>;

    /** The settings are not owned and may be null (nothing is then read or stored). */
    FerroluxPluginHolder (PropertySet* settings, const String& preferredDefaultDeviceName,
                          const Array<PluginInOuts>& channels, DeviceManagerPreparer prepareDeviceManager = {});
    ~FerroluxPluginHolder() override;

    virtual void createPlugin();
    virtual void deletePlugin();

    void init (bool enableAudioInput, const String& preferredDefaultDeviceName);
    void startPlaying();
    void stopPlaying();
    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    /** Opens the output-device dialog (modal, asynchronous) and returns at once. */
    void showAudioSettingsDialog();
    /** Deletes an output-device dialog that is still open (before the device manager goes). */
    void closeAudioSettingsDialog();
    DialogWindow* getAudioSettingsDialog() const noexcept { return settingsDialog.getComponent(); }

    void reloadAudioDeviceState (bool enableAudioInput, const String& preferredDefaultDeviceName,
                                 const AudioDeviceManager::AudioDeviceSetup* preferredSetup);
    void saveAudioDeviceState();
    void savePluginState();

    /** Decodes a stored "filterState" ("<byte count>.<base64>"); false for text that is not in
        that form, declares more bytes than it holds or decodes to nothing. */
    static bool decodeFilterState (const String& text, MemoryBlock& result);

    /** Sees every block the program plays, after the processor. Audio thread: real-time safe. */
    struct OutputTap
    {
        virtual ~OutputTap() = default;
        virtual void outputBlock (const float* const* outputs, int numOutputs, int numSamples) noexcept = 0;
    };

    /** Sets the tap (nullptr removes it) under the device manager's callback lock, so that once
        this returns the audio thread no longer uses the one before. Message thread. */
    void setOutputTap (OutputTap* tap);

    Value& getMuteInputValue() noexcept { return shouldMuteInput; }
    bool getProcessorHasPotentialFeedbackLoop() const noexcept { return processorHasPotentialFeedbackLoop; }

    /** Cuts device blocks into pieces no longer than the buffer size at device start. */
    class CallbackMaxSizeEnforcer : public AudioIODeviceCallback
    {
    public:
        explicit CallbackMaxSizeEnforcer (AudioIODeviceCallback& inner);

        void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                               float* const* outputs, int numOutputs, int numSamples,
                                               const AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (AudioIODevice* device) override;
        void audioDeviceStopped() override;

    private:
        AudioIODeviceCallback& inner;
        int maximumSize = 0;
        std::vector<const float*> storedInputChannels;
        std::vector<float*> storedOutputChannels;
    };

    /** The dialog's content: the device selector, 10 pixels below the top. */
    class SettingsComponent : public Component
    {
    public:
        SettingsComponent (FerroluxPluginHolder& owner, AudioDeviceManager& manager, int maxOutputChannels);
        ~SettingsComponent() override;

        void paint (Graphics&) override;
        void resized() override;
        void childBoundsChanged (Component* child) override;
        void setToRecommendedSize();

        DeviceSelectorComponent& getDeviceSelector() noexcept { return deviceSelector; }

    private:
        FerroluxPluginHolder& owner;
        DeviceSelectorComponent deviceSelector;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
    };

    PropertySet* settings = nullptr;
    std::unique_ptr<AudioProcessor> processor;
    AudioDeviceManager deviceManager;
    AudioProcessorPlayer player;
    Array<PluginInOuts> channelConfiguration;
    bool processorHasPotentialFeedbackLoop = true;
    std::atomic<bool> muteInput { true };
    Value shouldMuteInput;
    AudioBuffer<float> emptyBuffer;
    bool autoOpenMidiDevices = false;
    std::unique_ptr<AudioDeviceManager::AudioDeviceSetup> preferredSetupOptions;
    CallbackMaxSizeEnforcer maxSizeEnforcer { *this };

private:
    Component::SafePointer<DialogWindow> settingsDialog;
    std::atomic<OutputTap*> outputTap { nullptr };

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs, int numSamples,
                                           const AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void timerCallback() override {}
    void valueChanged (Value&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerroluxPluginHolder)
};

} // namespace juce
