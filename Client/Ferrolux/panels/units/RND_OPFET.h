#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"

#include <array>

class LED;

/** A two-stage (FET and optical) compressor. Two groups of four lamps show which of the four
    combinations of "X Over In" and "Flip" is set, each group in its own order; "FET Grit"
    disables "FET SC HPF" while it is on. Three segment meters and a three-level lamp show the
    unit's readings. All 23 controls take part in linking two units of a dual slot.
    Message thread. */
class RND_OPFET : public EquipComp
{
public:
    static constexpr auto backgroundFile = "RND_OPFET/rnd_opfet_bg.jpg";

    static constexpr int scHpfIndex = 4;
    static constexpr int gritIndex = 8;
    static constexpr int crossoverIndex = 10;
    static constexpr int flipIndex = 12;

    RND_OPFET (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);
    ~RND_OPFET() override;

    void resized() override;
    void refreshMeters() override;
    std::vector<juce::Component*> getLinkableSliders() override;
    std::vector<juce::Component*> getLinkableButtons() override;
    void buttonClicked (juce::Button* button) override;

    /** Lamp i of the eight (0..3 under "X Over In", 4..7 under "Flip"). */
    const LED& lamp (int i) const;

    PanelWidgets widgets;

private:
    void updateLamps();
    void applyGritRule();

    juce::Button& crossover;
    juce::Button& flip;
    juce::Button& grit;
    std::array<LED*, 8> lamps {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RND_OPFET)
};
