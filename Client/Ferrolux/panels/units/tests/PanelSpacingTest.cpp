#include "editor/PanelFactory.h"
#include "panels/framework/SliderCustom.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/tests/PanelTestSupport.h"

#include <gtest/gtest.h>

/*  Where a panel's positions leave little room, the stand-in pictures are small enough that
    a control draws over no neighbour: checked on the controls whose pictures once did.
*/

namespace
{
    /** What a widget draws: a filmstrip frame 1:1 from its top-left corner (or scaled into
        bounds smaller than the frame); anything else fills its bounds. */
    juce::Rectangle<int> drawnArea (const juce::Component& c)
    {
        const auto bounds = c.getBounds();

        if (auto* slider = dynamic_cast<const SliderCustom*> (&c))
            return bounds.withSize (std::min (bounds.getWidth(), slider->getFrameWidth()),
                                    std::min (bounds.getHeight(), slider->getFrameHeight()));

        return bounds;
    }
}

TEST (PanelSpacing, theseControlsDrawOverNoNeighbour)
{
    struct Case
    {
        const char* unitKey;
        const char* model;
        int control;   // parameter index
    };

    const Case cases[] = {
        { "MAAG_K_1", "MAAG_K", 0 },            // the first knob, left of its two lamps
        { "FR_315_1", "FR_315", 8 },            // Lo Range, beside Lo Shelf
        { "FR_315_1", "FR_315", 11 },           // Lo Shelf
        { "SSL_BUSPLUS_1", "SSL_BUSPLUS", 25 }, // the Mode lights, left of the right meter
    };

    SessionFixture fixture;
    std::vector<std::pair<juce::String, juce::Image>> shots;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.unitKey + juce::String (" control ") + juce::String (c.control));
        auto panel = PanelFactory::create (fixture.session(), SessionFixture::makeUnit (c.unitKey, c.model, 3), nullptr, nullptr);
        ASSERT_NE (panel, nullptr);
        panel->setSize (panel->getImageWidth(), panel->getImageHeight());

        juce::Component* control = nullptr;

        for (const auto& [index, widget] : boundDescendants (*panel))
            if (index == c.control)
                control = widget;

        ASSERT_NE (control, nullptr);
        const auto area = drawnArea (*control);

        for (auto* other : panel->getChildren())
        {
            if (other == control || ! other->isVisible())
                continue;

            EXPECT_FALSE (area.intersects (drawnArea (*other))) << "overlaps " << other->getBounds().toString();
        }

        if (shots.empty() || shots.back().first != c.unitKey)
            shots.emplace_back (c.unitKey, renderComponent (*panel));
    }

    saveContactSheet (shots, "panel-spacing.png");
}
