#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"
#include "panels/units/FreqRadio.h"

#include <array>

/** A two-channel passive equaliser: gain knobs with value labels, frequency choices shown as
    rows of lit buttons over hidden stepped controls, linked left and right rows and four
    level meters. Message thread. */
class BM_PEQ : public EquipComp
{
public:
    static constexpr auto backgroundFile = "BM_PEQ/bm_peq_bg.jpg";

    BM_PEQ (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;
    // Left Low Freq, High Boost Freq, High Cut Freq, then the same on the right.
    std::array<std::unique_ptr<FreqRadio>, 6> bandSelectors;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BM_PEQ)
};
