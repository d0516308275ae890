#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/tests/PanelTestSupport.h"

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

        for (int row = 0; row < widgets.getNumRows(); ++row)
            values.push_back (valueOf (widgets.getWidget (row)));

        return values;
    }

    bool savePicture (const juce::Image& image, const juce::String& name)
    {
        artefactFolder().getChildFile ("panel-pictures").createDirectory();
        return saveArtefact (image, "panel-pictures/" + name);
    }

    void settle()
    {
        pumpMessages (1);
    }
}
