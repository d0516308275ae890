#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

/** An eight-channel summing unit: four mono switches, "Silk", "Texture" and "Trim", and two
    lamps that show the colour the server reports for each side. The title strip's
    "Mid/Side:" chooser means nothing for this unit, so every layout hides it. Message thread. */
class RND_5057 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "RND_5057/rnd_5057_bg.jpg";

    /** The chooser belongs to the title strip that owns the panel and outlives it; it may be
        null (a panel built outside a title strip). */
    RND_5057 (Session& session, std::shared_ptr<Equip> unit, juce::ComboBox* midSideSelector,
              const AudioParameter::ParamList& params);

    /** Without a title strip: no chooser. */
    RND_5057 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);

    void resized() override;
    void refreshMeters() override;

    PanelWidgets widgets;

private:
    juce::ComboBox* midSideSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RND_5057)
};
