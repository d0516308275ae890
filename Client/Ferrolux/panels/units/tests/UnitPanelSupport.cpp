#include "panels/units/tests/UnitPanelSupport.h"

#include <cstdlib>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // The panels find the generated images through the program's own override.
    const bool imageFolderSet = []
    {
        ::setenv ("FERROLUX_COMMON_DATA_DIR", FERROLUX_TEST_IMAGESET_DIR, 0);
        return true;
    }();
}

namespace unitpanels
{
    double valueOf (const juce::Component* widget)
    {
        if (auto* slider = dynamic_cast<const juce::Slider*> (widget))
            return slider->getValue();

        if (auto* button = dynamic_cast<const juce::Button*> (widget))
            return button->getToggleState() ? 1.0 : 0.0;

        return -1.0;
    }

    void moveTo (juce::Component* widget, double v)
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (widget))
            slider->setValue (v, juce::sendNotificationSync);
        else if (auto* button = dynamic_cast<juce::Button*> (widget))
            button->setToggleState (v != 0.0, juce::sendNotification);
    }

    std::vector<double> snapshot (const PanelWidgets& widgets)
    {
        std::vector<double> values;

        for (int row = 0; row < widgets.getNumControls(); ++row)
            values.push_back (valueOf (widgets.getControl (row)));

        return values;
    }

    void settle()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }
}
