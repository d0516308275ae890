#pragma once

#include "panels/framework/MeterComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Session;
class Equip;

/** The narrow column left of a slot holder (or after the last one, for the rack's output)
    with one or two level bars of its rack position. The tab feeds the bars every 30 ms.
    Of a chain only the column of its first unit shows bars. Message thread. */
class MeterPanelComp : public juce::Component
{
public:
    /** The output column: one bar, two when the DAW has two or more outputs. */
    MeterPanelComp (int positionIndex, Session* session);
    ~MeterPanelComp() override;

    /** Copies the position's levels and over flags into the bars; a bar whose reading is
        unchanged is not repainted. No allocation. */
    void feed();

    void resized() override;

    const int slotIndex;
    Session* const session;
    MeterComp leftBar, rightBar;

protected:
    /** Shows one or two bars; hides both for a chain unit that does not start its chain. */
    void showBars (bool twoBars, const std::shared_ptr<Equip>& chainJudge);

    bool twoBars = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterPanelComp)
};

class SingleMeterPanelComp : public MeterPanelComp
{
public:
    SingleMeterPanelComp (int slotIndex, Session* session, juce::ValueTree position);

    std::shared_ptr<Equip> unitRecord;
};

class DualMeterPanelComp : public MeterPanelComp
{
public:
    DualMeterPanelComp (int slotIndex, Session* session, juce::ValueTree position);

    std::shared_ptr<Equip> leftRecord, rightRecord;
};

/** The rack output's column: the trailing position. */
class OutputMeterPanelComp : public MeterPanelComp
{
public:
    using MeterPanelComp::MeterPanelComp;
};
