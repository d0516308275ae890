/*
 * Describes a panel entirely by one table, from which PanelWidgets builds, binds and places the
 * controls and the needle. The constructor and each later refresh hand the unit to the widgets,
 * which take the needle's reading from it.
 */
#include "panels/units/SSL_GCOMP.h"

#include "session/Equip.h"

namespace
{
    using enum PanelWidgetKind;

    // Controls and the meter are numbered separately, so index 0 appears twice. Two-state rows
    // give 0 as their frame count.
    constexpr PanelRow rows[] = {
        //               #  widget          image                            frames    x    y
        PanelControl {   0, continuous,     "SSL_GCOMP/gcomp_knob_90f.png",    90,   210,   33 },
        PanelControl {   1, discrete,       "SSL_GCOMP/gcomp_knob_6f.png",      6,   281,   33 },
        PanelControl {   2, discrete,       "SSL_GCOMP/gcomp_knob_3f.png",      3,   352,   33 },
        PanelControl {   3, discrete,       "SSL_GCOMP/gcomp_knob_5f.png",      5,   422,   33 },
        PanelControl {   4, continuous,     "SSL_GCOMP/gcomp_knob_90f.png",    90,   492,   33 },
        PanelControl {   5, twoState,       "SSL_GCOMP/gcomp_in.png",           0,   566,   34 },
        PanelControl {   6, twoState,       "SSL_GCOMP/gcomp_in.png",           0,   640,   34 },
        PanelControl {   7, twoState,       "SSL_GCOMP/gcomp_auto_fade.png",    0,   713,   34 },
        PanelControl {   8, continuous,     "SSL_GCOMP/gcomp_knob_90f.png",    90,   778,   33 },
        PanelMeter   {   0,                 "SSL_GCOMP/gcomp_needle_90f.png",  90,    90,   25 },
    };
}

SSL_GCOMP::SSL_GCOMP (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // Reads the meter once now, so the needle does not wait for the first refresh. The body uses
    // unit because e has been moved into the base.
    widgets.refreshMeters (*unit);
}

void SSL_GCOMP::resized() { widgets.layout(); }
void SSL_GCOMP::refreshMeters() { widgets.refreshMeters (*unit); }
