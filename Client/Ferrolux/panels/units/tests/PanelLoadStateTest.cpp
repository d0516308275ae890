#include "catalogue/AudioParameterTable.h"
#include "editor/PanelFactory.h"
#include "panels/units/tests/PanelTestSupport.h"
#include "testing/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <map>

/*  After a load (a rack state, a device preset), what the unit was told equals every
    parameter of the panel, whatever the load moved in turn: a linked partner, a radio
    group, a panel's own copy rules. Every panel is loaded with one-control states, one for
    each bound control, in every link mode; and with whole states whose left and right
    channels disagree.
*/

namespace
{
    void settle()
    {
        sessiontest::pumpUntil (nullptr, 0);
    }

    /** What the unit was told: each control's last value, from the messages in order. */
    class UnitModel
    {
    public:
        UnitModel (const RecordingSink& s, int unitNumber) : sink (s), equipId (unitNumber) {}

        void readNewMessages()
        {
            const auto all = sink.all();

            for (; read < all.size(); ++read)
            {
                const auto& msg = *all[read].msg;

                if (msg.id() == ClientAudio::msg_base::CONTROLS && msg.controls().equip_id() == equipId)
                    for (const auto& c : msg.controls().controls())
                        told[c.index()] = c.value();
                else if (msg.id() == ClientAudio::msg_base::SET_CONTROL && msg.set_control().equip_id() == equipId)
                    told[msg.set_control().index()] = msg.set_control().value();
            }
        }

        /** The controls whose parameter differs from what the unit was told, as text. */
        juce::StringArray differences (const EquipComp& panel) const
        {
            juce::StringArray found;
            const auto& params = panel.getParams();

            for (size_t i = 0; i < params.size(); ++i)
            {
                const auto now = ControlMgr::realValueFor (*params[i], params[i]->getValue());
                const auto it = told.find ((int) i);

                if (it == told.end() || it->second != now)
                    found.add (params[i]->getName (100) + ": parameter " + juce::String (now) + ", unit "
                               + (it == told.end() ? juce::String ("nothing") : juce::String (it->second)));
            }

            return found;
        }

    private:
        const RecordingSink& sink;
        const int equipId;
        size_t read = 0;
        std::map<int, float> told;
    };

    /** A unit state holding the given controls' normalised values. */
    std::unique_ptr<juce::XmlElement> stateOf (const std::vector<std::pair<int, float>>& values)
    {
        auto state = std::make_unique<juce::XmlElement> ("Preset");

        for (const auto& [index, value] : values)
        {
            auto* param = state->createNewChildElement ("PARAM");
            param->setAttribute ("id", index);
            param->setAttribute ("value", (double) value);
        }

        return state;
    }

    /** Loads a state as a rack recall or a device preset does, lets what follows the load
        run and the batch go out; then the unit must agree with every parameter. */
    void loadAndCompare (EquipComp& panel, UnitModel& unit, juce::XmlElement* state, const juce::String& what)
    {
        panel.loadState (state);
        settle();
        panel.sendPendingControls();
        unit.readNewMessages();
        const auto differences = unit.differences (panel);
        EXPECT_TRUE (differences.isEmpty()) << what << ":\n" << differences.joinIntoString ("\n");
    }

    bool hasRadioGroups (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getRadioGroupId() != 0)
                return true;

            if (hasRadioGroups (*child))
                return true;
        }

        return false;
    }
}

