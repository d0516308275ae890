#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/FillBitMapIndicator.h"
#include "panels/framework/FillLEDIndicator.h"
#include "panels/framework/LED.h"
#include "panels/framework/PanelWidgets.h"

/** The colour processor: eighteen controls on its front and two (Insert, Pre EQ) bound
    without a widget on show, two segment bars lit by bit masks and two glow lamps over
    dimmed LEDs whose opacity follows a meter value. Message thread. */
class SSL_FUSION : public EquipComp
{
public:
    /** The front picture, below the equipment image folder. */
    static constexpr const char* backgroundImage = "SSL_FUSION/fusion_bg.png";

    /** Builds the front over params (the unit's list, in catalogue order); a list too
        short throws std::out_of_range before anything is shown. The bars show the
        record's masks at once; the lamps stay dark until the first refresh. */
    SSL_FUSION (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    // The bars and lamps draw from these records, so they come first and go last.
    const FillBitMapLayout barLayout;
    const FillLEDLayout lampLayout;

    PanelWidgets widgets;
    FillBitMapIndicator bar0, bar1;
    FillLEDIndicator lamp2, lamp3;
    LED led2, led3;  // under lamp2 and lamp3

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SSL_FUSION)
};
