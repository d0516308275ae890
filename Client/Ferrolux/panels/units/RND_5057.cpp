/*
 * Builds a summing panel from one table of switches, knobs and two lamps, and hides a chooser that
 * belongs to someone else. Both constructors end in the four-argument one, so the chooser pointer
 * is always set, if only to null. Layout and meter updates are handed to PanelWidgets.
 */
#include "panels/units/RND_5057.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr auto monoButton = "RND_5057/white_button_2f.png";
    constexpr auto signalLamp = "RND_5057/signal_3f.png";

    constexpr PanelRow rows[] = {
        PanelControl {   0, twoState,       monoButton,                                      0,  163,   71 },
        PanelControl {   1, twoState,       monoButton,                                      0,  216,   71 },
        PanelControl {   2, twoState,       monoButton,                                      0,  269,   71 },
        PanelControl {   3, twoState,       monoButton,                                      0,  321,   71 },
        PanelControl {   4, discrete,       "RND_5057/silk_3f.png",                          3,  405,   64 },
        PanelControl {   5, continuous,     "RND_5057/white_knob_90f.png",                  90,  448,   65 },
        PanelControl {   6, discrete,       "RND_5057/red_knob_12f.png",                    12,  632,   70 },
        PanelMeter   {   0,                 signalLamp,                                      3,  555,   82, PanelMeterRule::signalLamp },
        PanelMeter   {   1,                 signalLamp,                                      3,  721,   82, PanelMeterRule::signalLamp },
    };
}

RND_5057::RND_5057 (Session& s, std::shared_ptr<Equip> e, juce::ComboBox* midSideSelectorToUse,
                    const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows),
      midSideSelector (midSideSelectorToUse)
{
}

// Delegates with a null chooser so that the member set-up is written once.
RND_5057::RND_5057 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : RND_5057 (s, std::move (e), nullptr, params)
{
}

void RND_5057::resized()
{
    widgets.layout();

    // Hidden on each layout rather than once in the constructor, so a chooser shown again in
    // between disappears at the next resize. It is not shown again here, which leaves that to its
    // owner.
    if (midSideSelector != nullptr)
        midSideSelector->setVisible (false);
}

void RND_5057::refreshMeters() { widgets.refreshMeters (*unit); }
