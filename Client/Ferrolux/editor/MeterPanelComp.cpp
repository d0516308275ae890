/*
 * Lays out a rack position's level bars and refreshes them from the session's link state. The base
 * constructor picks a bar count from the DAW outputs; the single and dual variants then replace it
 * through showBars once their unit records are looked up. The session pointer is dereferenced at
 * once, so it must not be null.
 */
#include "editor/MeterPanelComp.h"

#include "panels/framework/FrameMaths.h"
#include "session/Session.h"

MeterPanelComp::MeterPanelComp (int positionIndex, Session* s)
    : slotIndex (positionIndex), session (s)
{
    twoBars = s->numDawOutputs.load() > 1;
    addAndMakeVisible (leftBar);

    if (twoBars)
        addAndMakeVisible (rightBar);
}

MeterPanelComp::~MeterPanelComp() = default;

void MeterPanelComp::showBars (bool two, const std::shared_ptr<Equip>& chainJudge)
{
    removeAllChildren();
    twoBars = two;
    addAndMakeVisible (leftBar);

    if (twoBars)
        addAndMakeVisible (rightBar);

    // A unit the session does not know has nothing to show either.
    if (chainJudge == nullptr || (chainJudge->getCategory() == "chain" && ! chainJudge->startsChain.load()))
    {
        leftBar.setVisible (false);
        rightBar.setVisible (false);
    }

    // Called directly because a changed bar count leaves the panel's own size as it was, so JUCE
    // would trigger no layout.
    resized();
}

void MeterPanelComp::feed()
{
    const auto state = session->getAudioLinkState (slotIndex);

    // A bar is drawn again only when its picture changed.
    leftBar.show (state.levelLeft, state.overLeft);
    rightBar.show (state.levelRight, state.overRight);
}

void MeterPanelComp::resized()
{
    const auto h = getHeight();

    // Both layouts centre on x = 8: the pair spans 3 to 13, the lone bar 6 to 10.
    if (twoBars)
    {
        leftBar.setBounds (3, 0, 4, h);
        rightBar.setBounds (9, 0, 4, h);
    }
    else
    {
        leftBar.setBounds (6, 0, 4, h);
    }
}

SingleMeterPanelComp::SingleMeterPanelComp (int slot, Session* s, juce::ValueTree position)
    : MeterPanelComp (slot, s), unitRecord (s->getEquip ((int) position.getProperty ("left", SessionConst::noUnit)))
{
    showBars (unitRecord != nullptr && unitRecord->channels != 1, unitRecord);
}

DualMeterPanelComp::DualMeterPanelComp (int slot, Session* s, juce::ValueTree position)
    : MeterPanelComp (slot, s),
      leftRecord (s->getEquip ((int) position.getProperty ("left", SessionConst::noUnit))),
      rightRecord (s->getEquip ((int) position.getProperty ("right", SessionConst::noUnit)))
{
    // Passing null when the right unit is unknown hides both bars, just as an unknown left unit
    // does.
    showBars (true, rightRecord != nullptr ? leftRecord : nullptr);
}
