/*
 * Runs a title strip for two units whose panels lie on top of each other, and keeps matching
 * controls of the two in step. The constructor pairs the linkable controls by position and listens
 * to both sides; later a change on one side is copied to its partner, with a fixed offset in mode
 * 3. The link chooser picks the mode, while loadPanelState brings in a stored state with the
 * copying switched off. Chooser, slider and button callbacks end in the TitleComp version, so the
 * base's handling still runs.
 */
#include "editor/DualTitleComp.h"

#include "panels/framework/MeterGainComp.h"
#include "session/Equip.h"
#include "session/Session.h"

#include <cmath>

namespace
{
    // A null element is passed on, not filtered out, because it makes the panel send its current
    // values again. Only a missing panel is skipped.
    void loadInto (const std::shared_ptr<EquipComp>& panel, juce::XmlElement* element)
    {
        if (panel != nullptr)
            panel->loadState (element);
    }
}

// The parameters l and r are empty after these moves, so the body has to use leftUnit and
// rightUnit.
DualTitleComp::DualTitleComp (int slot, Session& s, std::shared_ptr<Equip> l, std::shared_ptr<Equip> r, bool chain)
    : TitleComp (slot, s, chain), leftUnit (std::move (l)), rightUnit (std::move (r))
{
    leftPanel = createEquipPanel (s, leftUnit);
    rightPanel = createEquipPanel (s, rightUnit);
    panel = leftPanel;
    linkMode = 2;

    const bool ownPresets = setUpPresetControls (leftPanel.get());

    leftMeterColumn = std::make_unique<StereoMeterGainComp> (leftMeterIndex, s, isChain);
    rightMeterColumn = std::make_unique<StereoMeterGainComp> (rightMeterIndex, s, isChain);

    if (leftUnit != nullptr)
        converterLabel.setText (leftUnit->getConverter(), juce::dontSendNotification);

    if (leftPanel != nullptr)
        addAndMakeVisible (*leftPanel);

    if (rightPanel != nullptr)
        addAndMakeVisible (*rightPanel);

    addAndMakeVisible (*leftMeterColumn);
    addAndMakeVisible (*rightMeterColumn);

    if (leftUnit != nullptr && leftUnit->getCategory() != "chain" && ! ownPresets)
        addAndMakeVisible (midSideChooser);

    linkChooser.setEnabled (true);

    // Each strip's pair is a radio group of its own.
    const auto group = juce::Random().nextInt ({ 1000, std::numeric_limits<int>::max() });

    for (auto* b : { &leftButton, &rightButton })
    {
        b->setClickingTogglesState (true);
        b->setRadioGroupId (group);
        b->setColour (juce::TextButton::textColourOffId, juce::Colour (0xff808080));
        b->setColour (juce::TextButton::textColourOnId, juce::Colour (0xff90ee90));
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    leftButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    rightButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    // The notification runs buttonClicked at once, which raises the left panel; it was added
    // before the right one and would otherwise lie beneath it. The listeners must therefore be
    // registered before this line.
    leftButton.setToggleState (true, juce::sendNotification);

    if (leftPanel != nullptr && rightPanel != nullptr)
    {
        const auto leftSliders = leftPanel->getLinkableSliders(), rightSliders = rightPanel->getLinkableSliders();

        // The shorter list sets the limit: with 5 sliders on the left and 4 on the right, four
        // indices are tried and the fifth left slider stays unlinked.
        for (size_t i = 0; i < std::min (leftSliders.size(), rightSliders.size()); ++i)
        {
            auto* a = dynamic_cast<juce::Slider*> (leftSliders[i]);
            auto* b = dynamic_cast<juce::Slider*> (rightSliders[i]);

            // An entry of another type drops this index on both sides, so later entries still meet
            // their proper partners.
            if (a == nullptr || b == nullptr)
                continue;

            sliderPairs.push_back ({ a, b, 0.0f });
            a->addListener (this);
            b->addListener (this);
        }

        const auto leftButtons = leftPanel->getLinkableButtons(), rightButtons = rightPanel->getLinkableButtons();

        for (size_t i = 0; i < std::min (leftButtons.size(), rightButtons.size()); ++i)
        {
            auto* a = dynamic_cast<juce::Button*> (leftButtons[i]);
            auto* b = dynamic_cast<juce::Button*> (rightButtons[i]);

            if (a == nullptr || b == nullptr)
                continue;

            buttonPairs.push_back ({ a, b });
            a->addListener (this);
            b->addListener (this);
        }
    }
}

// The pointer is dereferenced at once and must not be null.
DualTitleComp::DualTitleComp (int slot, Session* s, std::shared_ptr<Equip> l, std::shared_ptr<Equip> r, bool chain)
    : DualTitleComp (slot, *s, std::move (l), std::move (r), chain)
{
}

DualTitleComp::~DualTitleComp()
{
    // The pairs hold plain pointers to controls inside the panels, so this has to happen while the
    // panels exist. The panels are shared and may outlive the strip, and their controls must not
    // keep calling it.
    for (auto& p : sliderPairs)
    {
        p.leftControl->removeListener (this);
        p.rightControl->removeListener (this);
    }

    for (auto& p : buttonPairs)
    {
        p.leftControl->removeListener (this);
        p.rightControl->removeListener (this);
    }

    leftButton.removeListener (this);
    rightButton.removeListener (this);

    // This pointer belongs to the base and shares one of the two panels. Left set, it would keep
    // that panel until after this class's own members, units included, are gone.
    panel.reset();
    rightPanel.reset();
    leftPanel.reset();
}

//==============================================================================
void DualTitleComp::refreshMeters()
{
    if (leftPanel != nullptr)
        leftPanel->refreshMeters();

    if (rightPanel != nullptr)
        rightPanel->refreshMeters();
}

void DualTitleComp::rackChanged()
{
    if (leftPanel != nullptr)
        leftPanel->rackChanged();

    if (rightPanel != nullptr)
        rightPanel->rackChanged();
}

void DualTitleComp::savePanelState (juce::XmlElement* parent)
{
    if (parent == nullptr)
        return;

    auto* dual = parent->createNewChildElement ("Dual");
    dual->setAttribute ("mix", mixSlider.getValue());
    dual->setAttribute ("link", linkChooser.getSelectedId());
    dual->setAttribute ("mid_side", midSideChooser.getSelectedId());

    // The order is part of the format: loading takes child 0 for the left panel and child 1 for
    // the right.
    addSingleState (*dual, leftPanel.get(), leftUnit.get());
    addSingleState (*dual, rightPanel.get(), rightUnit.get());
}

void DualTitleComp::loadPanelState (juce::XmlElement* element)
{
    if (element == nullptr || element->getNumChildElements() < 2)
    {
        loadInto (leftPanel, nullptr);
        loadInto (rightPanel, nullptr);
        return;
    }

    // A value a stored file gives outside the controls' choices takes the default.
    auto mix = element->getDoubleAttribute ("mix", 1.0);
    auto link = element->getIntAttribute ("link", 2);
    auto midSide = element->getIntAttribute ("mid_side", 1);

    // A NaN fails both range comparisons and would slip through without the finite test.
    if (! std::isfinite (mix) || mix < 0.0 || mix > 1.0)
        mix = 1.0;

    if (link < 1 || link > 3)
        link = 2;

    if (midSide < 1 || midSide > 2)
        midSide = 1;

    // The controls take the stored values without notifications: a deferred link
    // notification would copy one panel's restored values over the other's. What their
    // change callbacks would do (store in the rack position, send its link state) is done
    // here, once.
    mixSlider.setValue (mix, juce::dontSendNotification);
    linkChooser.setSelectedId (link, juce::dontSendNotification);
    midSideChooser.setSelectedId (midSide, juce::dontSendNotification);

    // Without a valid position nothing is stored or sent, but the controls still show the loaded
    // values.
    if (auto pos = position(); pos.isValid())
    {
        pos.setProperty (mixId, mixSlider.getValue(), nullptr);
        pos.setProperty (linkId, linkChooser.getSelectedId(), nullptr);
        pos.setProperty (midSideId, midSideChooser.getSelectedId(), nullptr);
        session->sendSetAudioLink (slotIndex);
    }

    {
        // While this is set, slider and button callbacks skip the copying. The old value returns
        // at the end of the block, even if a load throws.
        const juce::ScopedValueSetter<bool> suspend (linksSuspended, true);
        loadInto (leftPanel, element->getChildElement (0));
        loadInto (rightPanel, element->getChildElement (1));
    }

    // The mode now applies to the loaded values as they are: relative keeps their distance,
    // absolute links them from the next move on.
    linkMode = linkChooser.getSelectedId();
    linkModeLoaded = true;

    // Needs the loaded values, so it follows both loads. Left 2.0 and right 3.5 give an offset of
    // 1.5 in mode 3; in mode 2 the offset is 0 and the two stay apart until one is moved.
    for (auto& p : sliderPairs)
        p.linkOffset = linkMode == 3 ? (float) (p.rightControl->getValue() - p.leftControl->getValue()) : 0.0f;
}

//==============================================================================
void DualTitleComp::resized()
{
    // Comes first because the button positions below are read from converterLabel.
    TitleComp::resized();

    leftButton.setBounds (converterLabel.getRight() + 20, converterLabel.getY() - 1, 45, 25);
    rightButton.setBounds (leftButton.getRight(), leftButton.getY(), 45, 25);

    // The title names the left unit, even while the right panel is in front.
    if (leftUnit != nullptr)
        titleLabel.setText (shortTitle (leftUnit->getLongName()), juce::dontSendNotification);

    if (leftPanel != nullptr)
    {
        // Both panels take the front panel's area.
        const auto area = centrePanel (*leftPanel);

        if (rightPanel != nullptr)
            rightPanel->setBounds (area);
    }
    else if (rightPanel != nullptr)
    {
        centrePanel (*rightPanel);
    }
}

// The left side wins when a mode is applied. With left 2.0 and right 3.5, mode 2 moves the right
// slider to 2.0, while mode 3 takes 1.5 as the offset and leaves it at 3.5. Other modes are only
// recorded, and the controls stay where they are.
void DualTitleComp::applyLinkMode (int mode)
{
    linkMode = mode;

    if (mode != 2 && mode != 3)
        return;

    for (auto& p : sliderPairs)
    {
        p.linkOffset = mode == 3 ? (float) (p.rightControl->getValue() - p.leftControl->getValue()) : 0.0f;
        p.rightControl->setValue (p.leftControl->getValue() + (double) p.linkOffset, juce::sendNotificationAsync);
    }

    // Buttons have no distance to keep, so both modes make the right one equal to the left.
    for (auto& p : buttonPairs)
        p.rightControl->setToggleState (p.leftControl->getToggleState(), juce::sendNotification);
}

void DualTitleComp::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &linkChooser)
    {
        // A notification still pending from before a load reports the loaded mode: it is
        // stored, but must not copy one panel's restored values over the other's.
        const auto id = linkChooser.getSelectedId();

        if (! (linkModeLoaded && id == linkMode))
            applyLinkMode (id);

        // Only the first chooser notification after a load can be passed over; later ones apply
        // their mode in full.
        linkModeLoaded = false;
    }

    TitleComp::comboBoxChanged (box);
}

