/*
 * Builds a slot's strip around one unit and passes the strip's events on to that unit's panel. The
 * base constructor has already read the rack position and set up the choosers, so the panel can be
 * created with them, and the unit's channel count then picks the meter columns. Without a panel,
 * loading, meter refreshes and rack changes are skipped, but saving still writes the name and id
 * of a non-null unit.
 */
#include "editor/SingleTitleComp.h"

#include "panels/framework/MeterGainComp.h"
#include "session/Equip.h"
#include "session/Session.h"

SingleTitleComp::SingleTitleComp (int slot, Session& s, std::shared_ptr<Equip> u, bool chain)
    : TitleComp (slot, s, chain), unit (std::move (u))
{
    panel = createEquipPanel (s, unit);

    // The panel member has to be set by now: filling the preset list reads the member, not this
    // argument.
    const bool ownPresets = setUpPresetControls (panel.get());

    if (unit != nullptr && unit->channels == 1)
    {
        leftMeterColumn = std::make_unique<MonoMeterGainComp> (leftMeterIndex, s);
        rightMeterColumn = std::make_unique<MonoMeterGainComp> (rightMeterIndex, s);
    }
    else
    {
        leftMeterColumn = std::make_unique<StereoMeterGainComp> (leftMeterIndex, s, isChain);
        rightMeterColumn = std::make_unique<StereoMeterGainComp> (rightMeterIndex, s, isChain);

        // The base adds this chooser hidden, and this is the one place in the constructor that
        // shows it.
        if (unit != nullptr && unit->getCategory() != "chain" && ! ownPresets)
            addAndMakeVisible (midSideChooser);

        repaint();
    }

    if (unit != nullptr)
        converterLabel.setText (unit->getConverter(), juce::dontSendNotification);

    if (panel != nullptr)
        addAndMakeVisible (*panel);

    addAndMakeVisible (*leftMeterColumn);
    addAndMakeVisible (*rightMeterColumn);

    linkChooser.setEnabled (panel != nullptr && (! panel->sliderPairs.empty() || ! panel->buttonPairs.empty()));

    if (unit != nullptr)
        titleLabel.setText (unit->getLongName(), juce::dontSendNotification);
}

SingleTitleComp::SingleTitleComp (int slot, Session* s, std::shared_ptr<Equip> u, bool chain)
    : SingleTitleComp (slot, *s, std::move (u), chain)
{
}

SingleTitleComp::~SingleTitleComp() = default;

void SingleTitleComp::refreshMeters()
{
    if (panel != nullptr)
        panel->refreshMeters();
}

void SingleTitleComp::savePanelState (juce::XmlElement* parent)
{
    if (parent == nullptr)
        return;

    addSingleState (*parent, panel.get(), unit.get());
}

void SingleTitleComp::loadPanelState (juce::XmlElement* element)
{
    if (panel != nullptr)
        panel->loadState (element);
}

void SingleTitleComp::rackChanged()
{
    if (panel != nullptr)
        panel->rackChanged();
}

void SingleTitleComp::resized()
{
    TitleComp::resized();

    if (panel != nullptr)
        centrePanel (*panel);
}

void SingleTitleComp::comboBoxChanged (juce::ComboBox* box)
{
    // A link mode restored from the rack tree also arrives here, because the base constructor
    // announces it asynchronously, after the panel exists.
    if (box == &linkChooser && panel != nullptr)
        panel->setLinkMode (linkChooser.getSelectedId());

    TitleComp::comboBoxChanged (box);
}