TEST (PanelLoadState, theUnitEndsAsEveryParameterWhateverTheLoadMovedInTurn)
{
    SessionFixture fixture;
    fixture.setState (2);
    int equipId = 1;
    int panelsWithRelations = 0;

    for (const auto& unitRow : CatalogueTable::units)
    {
        const juce::String key (unitRow.key.data(), unitRow.key.size());
        const auto model = key.upToLastOccurrenceOf ("_", false, false);

        if (PanelFactory::indexOf (model) < 0 || PanelFactory::isImageOnly (model))
            continue;

        const auto unitNumber = equipId++;
        auto panel = PanelFactory::create (fixture.session(), SessionFixture::makeUnit (key, model, unitNumber), nullptr, nullptr);
        ASSERT_NE (panel, nullptr) << key;

        // The reverbs take their settings as MIDI blocks, not as controls.
        if (panel->hasOwnPresets())
            continue;

        settle();
        const auto linked = ! panel->sliderPairs.empty() || ! panel->buttonPairs.empty();
        panelsWithRelations += linked || hasRadioGroups (*panel) ? 1 : 0;

        const auto bound = boundDescendants (*panel);
        UnitModel unit (*fixture.sink, unitNumber);

        // A panel whose loads do nothing (the tape machine: presets never move its tape).
        fixture.sink->clear();
        panel->loadState (nullptr);

        if (fixture.sink->withId (ClientAudio::msg_base::CONTROLS).empty())
            continue;

        for (const int mode : linked ? std::vector<int> { 1, 2, 3 } : std::vector<int> { 1 })
        {
            panel->setLinkMode (mode);
            settle();
            loadAndCompare (*panel, unit, nullptr, key + " mode " + juce::String (mode) + ", its own values again");

            // Each bound control alone, moved to the other end (a button to its other state).
            for (const auto& [index, widget] : bound)
            {
                auto* p = panel->getParams()[(size_t) index];
                const auto state = stateOf ({ { index, p->getValue() < 0.5f ? 1.0f : 0.0f } });
                loadAndCompare (*panel, unit, state.get(), key + " mode " + juce::String (mode) + ", " + p->getName (100) + " alone");
            }

            // A whole state whose channels disagree: each left member on (top), its partner off.
            auto state = std::make_unique<juce::XmlElement> ("Preset");
            panel->saveState (*state);

            for (const auto& pair : panel->buttonPairs)
                for (auto* param : state->getChildIterator())
                {
                    const auto index = param->getIntAttribute ("id");

                    if (index == parameterIndexOf (*panel, pair.left))
                        param->setAttribute ("value", 1.0);
                    else if (index == parameterIndexOf (*panel, pair.right))
                        param->setAttribute ("value", 0.0);
                }

            for (const auto& pair : panel->sliderPairs)
                for (auto* param : state->getChildIterator())
                {
                    const auto index = param->getIntAttribute ("id");

                    if (index == parameterIndexOf (*panel, pair.left))
                        param->setAttribute ("value", 0.75);
                    else if (index == parameterIndexOf (*panel, pair.right))
                        param->setAttribute ("value", 0.25);
                }

            loadAndCompare (*panel, unit, state.get(), key + " mode " + juce::String (mode) + ", channels disagreeing");
        }

        panel.reset();
        settle();
    }

    EXPECT_GT (panelsWithRelations, 0);
}

TEST (PanelLoadState, aUserPresetOfLinkedChannelsComesBackAsTheUnitWasTold)
{
    // The same through the device presets: saved with the channels apart, loaded while linked.
    SessionFixture fixture;
    fixture.setState (2);
    auto panel = PanelFactory::create (fixture.session(), SessionFixture::makeUnit ("DA_COMP2_1", "DA_COMP2", 5), nullptr, nullptr);
    ASSERT_NE (panel, nullptr);
    ASSERT_FALSE (panel->buttonPairs.empty());
    settle();

    auto& pair = panel->buttonPairs.front();
    pair.left->setToggleState (true, juce::sendNotificationSync);
    pair.right->setToggleState (false, juce::sendNotificationSync);
    panel->saveUserPreset ("apart");

    UnitModel unit (*fixture.sink, 5);
    panel->loadState (nullptr);
    unit.readNewMessages();

    for (const int mode : { 2, 3 })
    {
        panel->setLinkMode (mode);
        settle();
        panel->loadUserPreset ("apart");
        settle();
        panel->sendPendingControls();
        unit.readNewMessages();
        EXPECT_EQ (unit.differences (*panel), juce::StringArray()) << "mode " << mode;
    }
}
