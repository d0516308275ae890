#pragma once

#include "catalogue/AudioParameter.h"
#include "panels/framework/PanelTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <span>
#include <vector>

class Equip;
class Indicator;
class Session;
class SliderCustom;

/** Builds, lays out and feeds the widgets that a panel's tables describe, so that a model
    class holds only its tables and the behaviour its description adds. A member of the
    panel (declared after anything the widgets need). Message thread.
*/
class PanelWidgets
{
public:
    /** Builds every control in table order (the parameter of each row is taken with a
        bounds check first, so a list too short throws std::out_of_range before that widget
        exists and nothing has been added), then the meters, and adds them all to the panel
        in that order: later rows draw on top of earlier ones. */
    PanelWidgets (juce::Component& panel,
                  Session& session,
                  const AudioParameter::ParamList& params,
                  std::span<const PanelControl> controls,
                  std::span<const PanelMeter> meters = {});

    /** Removes and destroys the widgets back to front, as members would go. */
    ~PanelWidgets();

    /** Places every widget at its row's position; call from the panel's resized. */
    void layout();

    /** Copies the unit's meter values into the meters (a missing value reads as 0). */
    void refreshMeters (const Equip& unit);

    /** The widget of control row r, or null. */
    juce::Component* getControl (int row) const noexcept;
    /** The widget bound to parameter index i (first row with that index), or null. */
    juce::Component* getControlForIndex (int parameterIndex) const noexcept;
    SliderCustom* getSlider (int parameterIndex) const noexcept;
    juce::Button* getButton (int parameterIndex) const noexcept;
    Indicator* getMeter (int row) const noexcept;

    int getNumControls() const noexcept { return (int) controlRows.size(); }
    int getNumMeters() const noexcept { return (int) meterRows.size(); }

private:
    juce::Component& panel;
    std::vector<PanelControl> controlRows;
    std::vector<PanelMeter> meterRows;
    std::vector<std::unique_ptr<juce::Component>> controls;
    std::vector<std::unique_ptr<Indicator>> meters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelWidgets)
};
