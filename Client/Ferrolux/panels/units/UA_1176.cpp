/*
 * Presents a compressor panel with twelve controls and a meter, built from one table. Two index
 * lists turn the eight buttons into two exclusive columns, and two more say which sliders and
 * buttons are offered for linking. These lists name controls by the index in the table's first
 * column, so a renumbered row has to be changed in them too.
 */
#include "panels/units/UA_1176.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        //               #  widget      image                               frames    x    y
        PanelControl {   0, continuous, "UA_1176/ua1176_knob_lg_90f.png",   90,      75,  31 },
        PanelControl {   1, continuous, "UA_1176/ua1176_knob_lg_90f.png",   90,     263,  31 },
        PanelControl {   2, continuous, "UA_1176/ua1176_knob_sm_90f.png",   90,     439,  24 },
        PanelControl {   3, continuous, "UA_1176/ua1176_knob_sm_90f.png",   90,     439,  99 },
        PanelControl {   4, twoState,   "UA_1176/ua1176_button_stack.png",   0,     557,  31 },
        PanelControl {   5, twoState,   "UA_1176/ua1176_button_stack.png",   0,     557,  60 },
        PanelControl {   6, twoState,   "UA_1176/ua1176_button_stack.png",   0,     557,  89 },
        PanelControl {   7, twoState,   "UA_1176/ua1176_button_stack.png",   0,     557, 118 },
        PanelControl {   8, twoState,   "UA_1176/ua1176_button_stack.png",   0,     794,  31 },
        PanelControl {   9, twoState,   "UA_1176/ua1176_button_stack.png",   0,     794,  60 },
        PanelControl {  10, twoState,   "UA_1176/ua1176_button_stack.png",   0,     794,  88 },  // 88: the column is not even
        PanelControl {  11, twoState,   "UA_1176/ua1176_button_stack.png",   0,     794, 118 },
        PanelMeter   {   0,             "UA_1176/ua1176_meter_90f.png",     90,     611,  51 },
    };

    // Controls 4 to 7 form the left button column and 8 to 11 the right one; lighting a button
    // releases the others of its own column.
    constexpr int ratioGroup[] = { 4, 5, 6, 7 };
    constexpr int meterGroup[] = { 8, 9, 10, 11 };
    constexpr PanelIndexList radioGroups[] = { ratioGroup, meterGroup };

    // Together the two lists cover controls 0 to 11; the meter is left out.
    constexpr int linkableSliders[] = { 0, 1, 2, 3 };
    constexpr int linkableButtons[] = { 4, 5, 6, 7, 8, 9, 10, 11 };
}

UA_1176::UA_1176 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    widgets.refreshMeters (*unit);
    // The groups can be set only now, since the buttons are created with widgets.
    widgets.setRadioGroups (radioGroups);
}

void UA_1176::resized() { widgets.layout(); }
void UA_1176::refreshMeters() { widgets.refreshMeters (*unit); }
std::vector<juce::Component*> UA_1176::getLinkableSliders() { return widgets.controlsFor (linkableSliders); }
std::vector<juce::Component*> UA_1176::getLinkableButtons() { return widgets.controlsFor (linkableButtons); }