void DualTitleComp::sliderValueChanged (juce::Slider* slider)
{
    if (! linksSuspended && (linkMode == 2 || linkMode == 3))
    {
        for (auto& p : sliderPairs)
        {
            // The partner's own callback comes back here later, but the exchange dies out, since a
            // slider set to the value it already has sends nothing. With offset 1.5, left at 4.0
            // sets right to 5.5, whose callback sets left to 4.0 again.
            if (slider == p.leftControl)
                p.rightControl->setValue (p.leftControl->getValue() + (double) p.linkOffset, juce::sendNotificationAsync);
            else if (slider == p.rightControl)
                p.leftControl->setValue (p.rightControl->getValue() - (double) p.linkOffset, juce::sendNotificationAsync);
        }
    }

    TitleComp::sliderValueChanged (slider);
}

// An empty side leaves panel null. The preset choice on show was made for the other panel, so it
// is cleared, silently, to avoid acting on a preset.
void DualTitleComp::bringToFront (const std::shared_ptr<EquipComp>& p)
{
    if (p != nullptr)
        p->toFront (false);

    panel = p;
    presetChooser.setSelectedId (0, juce::dontSendNotification);
}

void DualTitleComp::buttonClicked (juce::Button* button)
{
    if (button == &leftButton)
    {
        // The radio group also reports the button it switches off; only the one now on may raise
        // its panel.
        if (leftButton.getToggleState())
            bringToFront (leftPanel);
    }
    else if (button == &rightButton)
    {
        if (rightButton.getToggleState())
            bringToFront (rightPanel);
    }
    else if (! linksSuspended && (linkMode == 2 || linkMode == 3))
    {
        for (auto& p : buttonPairs)
        {
            // The copy notifies at once and re-enters this method for the partner, where the equal
            // states end the exchange.
            if (button == p.leftControl && p.rightControl->getToggleState() != p.leftControl->getToggleState())
                p.rightControl->setToggleState (p.leftControl->getToggleState(), juce::sendNotification);
            else if (button == p.rightControl && p.leftControl->getToggleState() != p.rightControl->getToggleState())
                p.leftControl->setToggleState (p.rightControl->getToggleState(), juce::sendNotification);
        }
    }

    TitleComp::buttonClicked (button);
}
