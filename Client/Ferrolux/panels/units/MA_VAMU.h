#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A two-channel compressor and limiter with linked channel controls, two needle meters and
    a "?" button that opens the unit's linking tips in the browser. The parameter "Unused"
    has no widget: it is saved, loaded and sent like any other. Message thread. */
class MA_VAMU : public EquipComp
{
public:
    static constexpr auto backgroundFile = "MA_VAMU/vamu_bg.jpg";

    MA_VAMU (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);
    ~MA_VAMU() override;

    void resized() override;
    void refreshMeters() override;
    void buttonClicked (juce::Button* button) override;

    PanelWidgets widgets;
    juce::TextButton helpButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MA_VAMU)
};
