#pragma once

#include "catalogue/AudioParameter.h"
#include "panels/framework/PanelTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <span>
#include <vector>

class EquipComp;
class Equip;
class Indicator;
class Session;
class SliderCustom;

/** Gives an image button the top half of an image as its normal picture and the bottom half
    as its pressed one (no picture on hover), sizing it to one half now and never rescaling. */
void setHalfImages (juce::ImageButton& button, const juce::Image& image);

/** Builds, lays out and feeds the widgets that a panel's tables describe, so that a model
    class holds only its tables and the behaviour its description adds. A member of the
    panel (declared after anything the widgets need). Message thread.
*/
class PanelWidgets
{
public:
    /** Builds every row in order (a row's parameter is taken with a bounds check first, so
        a list too short throws std::out_of_range before that widget exists and nothing has
        been added), then adds them all to the parent in the same order: later rows draw on
        top of earlier ones. Hidden rows are built and bound but not added. */
    PanelWidgets (juce::Component& parent,
                  Session& session,
                  const AudioParameter::ParamList& params,
                  std::span<const PanelRow> rows);

    /** The controls, then the meters. */
    PanelWidgets (juce::Component& parent,
                  Session& session,
                  const AudioParameter::ParamList& params,
                  std::span<const PanelControl> controls,
                  std::span<const PanelMeter> meters = {});

    /** Unregisters the panel from its link pairs, then removes and destroys the widgets
        back to front, as members would go. */
    ~PanelWidgets();

    /** Places every added widget at its row's position; call from the parent's resized. */
    void layout();

    /** Copies the unit's meter values into the meters by their rules (a missing value reads
        as 0). Meters that follow a control are left to it. A meter repaints only when its
        frame changes. */
    void refreshMeters (const Equip& unit);

    /** Gives each group (switches by parameter index) the radio group id 1, 2, ... in list
        order, with notification: where several members are on, the last one set wins. */
    void setRadioGroups (std::span<const PanelIndexList> groups);

    /** Appends the pairs to the panel's link pairs and registers the panel as listener of
        both members of each (EquipComp::addLinkListeners). Right members are this engine's
        controls, left members leftMembers' (this engine when null). The engine destroyed
        first must own the registration, since it undoes it before its widgets go. */
    void addLinkPairs (EquipComp& panel,
                       std::span<const PanelPair> sliderPairs,
                       std::span<const PanelPair> buttonPairs,
                       const PanelWidgets* leftMembers = nullptr);

    /** The widgets of the listed parameter indices, in list order (the linkable lists). */
    std::vector<juce::Component*> controlsFor (PanelIndexList indices) const;

    /** The widget of row r (a control, a meter or a lamp), or null. */
    juce::Component* getWidget (int row) const noexcept;
    const PanelRow* getRow (int row) const noexcept;
    int getNumRows() const noexcept { return (int) rows.size(); }

    /** The widget bound to parameter index i (the first bound row with that index), or null. */
    juce::Component* getControlForIndex (int parameterIndex) const noexcept;
    SliderCustom* getSlider (int parameterIndex) const noexcept;
    juce::Button* getButton (int parameterIndex) const noexcept;
    /** The k-th meter row's Indicator, or null. */
    Indicator* getMeter (int k) const noexcept;

    /** True for rows whose widget is bound to the parameter of their index. */
    static bool isBound (const PanelRow& row) noexcept;

    /** The size a row's widget takes without an explicit one: a knob or stepped control one
        frame, a switch, lamp or step button its image width by half its height (integer
        division), a meter one frame; 0 x 0 without image. */
    static juce::Point<int> naturalSize (const juce::Component& widget);

private:
    struct StepListener;

    void build (Session& session, const AudioParameter::ParamList& params);
    void step (const PanelControl& row);

    juce::Component& parent;
    std::vector<PanelRow> rows;
    std::vector<std::unique_ptr<juce::Component>> widgets; // one per row
    std::vector<Indicator*> meters;                        // the meter rows' widgets, in order
    std::unique_ptr<StepListener> stepListener;

    EquipComp* linkedPanel = nullptr;
    std::vector<juce::Component*> linkedMembers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelWidgets)
};
