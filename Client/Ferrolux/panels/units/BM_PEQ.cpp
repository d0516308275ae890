/*
 * Builds the panel from one table: widgets turns rows into knobs, hidden selectors, buttons and
 * meters, and the constructor then adds six FreqRadio strips that work on the hidden selectors.
 * Row order matters, because the first twelve entries are addressed by position when the value
 * labels are set up, while bandTable and the link pairs name controls by parameter number. After
 * construction the panel only lays its parts out or passes the unit on for a meter update.
 */
#include "panels/units/BM_PEQ.h"

#include "panels/framework/SliderContinuous.h"

namespace
{
    using enum PanelWidgetKind;
    using PanelFlag::hidden;

    constexpr auto knob = "BM_PEQ/knob_17f.png";
    constexpr auto selector = "BM_PEQ/peq_freq_hidden.png";
    constexpr auto engage = "BM_PEQ/button_2f.png";
    constexpr auto meter = "BM_PEQ/meter_13f.png";
    constexpr int leftRow = 22;
    constexpr int rightRow = 175;

    // The band selectors go in right after the twelve gain knobs (see the constructor).
    constexpr PanelRow rows[] = {
        //               #  widget      image     frames    x    y
        PanelControl {   0, continuous, knob,      17,     242, leftRow },
        PanelControl {   2, continuous, knob,      17,     353, leftRow },
        PanelControl {   3, continuous, knob,      17,     472, leftRow },
        PanelControl {   5, continuous, knob,      17,     584, leftRow },
        PanelControl {   6, continuous, knob,      17,     696, leftRow },
        PanelControl {   8, continuous, knob,      17,     808, leftRow },
        PanelControl {  10, continuous, knob,      17,     242, rightRow },
        PanelControl {  12, continuous, knob,      17,     353, rightRow },
        PanelControl {  13, continuous, knob,      17,     472, rightRow },
        PanelControl {  15, continuous, knob,      17,     584, rightRow },
        PanelControl {  16, continuous, knob,      17,     696, rightRow },
        PanelControl {  18, continuous, knob,      17,     808, rightRow },
        PanelControl {   1, discrete,   selector,   4,       0,   0, hidden },
        PanelControl {   4, discrete,   selector,  10,       0,   0, hidden },
        PanelControl {   7, discrete,   selector,   3,       0,   0, hidden },
        PanelControl {  11, discrete,   selector,   4,       0,   0, hidden },
        PanelControl {  14, discrete,   selector,  10,       0,   0, hidden },
        PanelControl {  17, discrete,   selector,   3,       0,   0, hidden },
        PanelControl {   9, twoState,   engage,     0,     840, 122 },
        PanelControl {  19, twoState,   engage,     0,     840, 275 },
        PanelMeter   {   0,             meter,     13,      12,  78 },
        PanelMeter   {   1,             meter,     13,      22,  78 },
        PanelMeter   {   2,             meter,     13,     901,  78 },
        PanelMeter   {   3,             meter,     13,     911,  78 },
    };
    // Counts the leading knob rows and doubles as the child position of the first strip, so a knob
    // added to or taken from that block has to change this too.
    constexpr int numGainKnobs = 12;

    // control is a parameter number as in the # column, and buttons equals that selector's frame
    // count: control 4 has 10 frames and gets 10 buttons.
    struct BandSelector { int control; int buttons; int groupId; int spacing; int x; int y; };
    constexpr BandSelector bandTable[] = {
        {  1,  4, 1,  1, 296, leftRow + 102 },
        {  4, 10, 2, -1, 481, leftRow + 102 },
        {  7,  3, 3, -2, 713, leftRow + 102 },
        { 11,  4, 4,  1, 296, rightRow + 102 },
        { 14, 10, 5, -1, 481, rightRow + 102 },
        { 17,  3, 6, -2, 713, rightRow + 102 },
    };

    // Parameter numbers, not row positions: counting from 0, 8 sits in row 5 and 18 in row 11.
    constexpr int outputGains[] = { 8, 18 };

    // Each right-hand control is the left one plus 10. The hidden selectors link as sliders too,
    // so 1 pairs with 11.
    constexpr PanelPair sliderLinks[] = { { 0, 10 }, { 2, 12 }, { 3, 13 }, { 5, 15 }, { 6, 16 },
                                          { 8, 18 }, { 1, 11 }, { 4, 14 }, { 7, 17 } };
    constexpr PanelPair buttonLinks[] = { { 9, 19 } };
}

BM_PEQ::BM_PEQ (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    for (size_t i = 0; i < bandSelectors.size(); ++i)
    {
        const auto& b = bandTable[i];
        // The six strips ask for child positions 12 to 17. bandSelectors is declared after
        // widgets, so they are destroyed before it.
        bandSelectors[i] = std::make_unique<FreqRadio> (widgets.getSlider (b.control), b.buttons, b.groupId, b.spacing);
        addAndMakeVisible (*bandSelectors[i], numGainKnobs + (int) i);
    }

    widgets.refreshMeters (*unit);

    for (int r = 0; r < numGainKnobs; ++r)
    {
        // Throws std::bad_cast if one of the first twelve rows is not a continuous knob.
        auto& gain = dynamic_cast<SliderContinuous&> (*widgets.getWidget (r));
        const auto index = std::get<PanelControl> (*widgets.getRow (r)).index;
        const auto isOutput = index == outputGains[0] || index == outputGains[1];
        gain.showValueLabel = true;
        gain.displayDecimals = 1;
        // Row 5 holds parameter 8, so its label runs from -8 to 8; row 4 holds parameter 6 and
        // runs from 0 to 10.
        gain.displayMin = isOutput ? -8.0 : 0.0;
        gain.displayMax = isOutput ? 8.0 : 10.0;
        gain.labelOffsetX = -38;
        gain.labelOffsetY = 8;
        gain.labelWidth = 40;
        gain.labelHeight = 20;
    }

    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
}

void BM_PEQ::resized()
{
    widgets.layout();

    // Each strip is dereferenced, so the constructor's loop must have filled the array first.
    for (size_t i = 0; i < bandSelectors.size(); ++i)
    {
        auto& selector = *bandSelectors[i];
        const auto& b = bandTable[i];
        selector.setBounds (b.x, b.y, selector.getRowWidth(), selector.getButtonHeight());
    }
}

void BM_PEQ::refreshMeters()
{
    widgets.refreshMeters (*unit);
}
