/*
 * Reads and moves a panel's widgets through their base classes, so one set of checks serves
 * different panel types. Each row becomes a number, and a link check compares the whole panel
 * before and after one move. Meter checks compare frame numbers instead, at build and after one
 * refresh.
 */
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/Indicator.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/tests/PanelTestSupport.h"

#include <gtest/gtest.h>

namespace unitpanels
{
    double valueOf (const juce::Component* widget)
    {
        if (auto* slider = dynamic_cast<const juce::Slider*> (widget))
            return slider->getValue();

        if (auto* button = dynamic_cast<const juce::Button*> (widget))
            return button->getToggleState() ? 1.0 : 0.0;

        // A null widget also ends here, as both casts give null for it.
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

    int rowOf (const PanelWidgets& widgets, int parameterIndex)
    {
        for (int row = 0; row < widgets.getNumRows(); ++row)
            if (widgets.getWidget (row) == widgets.getControlForIndex (parameterIndex))
                return row;

        return -1;
    }

    void checkLinkCase (const LinkCase& c, const std::vector<double>& meterValues)
    {
        SCOPED_TRACE (c.what);
        SessionFixture fixture;
        // The fixture is declared before the panel, so the panel is destroyed while its session
        // still exists.
        auto built = c.build (fixture, meterValues);
        auto& widgets = *built.widgets;

        for (const auto& s : c.before)
            moveTo (widgets.getControlForIndex (s.index), s.value);

        // Set after the starting values, so those moves don't run under the tested mode. The
        // snapshot then includes whatever the switch itself changed.
        built.panel->setLinkMode (c.mode);
        settle();
        auto expected = snapshot (widgets);

        moveTo (widgets.getControlForIndex (c.move.index), c.move.value);
        settle();
        // The index must belong to a control with a row: a -1 cast to size_t would land far
        // outside the vector.
        expected[(size_t) rowOf (widgets, c.move.index)] = c.move.value;

        // Applied last, so a listed value wins over the move: a control sent to 10 but listed at 8
        // is expected at 8.
        for (const auto& s : c.after)
            expected[(size_t) rowOf (widgets, s.index)] = s.value;

        const auto shown = snapshot (widgets);

        for (size_t row = 0; row < shown.size(); ++row)
            EXPECT_NEAR (shown[row], expected[row], 1.0e-6) << "row " << row;
    }

    std::vector<int> framesOf (const PanelWidgets& widgets)
    {
        std::vector<int> frames;

        // The first null meter ends the list.
        for (int k = 0; widgets.getMeter (k) != nullptr; ++k)
            frames.push_back (widgets.getMeter (k)->getCurrentFrame());

        return frames;
    }

    void checkMeterCase (const MeterCase& c)
    {
        SCOPED_TRACE (c.what);
        SessionFixture fixture;
        auto built = c.build (fixture, c.values);
        // Comparing whole vectors also checks the number of meters.
        EXPECT_EQ (framesOf (*built.widgets), c.atBuild);

        built.panel->refreshMeters();
        EXPECT_EQ (framesOf (*built.widgets), c.afterRefresh);
    }
}
