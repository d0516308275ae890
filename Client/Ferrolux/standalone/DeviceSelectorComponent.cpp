/*
 * Keeps a device type box and the settings panel below it in step with the audio device manager. A
 * choice in the box and a change broadcast from the manager both lead to updateAllControls, which
 * builds a new panel only if there is none or the current type has changed, and then lays
 * everything out. Layout also works upwards: resized places the children and derives this
 * component's own height from them.
 */
#include "standalone/DeviceSelectorComponent.h"

DeviceSelectorComponent::DeviceSelectorComponent (juce::AudioDeviceManager& manager, int maxOutputs)
    : deviceManager (manager), maxOutputChannels (maxOutputs)
{
    const auto& types = deviceManager.getAvailableDeviceTypes();

    if (types.size() > 1)
    {
        deviceTypeBox = std::make_unique<juce::ComboBox>();

        // Item ids are the type's index plus one, because a ComboBox uses id 0 for "nothing
        // selected". Skipping a nameless type leaves a gap in the ids, so the others still map
        // back to their index.
        for (int i = 0; i < types.size(); ++i)
        {
            const auto name = types.getUnchecked (i)->getTypeName();

            if (name.isNotEmpty())
                deviceTypeBox->addItem (name, i + 1);
        }

        addAndMakeVisible (*deviceTypeBox);
        deviceTypeBox->onChange = [this] { updateDeviceType(); };

        deviceTypeLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Audio device type:"));
        deviceTypeLabel->setJustificationType (juce::Justification::centredRight);
        deviceTypeLabel->attachToComponent (deviceTypeBox.get(), true);
    }

    deviceManager.addChangeListener (this);
    updateAllControls();
}

DeviceSelectorComponent::~DeviceSelectorComponent()
{
    deviceManager.removeChangeListener (this);
}

juce::String DeviceSelectorComponent::getNoDeviceString()
{
    return "<< " + TRANS ("none") + " >>";
}

void DeviceSelectorComponent::updateAllControls()
{
    const auto currentType = deviceManager.getCurrentAudioDeviceType();

    // Set silently: a notification would run updateDeviceType, which calls this method again.
    if (deviceTypeBox != nullptr)
        deviceTypeBox->setText (currentType, juce::dontSendNotification);

    if (settingsPanel == nullptr || settingsPanelType != currentType)
    {
        settingsPanelType = currentType;
        settingsPanel.reset();

        const auto& types = deviceManager.getAvailableDeviceTypes();
        // Without a box there is at most one type, at index 0. With nothing selected the index is
        // -1, for which the array returns null, and no panel is made.
        const auto index = deviceTypeBox != nullptr ? deviceTypeBox->getSelectedId() - 1 : 0;

        if (auto* type = types[index])
        {
            DeviceSetupDetails details;
            details.manager = &deviceManager;
            details.minNumInputChannels = minInputChannels;
            details.maxNumInputChannels = maxInputChannels;
            details.minNumOutputChannels = minOutputChannels;
            details.maxNumOutputChannels = maxOutputChannels;
            details.useStereoPairs = showChannelsAsStereoPairs;

            settingsPanel = std::make_unique<AudioDeviceSettingsPanel> (*type, details, hideAdvancedOptionsWithButton, *this);
            addAndMakeVisible (*settingsPanel);
        }
    }

    resized();
}

void DeviceSelectorComponent::updateDeviceType()
{
    const auto& types = deviceManager.getAvailableDeviceTypes();
    auto* type = types[deviceTypeBox->getSelectedId() - 1];

    if (type == nullptr)
        return;

    // A missing panel counts as outdated, so dropping it here makes updateAllControls build a new
    // one. It also means the old type's panel is gone before the manager switches.
    settingsPanel.reset();
    deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
    updateAllControls();
}

void DeviceSelectorComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

void DeviceSelectorComponent::childBoundsChanged (juce::Component* child)
{
    if (child != nullptr && child == settingsPanel.get())
        resized();
}

// With the box shown and a panel 200 high: the box takes 15 to 39, a gap of 18 leads to 57, the
// panel ends at 257, and 6 + 24 below it give a height of 287. The 3000 is only room to cut rows
// from.
void DeviceSelectorComponent::resized()
{
    const auto h = itemHeight;
    const auto space = h / 4;
    juce::Rectangle<int> r (proportionOfWidth (0.35f), 15, proportionOfWidth (0.6f), 3000);

    if (deviceTypeBox != nullptr)
    {
        deviceTypeBox->setBounds (r.removeFromTop (h));
        r.removeFromTop (space * 3);
    }

    if (settingsPanel != nullptr)
    {
        // The panel's layout runs first because its height is read on the next line.
        settingsPanel->resized();
        const auto row = r.removeFromTop (settingsPanel->getHeight());
        settingsPanel->setBounds (0, row.getY(), getWidth(), row.getHeight());
        r.removeFromTop (space);
    }

    r.removeFromTop (h);
    // The new height does not depend on the old one, so the nested resized that this call can
    // trigger arrives at the same size and the recursion ends.
    setSize (getWidth(), r.getY());
}
