#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/FillBitMapIndicator.h"
#include "panels/framework/FillLEDIndicator.h"
#include "panels/framework/LED.h"
#include "panels/framework/PanelWidgets.h"

/** The colour processor: eighteen controls on its front and two (Insert, Pre EQ) bound but
    not shown, two segment bars lit by bit masks and two glow lamps over dimmed LEDs whose
    opacity follows a meter value. Message thread. */
class SSL_FUSION : public EquipComp
{
public:
    static constexpr auto backgroundFile = "SSL_FUSION/fusion_bg.png";

    /** The bars show the record's masks at once; the glow lamps stay dark until the first
        refresh. */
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
    void showBarMasks();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SSL_FUSION)
};
