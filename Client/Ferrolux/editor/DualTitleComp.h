#pragma once

#include "editor/TitleComp.h"

#include <vector>

/** The title strip of a dual slot: two mono units, each with its own panel; "Left" and
    "Right" bring one of them to the front, and the link chooser links corresponding
    controls of the two panels (element i of the left panel's linkable list with element i
    of the right one's). Its panel state is the element "Dual" (attributes "mix", "link",
    "mid_side", then the left and the right "Single"). Message thread. */
class DualTitleComp : public TitleComp
{
public:
    struct LinkedSliderPair
    {
        juce::Slider* leftControl = nullptr;
        juce::Slider* rightControl = nullptr;
        float linkOffset = 0.0f;   // right minus left in relative mode, else 0
    };

    struct LinkedButtonPair
    {
        juce::Button* leftControl = nullptr;
        juce::Button* rightControl = nullptr;
    };

    /** Null records give no panel on that side. */
    DualTitleComp (int slotIndex, Session& session, std::shared_ptr<Equip> left,
                   std::shared_ptr<Equip> right, bool isChain);
    DualTitleComp (int slotIndex, Session* session, std::shared_ptr<Equip> left,
                   std::shared_ptr<Equip> right, bool isChain);
    ~DualTitleComp() override;

    void refreshMeters() override;
    void savePanelState (juce::XmlElement* parent) override;

    /** With two or more child elements: mix ("mix", 1.0 when absent or outside 0..1), "link"
        (2 when absent or not 1..3) and "mid_side" (1 when absent or not 1..2) are shown,
        stored in the rack position and sent, and the panels load the first two children
        while the L/R links are suspended, so neither panel's restored values are copied
        over the other's. Otherwise both panels send their current values again. */
    void loadPanelState (juce::XmlElement* element) override;
    void rackChanged() override;

    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    const std::shared_ptr<Equip>& getLeftUnit() const noexcept { return leftUnit; }
    const std::shared_ptr<Equip>& getRightUnit() const noexcept { return rightUnit; }

    int linkMode = 2;
    juce::TextButton leftButton { "Left" };
    juce::TextButton rightButton { "Right" };
    std::vector<LinkedSliderPair> sliderPairs;
    std::vector<LinkedButtonPair> buttonPairs;
    std::shared_ptr<EquipComp> leftPanel;
    std::shared_ptr<EquipComp> rightPanel;

private:
    void applyLinkMode (int mode);
    void bringToFront (const std::shared_ptr<EquipComp>& p);

    std::shared_ptr<Equip> leftUnit, rightUnit;
    bool linksSuspended = false;
    bool linkModeLoaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualTitleComp)
};
