/*
 * Builds one knob and one switch from a table and leaves their layout to PanelWidgets.
 */
#include "panels/units/IC_EE.h"

namespace
{
    using enum PanelWidgetKind;

    // The knob's row comes first although it is control 1; the number identifies the control.
    constexpr PanelRow rows[] = {
        PanelControl {   1, discrete,       "IC_EE/knob_6f.png",                             6,  717,   66 },
        PanelControl {   0, twoState,       "IC_EE/green_btn_2f.png",                        0,  603,   85 },
    };
}

IC_EE::IC_EE (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
}

void IC_EE::resized() { widgets.layout(); }
