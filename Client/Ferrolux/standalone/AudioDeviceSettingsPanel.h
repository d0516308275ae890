#pragma once

#include "standalone/DeviceSetupDetails.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DeviceSelectorComponent;

/** The body of the output-device dialog for one device type: the output device (only those
    that run at 44100 Hz or more), the active output pair, the sample rate and the buffer size,
    a test tone and, for devices that have one, the device's control panel. Every choice goes
    straight to the device manager; the panel rebuilds itself on each of its change broadcasts.
    Message thread. */
class AudioDeviceSettingsPanel : public juce::Component,
                                 public juce::ChangeListener
{
public:
    AudioDeviceSettingsPanel (juce::AudioIODeviceType& type, const DeviceSetupDetails& setup,
                              bool hideAdvancedOptionsWithButton, DeviceSelectorComponent& owner);
    ~AudioDeviceSettingsPanel() override;

    /** Lays the controls out and sets the panel's own height. */
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** "512 samples (11.6 ms)": the size and its duration at the rate, one decimal. */
    static juce::String bufferSizeText (int samples, double sampleRate);

    /** The output channels of the current device as rows with tick boxes: one row per stereo
        pair (or per channel), switching the active channels in the device manager's setup. */
    class ChannelSelectorListBox : public juce::ListBox,
                                   private juce::ListBoxModel
    {
    public:
        ChannelSelectorListBox (const DeviceSetupDetails& setup, const juce::String& emptyText);
        ~ChannelSelectorListBox() override;

        /** Re-reads the current device's output channel names. */
        void refresh();
        /** The row height times the rows (2 up to maxHeight / row height) plus the outline. */
        int getPreferredHeight (int maxHeight);

        void paint (juce::Graphics&) override;

        /** 'Out 1' and 'Out 2' give 'Out 1 + 2'; the common part ends only after a blank. */
        static juce::String getPairName (const juce::String& name1, const juce::String& name2);
        /** Flips one bit within the limits: an active bit stays when only `minimum` are on; a new
            bit past `maximum` turns off the lowest one below it, else the highest one. */
        static void toggleBit (juce::BigInteger& bits, int index, int minimum, int maximum);

        const juce::StringArray& getRowNames() const noexcept { return rowNames; }
        /** Switches the row's channels as a click in the tick column does. */
        void toggleRow (int row);

    private:
        const DeviceSetupDetails setup;
        const juce::String emptyText;
        juce::StringArray rowNames;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void returnKeyPressed (int row) override;
        bool isRowActive (int row) const;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorListBox)
    };

    // The controls, for the dialog's tests; each may be null as the device state decides.
    juce::ComboBox* getDeviceBox() const noexcept { return deviceBox.get(); }
    juce::ComboBox* getSampleRateBox() const noexcept { return sampleRateBox.get(); }
    juce::ComboBox* getBufferSizeBox() const noexcept { return bufferSizeBox.get(); }
    juce::TextButton* getTestButton() const noexcept { return testButton.get(); }
    juce::TextButton* getControlPanelButton() const noexcept { return controlPanelButton.get(); }
    juce::TextButton* getResetButton() const noexcept { return resetButton.get(); }
    ChannelSelectorListBox* getChannelList() const noexcept { return outputChannelList.get(); }
    juce::Label* getDeviceLabel() const noexcept { return deviceLabel.get(); }
    /** The error alert still on screen, if any. */
    juce::Component* getErrorAlert() const noexcept { return errorAlert.getComponent(); }

private:
    enum class Box { device, sampleRate, bufferSize };

    juce::AudioIODeviceType& type;
    const DeviceSetupDetails setup;
    DeviceSelectorComponent& owner;

    std::unique_ptr<juce::ComboBox> deviceBox, sampleRateBox, bufferSizeBox;
    std::unique_ptr<juce::Label> deviceLabel, sampleRateLabel, bufferSizeLabel, outputChannelLabel;
    std::unique_ptr<juce::TextButton> testButton, controlPanelButton, resetButton;
    std::unique_ptr<ChannelSelectorListBox> outputChannelList;
    // JUCE 7.0.5 has no scoped message box: the panel keeps its alert and deletes it itself.
    juce::Component::SafePointer<juce::Component> errorAlert;

    void rebuildControls();
    void refreshOutputBox();
    void fillDeviceBox (juce::ComboBox& box);
    int indexOfSetupDevice() const;
    void showSetupOutputDevice();
    void refreshControlPanelButton();
    void refreshResetButton();
    void refreshRateBox (juce::AudioIODevice& device);
    void refreshBufferSizeBox (juce::AudioIODevice& device);
    void applyBoxChange (Box which);
    bool openDeviceControlPanel();
    void showErrorAlert (const juce::String& error);
    void dismissErrorAlert();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};
