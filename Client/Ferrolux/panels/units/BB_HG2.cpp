/*
 * Builds the panel from a control table and adds two bar columns that are not in it. The panel
 * therefore adds, places and feeds the bars itself, and both share the one `barLayout`.
 */
#include "panels/units/BB_HG2.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;
    using PanelFlag::hidden;

    constexpr auto button = "BB_HG2/hg2_button_2f.png";
    constexpr auto bigKnob = "BB_HG2/hg2_knob3_90f.png";

    // Control 5 takes two rows, the push button that steps it and a hidden knob; both give 3 as
    // the count.
    constexpr PanelControl controls[] = {
        //  #  widget      image                             frames    x    y  flags
        {   0, twoState,   button,                             0,     56, 141 },
        {   1, discrete,   "BB_HG2/hg2_knob1_3f.png",          3,     56,  20 },
        {   2, continuous, "BB_HG2/hg2_knob2_90f.png",        90,    110,  87 },
        {   3, twoState,   button,                             0,    204, 141 },
        {   4, continuous, bigKnob,                           90,    208,  27 },
        {   5, stepButton, "BB_HG2/hg2_push_button_2f.png",    3,    432, 141 },
        {   5, discrete,   "BB_HG2/hg2_knob1_3f.png",          3,      0,   0, hidden },  // stepped by the button
        {   6, continuous, bigKnob,                           90,    609,  27 },
        {   7, twoState,   button,                             0,    634, 141 },
        {   8, continuous, "BB_HG2/hg2_knob4_90f.png",        90,    695, 113 },
        {   9, continuous, bigKnob,                           90,    756,  27 },
        {  10, twoState,   button,                             0,    778, 141 },
    };

    FillBitMapLayout makeBarLayout()
    {
        FillBitMapLayout layout;
        // Thirty segments, 4 apart, fill the bar's height: the last starts at 1 + 29 * 4 = 117
        // and, being 3 high, ends at 120, the height given in resized.
        layout.count = 30;
        layout.shape = 0;
        layout.segmentWidth = 13;
        layout.segmentHeight = 3;
        layout.originX = 2;
        layout.originY = 1;
        layout.step = 4.0f;
        layout.horizontal = false;
        layout.forwardOrder = false;  // bit 0 at the bottom
        layout.offColour = juce::Colour (0xc0555555);
        layout.onColours.assign (30, juce::Colour (0xff3f97f0));
        return layout;
    }
}

// The bars take the address of `barLayout`, which is declared before them, so it is filled by the
// time they are built.
BB_HG2::BB_HG2 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, controls),
      barLayout (makeBarLayout())
{
    addAndMakeVisible (leftBar);
    addAndMakeVisible (rightBar);
    // In a constructor this runs BB_HG2's own version, so both bars have a value before the first
    // regular refresh.
    refreshMeters();
}

void BB_HG2::resized()
{
    widgets.layout();
    leftBar.setBounds (432, 16, 13, 120);
    rightBar.setBounds (453, 16, 13, 120);
}

void BB_HG2::refreshMeters()
{
    leftBar.setMeterValue (unit->meterValues[leftBar.meterIndex]);
    rightBar.setMeterValue (unit->meterValues[rightBar.meterIndex]);
}
