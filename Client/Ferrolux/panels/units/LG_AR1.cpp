/*
 * Describes one panel as a table of image widgets and passes it to a PanelWidgets member, which
 * then does the layout and the meter drawing. The Buy button is not in the table, so the
 * constructor adds it, resized() places it by hand and buttonClicked() picks it out before passing
 * the click on to EquipComp.
 */
#include "panels/units/LG_AR1.h"

#include "panels/framework/WebLauncher.h"
#include "session/Session.h"
#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // Controls and meters are numbered separately, which is why 0 appears both on the first knob
    // and on the needle.
    constexpr PanelRow rows[] = {
        //               #  widget          image                         frames    x    y
        PanelControl {   0, continuous,     "LG_AR1/lg_ar1_knob1_90f.png",  90,   152,   40 },
        PanelControl {   1, continuous,     "LG_AR1/lg_ar1_knob1_90f.png",  90,   273,   40 },
        PanelControl {   2, continuous,     "LG_AR1/lg_ar1_knob2_90f.png",  90,   566,   21 },
        PanelControl {   3, continuous,     "LG_AR1/lg_ar1_knob2_90f.png",  90,   566,  102 },
        PanelControl {   4, discrete,       "LG_AR1/lg_ar1_knob3_12f.png",  12,   660,   45 },
        PanelMeter   {   0,                 "LG_AR1/lg_ar1_meter_90f.png",  90,   382,    5 },
    };
}

LG_AR1::LG_AR1 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // The needle rests at frame 0 until the first refresh, whatever the record holds.
    buyButton.setButtonText ("Buy");
    // The button is a member of the panel it reports to, so neither outlives the other's use and
    // the listener is not removed by hand.
    buyButton.addListener (this);
    buyButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff610000u));
    addAndMakeVisible (buyButton);
}

void LG_AR1::resized()
{
    widgets.layout();
    buyButton.setBounds (840, 75, 45, 20);
}

void LG_AR1::refreshMeters() { widgets.refreshMeters (*unit); }

void LG_AR1::buttonClicked (juce::Button* button)
{
    // The sender is told apart by address, not by its text, so changing the label does not affect
    // this test.
    if (button == &buyButton)
        WebLauncher::openOnWebsite (getSession().getWebsiteBase(), WebPages::opticalCompressorShop);

    EquipComp::buttonClicked (button);
}
