#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The passive equaliser: knobs and stepped selectors, no meter. Message thread. */
class WA_EQPWA : public EquipComp
{
public:
    /** The front picture, below the equipment image folder. */
    static constexpr const char* backgroundImage = "WA_EQPWA/eqpwa_bg.png";

    /** Builds the front over params (the unit's list, in catalogue order); a list too
        short throws std::out_of_range before anything is shown. */
    WA_EQPWA (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WA_EQPWA)
};
