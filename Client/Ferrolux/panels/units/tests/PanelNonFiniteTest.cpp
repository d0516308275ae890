#include "catalogue/AudioParameterTable.h"
#include "editor/PanelFactory.h"
#include "panels/units/tests/PanelTestSupport.h"
#include "testing/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

/*  Non-finite numbers from outside (the host's automation, a saved state, a typed value box)
    never become a parameter's value, never reach a widget or the server, and never leave
    the message loop busy: every panel of the catalogue is opened on them.
*/

namespace
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr float nonFinite[] = { notANumber, infinity, -infinity };

    /** Dispatches the posted messages one at a time until the queue is empty; false when
        it is still busy after maxMessages or maxMs (a loop that re-posts for ever). */
    bool drains (int maxMessages = 20000, int maxMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMs;

        for (int n = 0; n < maxMessages && juce::Time::getMillisecondCounter() < end; ++n)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                return true;

        return false;
    }

    struct CatalogueUnit
    {
        juce::String key, model;
    };

    /** Every unit of the catalogue whose model has a panel. */
    std::vector<CatalogueUnit> unitsWithPanels()
    {
        std::vector<CatalogueUnit> found;

        for (const auto& unit : CatalogueTable::units)
        {
            const juce::String key (unit.key.data(), unit.key.size());
            const auto model = key.upToLastOccurrenceOf ("_", false, false);

            if (PanelFactory::indexOf (model) >= 0)
                found.push_back ({ key, model });
        }

        return found;
    }

    /** Every descendant of a panel, its tab pages included whether shown or not. */
    void forEachDescendant (juce::Component& parent, const std::function<void (juce::Component&)>& visit)
    {
        for (auto* child : parent.getChildren())
        {
            visit (*child);
            forEachDescendant (*child, visit);
        }

        if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (&parent))
            for (int i = 0; i < tabs->getNumTabs(); ++i)
                if (auto* page = tabs->getTabContentComponent (i); page != nullptr && page->getParentComponent() == nullptr)
                {
                    visit (*page);
                    forEachDescendant (*page, visit);
                }
    }

    /** Every value a CONTROLS or SET_CONTROL message carried. */
    std::vector<float> sentValues (const RecordingSink& sink)
    {
        std::vector<float> values;

        for (const auto& r : sink.all())
        {
            if (r.msg->id() == ClientAudio::msg_base::SET_CONTROL)
                values.push_back (r.msg->set_control().value());
            else if (r.msg->id() == ClientAudio::msg_base::CONTROLS)
                for (const auto& c : r.msg->controls().controls())
                    values.push_back (c.value());
        }

        return values;
    }

    /** Opens the panel of every unit, lets it settle and sends what it has pending; every
        widget and every message must show finite numbers and the loop must go quiet. */
    void openEveryPanel (SessionFixture& fixture, const juce::String& what)
    {
        int equipId = 1;

        for (const auto& [key, model] : unitsWithPanels())
        {
            auto panel = PanelFactory::create (fixture.session(), SessionFixture::makeUnit (key, model, equipId++), nullptr, nullptr);
            ASSERT_NE (panel, nullptr) << key;
            panel->setSize (std::max (1, panel->getImageWidth()), std::max (1, panel->getImageHeight()));
            ASSERT_TRUE (drains()) << what << ": the message loop stays busy after opening " << key;

            // A copy for the lambda: clang 14 (the sanitiser builds) cannot capture a structured binding.
            const auto unitKey = key;
            forEachDescendant (*panel, [&] (juce::Component& c)
            {
                if (auto* slider = dynamic_cast<juce::Slider*> (&c))
                {
                    EXPECT_TRUE (std::isfinite (slider->getValue())) << what << ": " << unitKey << " " << c.getName();
                }
            });

            panel->sendPendingControls();
            panel.reset();
            ASSERT_TRUE (drains()) << what << ": the message loop stays busy after closing " << key;
        }

        for (auto v : sentValues (*fixture.sink))
            ASSERT_TRUE (std::isfinite (v)) << what << ": a non-finite value went to the server";
    }

    juce::String textOf (float v)
    {
        return std::isnan (v) ? "nan" : (v > 0 ? "inf" : "-inf");
    }
}

