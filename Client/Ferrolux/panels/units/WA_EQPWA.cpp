/*
 * Builds an equaliser panel from a table of eight controls and leaves their placing to the widgets
 * member; with no meter row in the table, the class overrides no meter refresh.
 */
#include "panels/units/WA_EQPWA.h"

namespace
{
    using enum PanelWidgetKind;

    // The frame count has to match the image: the stepped knobs 1 and 5 have 7 frames and knob 7
    // has 5, the others 90.
    constexpr PanelRow rows[] = {
        //               #  widget          image                               frames    x    y
        PanelControl {   0, continuous,     "WA_EQPWA/eqpwa_large_knob_90f.png",  90,   107,   31 },
        PanelControl {   1, discrete,       "WA_EQPWA/eqpwa_small_knob_7f.png",    7,   199,   87 },
        PanelControl {   2, continuous,     "WA_EQPWA/eqpwa_large_knob_90f.png",  90,   278,   31 },
        PanelControl {   3, continuous,     "WA_EQPWA/eqpwa_large_knob_90f.png",  90,   373,   81 },
        PanelControl {   4, continuous,     "WA_EQPWA/eqpwa_large_knob_90f.png",  90,   466,   31 },
        PanelControl {   5, discrete,       "WA_EQPWA/eqpwa_small_knob_7f.png",    7,   557,   87 },
        PanelControl {   6, continuous,     "WA_EQPWA/eqpwa_large_knob_90f.png",  90,   632,   31 },
        PanelControl {   7, discrete,       "WA_EQPWA/eqpwa_small_knob_5f.png",    5,   741,   37 },
    };
}

WA_EQPWA::WA_EQPWA (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
}

void WA_EQPWA::resized() { widgets.layout(); }
