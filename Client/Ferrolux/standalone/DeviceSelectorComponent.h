#pragma once

#include "standalone/AudioDeviceSettingsPanel.h"

/** The body of the "Audio Output Devices" dialog: the device type box (only with several
    types) over the settings panel of the current type. Output channels only, as stereo pairs,
    no MIDI controls. Follows the device manager's change broadcasts. Message thread. */
class DeviceSelectorComponent : public juce::Component,
                                public juce::ChangeListener
{
public:
    DeviceSelectorComponent (juce::AudioDeviceManager& deviceManager, int maxOutputChannels);
    ~DeviceSelectorComponent() override;

    int getItemHeight() const noexcept { return itemHeight; }
    /** "<< none >>" (translated): the device box's entry for no device. */
    static juce::String getNoDeviceString();

    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::ComboBox* getDeviceTypeBox() const noexcept { return deviceTypeBox.get(); }
    AudioDeviceSettingsPanel* getSettingsPanel() const noexcept { return settingsPanel.get(); }

private:
    juce::AudioDeviceManager& deviceManager;
    std::unique_ptr<juce::ComboBox> deviceTypeBox;
    std::unique_ptr<juce::Label> deviceTypeLabel;
    std::unique_ptr<AudioDeviceSettingsPanel> settingsPanel;
    juce::String settingsPanelType;
    const int itemHeight = 24;
    const int minOutputChannels = 2;
    const int maxOutputChannels;
    const int minInputChannels = 0;
    const int maxInputChannels = 0;
    const bool showChannelsAsStereoPairs = true;
    const bool hideAdvancedOptionsWithButton = false;

    void updateAllControls();
    void updateDeviceType();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSelectorComponent)
};