TEST (NonFiniteValues, theHostsNonFiniteValueLeavesEveryParameterAtItsValue)
{
    for (const auto value : nonFinite)
    {
        SessionFixture fixture;
        fixture.setState (2);
        const auto what = "host " + textOf (value);
        const auto& params = fixture.processor->getParameters();
        std::vector<float> before;

        for (auto* p : params)
        {
            // Off the default first, so that keeping the value and falling back to the default differ.
            p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
            before.push_back (p->getValue());
        }

        // As the VST3 wrapper hands on automation: the value is set and announced as it came.
        for (auto* p : params)
            p->setValueNotifyingHost (value);

        for (int i = 0; i < params.size(); ++i)
            ASSERT_EQ (params[i]->getValue(), before[(size_t) i]) << what << ": " << params[i]->getName (100);

        openEveryPanel (fixture, what);
    }
}

TEST (NonFiniteValues, aStoredNonFiniteValueRestoresTheParametersDefault)
{
    for (const auto value : nonFinite)
    {
        SessionFixture fixture;
        fixture.setState (2);
        const auto what = "state " + textOf (value);

        juce::MemoryBlock block;
        fixture.processor->getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            param->setAttribute ("value", textOf (value));

        for (auto* p : fixture.processor->getParameters())
            p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 1.0f : 0.0f);

        juce::MemoryBlock stored;
        juce::AudioProcessor::copyXmlToBinary (*xml, stored);
        fixture.processor->setStateInformation (stored.getData(), (int) stored.getSize());

        for (auto* p : fixture.processor->getParameters())
            ASSERT_EQ (p->getValue(), p->getDefaultValue()) << what << ": " << p->getName (100);

        openEveryPanel (fixture, what);
    }
}

TEST (NonFiniteValues, everyEditableValueBoxRefusesNonFiniteText)
{
    SessionFixture fixture;
    int equipId = 1;
    int boxes = 0;

    for (const auto& [key, model] : unitsWithPanels())
    {
        auto panel = PanelFactory::create (fixture.session(), SessionFixture::makeUnit (key, model, equipId++), nullptr, nullptr);
        ASSERT_NE (panel, nullptr) << key;
        ASSERT_TRUE (drains());

        std::vector<juce::Slider*> editable;

        forEachDescendant (*panel, [&] (juce::Component& c)
        {
            auto* slider = dynamic_cast<juce::Slider*> (&c);

            if (slider != nullptr && slider->isTextBoxEditable() && slider->getTextBoxPosition() != juce::Slider::NoTextBox)
                editable.push_back (slider);
        });

        for (auto* slider : editable)
        {
            juce::Label* box = nullptr;

            for (auto* child : slider->getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    box = label;

            ASSERT_NE (box, nullptr) << key;
            ++boxes;

            for (const auto* text : { "nan", "-nan", "NaN dB", "1e999999999999" })
            {
                const auto before = slider->getValue();
                const auto parameterId = parameterIdOf (slider);
                auto* parameter = fixture.tree().getParameter (parameterId);
                const auto parameterBefore = parameter != nullptr ? parameter->getValue() : 0.0f;

                box->setText (text, juce::sendNotificationSync);
                ASSERT_TRUE (drains()) << key << " " << text << ": the message loop stays busy";

                if (juce::String (text).containsIgnoreCase ("nan"))
                {
                    EXPECT_EQ (slider->getValue(), before) << key << " " << text;

                    if (parameter != nullptr)
                    {
                        EXPECT_EQ (parameter->getValue(), parameterBefore) << key << " " << text;
                    }
                }
                else
                {
                    // A number too large for any range settles at the range's end.
                    EXPECT_EQ (slider->getValue(), slider->getMaximum()) << key << " " << text;
                }

                EXPECT_EQ (box->getText(), slider->getTextFromValue (slider->getValue())) << key << " " << text;
                slider->setValue (before, juce::sendNotificationSync);
            }
        }
    }

    EXPECT_GT (boxes, 0);  // the limiter's pages have editable boxes
}
