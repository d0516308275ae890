#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** A single-channel strip: preamplifier, compressor and four-band equaliser, with one level meter shown from the first refresh. "Meter Mode" goes to the unit; the panel does not read it. Message thread. */
class AV_VT737SP : public EquipComp
{
public:
    static constexpr auto backgroundFile = "AV_VT737SP/vt737sp_bg.jpg";

    AV_VT737SP (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AV_VT737SP)
};
