#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** The two-channel equaliser whose left and right controls follow the slot's "Link L/R:"
    setting, with a "Buy" button that opens the maker's page. Message thread. */
class IA_LH95 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "IA_LH95/ia_lh95_bg.jpg";

    IA_LH95 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    /** The "Buy" button opens the maker's page; every button then goes on to the link. */
    void buttonClicked (juce::Button* button) override;

    PanelWidgets widgets;
    juce::TextButton buyButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IA_LH95)
};
