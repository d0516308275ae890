#pragma once

#include "editor/TitleComp.h"

/** The title strip of a slot with one unit (mono or stereo, or one unit of a server chain):
    one panel, whose own left and right controls the link chooser links. Its panel state is
    the element "Single" (attributes "name" and "id", one "PARAM" per control). Message thread. */
class SingleTitleComp : public TitleComp
{
public:
    /** A null record gives a strip without panel. */
    SingleTitleComp (int slotIndex, Session& session, std::shared_ptr<Equip> unit, bool isChain);
    SingleTitleComp (int slotIndex, Session* session, std::shared_ptr<Equip> unit, bool isChain);
    ~SingleTitleComp() override;

    void refreshMeters() override;
    void savePanelState (juce::XmlElement* parent) override;
    void loadPanelState (juce::XmlElement* element) override;
    void rackChanged() override;

    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;

    /** The strip's unit record (may be null). */
    const std::shared_ptr<Equip>& getUnit() const noexcept { return unit; }

private:
    std::shared_ptr<Equip> unit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleTitleComp)
};
