#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A single-channel compressor with stepped controls and one level meter, shown from the first moment. "Meter Select" goes to the unit; the meter shows meter value 0 whatever it selects. Message thread. */
class GT_GLORY : public EquipComp
{
public:
    static constexpr auto backgroundFile = "GT_GLORY/glory_bg.jpg";

    GT_GLORY (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GT_GLORY)
};
