/*
 * Gives a unit's panel its background picture, the linking of left and right controls, and device
 * presets on top of ControlMgr. Once addLinkListeners has registered the panel, a change to one
 * control of a pair arrives in sliderValueChanged or buttonClicked, which sets the partner. The
 * pair lists must be filled before addLinkListeners and setLinkMode run, as both walk them as they
 * stand. Presets go through the virtual loadState and saveState, so a panel that overrides these
 * also changes what its presets hold.
 */
#include "panels/framework/EquipComp.h"

#include "panels/framework/EquipImages.h"
#include "session/Equip.h"
#include "infra/RackPresets.h"
#include "session/Session.h"

// The unit is moved into ControlMgr, so code here must use the member unit, not unitToUse. The
// session has to outlive the panel, which keeps pointers into it.
EquipComp::EquipComp (Session& session, std::shared_ptr<Equip> unitToUse, const juce::String& backgroundFile)
    : ControlMgr (session, std::move (unitToUse)),
      background (EquipImages::loadEquipmentImage (backgroundFile)),
      presets (&session.getRackPresets())
{
}

// The pointer is dereferenced at once and must not be null.
EquipComp::EquipComp (Session* session, std::shared_ptr<Equip> unitToUse, const juce::String& backgroundFile)
    : EquipComp (*session, std::move (unitToUse), backgroundFile)
{
}

EquipComp::~EquipComp() = default;

bool EquipComp::hasOwnPresets() const { return false; }
int EquipComp::getImageHeight() const { return background.isValid() ? background.getHeight() : 0; }
int EquipComp::getImageWidth() const { return background.isValid() ? background.getWidth() : 0; }
void EquipComp::refreshMeters() {}
std::vector<juce::Component*> EquipComp::getLinkableSliders() { return {}; }
std::vector<juce::Component*> EquipComp::getLinkableButtons() { return {}; }
void EquipComp::rackChanged() {}

void EquipComp::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
}

void EquipComp::addLinkListeners()
{
    // Slider and Button listener lists ignore a listener that is already registered.
    for (auto& pair : sliderPairs)
    {
        pair.left->addListener (this);
        pair.right->addListener (this);
    }

    for (auto& pair : buttonPairs)
    {
        pair.left->addListener (this);
        pair.right->addListener (this);
    }
}

void EquipComp::setLinkMode (int mode)
{
    linkMode = mode;

    // Any other mode just ends the linking; the controls stay where they are.
    if (mode != 2 && mode != 3)
        return;

    for (auto& pair : sliderPairs)
    {
        // Taken before the right slider moves. With left at 10 and right at 14, mode 3 stores 4
        // and right stays at 14, while mode 2 stores 0 and right goes to 10.
        pair.offset = mode == 2 ? 0.0f : (float) (pair.right->getValue() - pair.left->getValue());
        pair.right->setValue (pair.left->getValue() + pair.offset, juce::sendNotificationAsync);
    }

    for (auto& pair : buttonPairs)
    {
        if (mode == 2)
            pair.right->setToggleState (pair.left->getToggleState(), juce::sendNotification);
        else
            pair.invert = pair.left->getToggleState() != pair.right->getToggleState();
    }
}

void EquipComp::sliderValueChanged (juce::Slider* slider)
{
    if (linkMode != 2 && linkMode != 3)
        return;

    for (auto& pair : sliderPairs)
    {
        // The partner's own notification comes back here later and asks for the value this slider
        // already has; JUCE ignores such a call, which ends the exchange.
        if (slider == pair.left)
            pair.right->setValue (pair.left->getValue() + pair.offset, juce::sendNotificationAsync);
        else if (slider == pair.right)
            pair.left->setValue (pair.right->getValue() - pair.offset, juce::sendNotificationAsync);
    }
}

void EquipComp::buttonClicked (juce::Button* button)
{
    if (linkMode != 2 && linkMode != 3)
        return;

    for (auto& pair : buttonPairs)
    {
        juce::Button* partner = nullptr;

        if (button == pair.left)
            partner = pair.right;
        else if (button == pair.right)
            partner = pair.left;
        else
            continue;

        const auto state = button->getToggleState();
        // With left on and right off, invert is true, so switching left off turns right on. The
        // partner's click re-enters this method but finds the first button already in the matching
        // state, and it stops there.
        partner->setToggleState (linkMode == 3 && pair.invert ? ! state : state, juce::sendNotification);
    }
}

void EquipComp::loadFactoryPreset (const juce::String& name)
{
    if (name.isEmpty())
        return;

    auto* equipment = presets->getFactoryEquipment();
    // A name that is not found gives null, and the base loadState then sends the current values
    // again instead of changing any.
    loadState (equipment != nullptr ? RackPresets::findEquipPreset (equipment, unit->getModel(), name) : nullptr);
}

void EquipComp::loadUserPreset (const juce::String& name)
{
    if (name.isEmpty())
        return;

    auto* equipment = presets->getUserEquipment();
    loadState (equipment != nullptr ? RackPresets::findEquipPreset (equipment, unit->getModel(), name) : nullptr);
}

void EquipComp::saveUserPreset (const juce::String& name)
{
    if (name.isEmpty())
        return;

    auto preset = std::make_unique<juce::XmlElement> ("Preset");
    preset->setAttribute ("name", name);
    saveState (*preset);

    // release hands the preset to the tree, which then owns it. Without an equipment element the
    // unique_ptr keeps it and frees it on return.
    if (auto* equip = RackPresets::getOrCreateEquipElement (presets->getUserEquipment(), unit->getModel()))
        equip->addChildElement (preset.release());

    presets->saveUser();
}

void EquipComp::deleteUserPreset (const juce::String& name)
{
    if (name.isEmpty())
        return;

    if (auto* equip = RackPresets::getOrCreateEquipElement (presets->getUserEquipment(), unit->getModel()))
    {
        for (auto* child : equip->getChildIterator())
        {
            if (child->getStringAttribute ("name") == name)
            {
                equip->removeChildElement (child, true);
                // The loop must end here, as its iterator stands on the child that was just
                // deleted.
                break;
            }
        }
    }

    presets->saveUser();
}

// The two attributes sit on the element itself; the base loadState reads only its children, so
// they do not affect loading.
void EquipComp::saveEquipState (juce::XmlElement& element)
{
    element.setAttribute ("name", unit->getName());
    element.setAttribute ("id", unit->equipId);
    saveState (element);
}
