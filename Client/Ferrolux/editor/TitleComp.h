#pragma once

#include "base/SessionTypes.h"
#include "panels/framework/EquipComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Equip;
class Session;

/** The title strip of one rack slot on the EQUIPMENT tab: the slot's panel (or two mono
    panels), an I/O column at either end and the slot's own controls: L/R link mode,
    mid/side, mix, the unit's device presets, the "Preview" bar and the time bank.

    Abstract: SingleTitleComp and DualTitleComp create the panels and meter columns and
    implement the four operations below. State of rack position slotIndex ("link",
    "mid_side", "mix") lives in the rack tree. Everything runs on the message thread.

    Timers: statusTimer (100 ms, for the strip's whole life) shows preview and time bank;
    mixTimer (100 ms one-shot) sends the slot's audio link once after the first mix move of
    a burst.

    A strip without panel (a model the factory does not know) shows its title and I/O
    columns around an empty panel area; every operation on the panel is then skipped. */
class TitleComp : public juce::Component,
                  public juce::MultiTimer,
                  public juce::ComboBox::Listener,
                  public juce::Button::Listener,
                  public juce::Label::Listener,
                  public juce::Slider::Listener
{
public:
    static constexpr int statusTimer = 0;
    static constexpr int mixTimer = 1;
    static constexpr int factoryPresetBaseId = 1001;
    static constexpr int userPresetBaseId = 2001;
    static constexpr int fullPreviewTime = 45000;
    static constexpr int unlimitedTimeBank = SessionConst::unlimitedTimeBankSeconds;

    /** Builds the controls from rack position slotIndex and starts the status timer. A chain
        strip's columns serve the rack's input (0) and its last position; a unit's serve its
        own position and the next. Message thread. */
    TitleComp (int slotIndex, Session& session, bool isChain);
    ~TitleComp() override;

    //==============================================================================
    /** Copies the unit's meter values into the panel(s); every 30 ms for the visible strip.
        Message thread. */
    virtual void refreshMeters() = 0;

    /** Appends the slot's "Single" or "Dual" element to parent (nothing for null). Message thread. */
    virtual void savePanelState (juce::XmlElement* parent) = 0;

    /** Restores the panel state from a "Single" or "Dual" element; null makes the panel(s)
        send their current values again. Message thread. */
    virtual void loadPanelState (juce::XmlElement* element) = 0;

    /** Tells the panel(s) that the rack's contents changed. Message thread. */
    virtual void rackChanged() = 0;

    //==============================================================================
    /** The panel of a unit: the model's class, bound to the parameter list of the unit's
        instance name, built through the guarded creation (a constructor that throws gives
        the model's image-only panel and one log line). Empty for a model without panel
        (exact, case-sensitive match) or a null record; nothing is logged then. The summing
        units are given this strip's link and mid/side choosers. Message thread. */
    std::unique_ptr<EquipComp> createEquipPanel (Session& session, std::shared_ptr<Equip> unit);
    std::unique_ptr<EquipComp> createEquipPanel (Session* session, std::shared_ptr<Equip> unit);

    /** Refills the preset chooser: factory names (ids 1001 + i), a separator, user names
        (ids 2001 + j); empty names are skipped. Message thread. */
    void updatePresetList();

    /** The panel the preset controls and the status display act on (may be null). */
    std::shared_ptr<EquipComp> getPanel() const { return panel; }
    int getSlotIndex() const noexcept { return slotIndex; }
    bool getIsChain() const noexcept { return isChain; }

    /** The time-bank text for a time bank of s seconds: "Time Bank: 1.50 min", or
        "Time Bank: Unlimited" for 500000. Any thread. */
    static juce::String timeBankText (int seconds);

    /** Title text of a long name: the part before its first " (#" (the whole name without one). */
    static juce::String shortTitle (const juce::String& longName);

    //==============================================================================
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}
    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor&) override {}
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}
    void timerCallback (int timerId) override;

    //==============================================================================
    Session* session;
    juce::ValueTree rackTree;
    const bool isChain;
    const int slotIndex;
    int leftMeterIndex = 0;
    int rightMeterIndex = 0;
    double previewProgress = 0.0;
    juce::ProgressBar previewBar { previewProgress };
    juce::Label titleLabel;
    juce::Label linkLabel;
    juce::ComboBox linkChooser;
    juce::Label midSideLabel;
    juce::ComboBox midSideChooser;
    juce::Label converterLabel;
    juce::Slider mixSlider;
    juce::Label mixLabel;
    juce::Label timeBankLabel;
    juce::ComboBox presetChooser;
    juce::TextButton addPresetButton { "+" };
    juce::TextButton deletePresetButton { "-" };
    juce::Label presetNameLabel;
    std::unique_ptr<juce::Component> leftMeterColumn;
    std::unique_ptr<juce::Component> rightMeterColumn;
    std::shared_ptr<EquipComp> panel;

protected:
    /** The rack position's properties of the slot's own controls. */
    static const juce::Identifier linkId, midSideId, mixId;

    /** Rack position slotIndex, or an invalid tree. */
    juce::ValueTree position() const;

    /** Hides the preset chooser and its buttons when front (may be null) keeps its own
        presets, else fills the chooser. Returns whether front keeps its own presets. */
    bool setUpPresetControls (EquipComp* front);

    /** Places p at its image size in the middle of the strip; returns the area given. */
    juce::Rectangle<int> centrePanel (EquipComp& p);

    /** Appends one unit's "Single" element: its panel's state, or without a panel the unit's
        name and id. */
    static void addSingleState (juce::XmlElement& parent, EquipComp* unitPanel, const Equip* unit);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TitleComp)
};
