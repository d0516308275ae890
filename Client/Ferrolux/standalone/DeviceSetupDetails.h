#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** What the output-device dialog may offer: the device manager (not owned), the input and output
    channel limits and whether channels are shown and switched as stereo pairs. The device
    selector fills it, the settings panel and its channel list keep copies. */
struct DeviceSetupDetails
{
    juce::AudioDeviceManager* manager = nullptr;
    int minNumInputChannels = 0, maxNumInputChannels = 0;
    int minNumOutputChannels = 0, maxNumOutputChannels = 0;
    bool useStereoPairs = true;
};
