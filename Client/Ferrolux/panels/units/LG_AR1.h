#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The compressor with four knobs, a stepped knob, one needle and a "Buy" button that
    opens the maker's page. The catalogue holds no controls for it yet, so its construction
    fails at the first row and the panel factory shows its picture alone. Its needle rests
    at frame 0 until the first refresh. Message thread. */
class LG_AR1 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "LG_AR1/lg_ar1_bg.jpg";

    LG_AR1 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;
    /** The "Buy" button opens the maker's page; every button then goes on to the link. */
    void buttonClicked (juce::Button* button) override;

    PanelWidgets widgets;
    juce::TextButton buyButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LG_AR1)
};
