/*
 * Places three continuous knobs from a table and leaves building and layout to widgets; with no
 * meters and no link pairs, the constructor body has nothing to add.
 */
#include "panels/units/CS_HEDD.h"

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous, "CS_HEDD/knob_90f.png", 90, 529, 24 },
        PanelControl {   1, continuous, "CS_HEDD/knob_90f.png", 90, 648, 24 },
        PanelControl {   2, continuous, "CS_HEDD/knob_90f.png", 90, 766, 24 },
    };
}

CS_HEDD::CS_HEDD (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
}

void CS_HEDD::resized() { widgets.layout(); }
