// The numbers of a plug-in state a host hands back: every one is read without JUCE's number
// parser (whose exponent arithmetic overflows on a long exponent), none that is not finite
// becomes a parameter's value, and one the state leaves out is the parameter's default.

#include "testing/SessionFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string_view>

namespace
{
    juce::RangedAudioParameter& parameter (SessionFixture& f, const char* id)
    {
        auto* p = f.tree().getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    /** The processor's own state with one parameter's value text replaced. */
    juce::MemoryBlock stateWith (SessionFixture& f, const juce::String& id, const juce::String& valueText)
    {
        juce::MemoryBlock block;
        f.processor->getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                param->setAttribute ("value", valueText);

        juce::MemoryBlock changed;
        juce::AudioProcessor::copyXmlToBinary (*xml, changed);
        return changed;
    }

    /** Every parameter's entry in the state written back, sorted. */
    juce::StringArray writtenBack (SessionFixture& f)
    {
        juce::MemoryBlock block;
        f.processor->getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        juce::StringArray entries;

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            juce::String entry;

            for (int i = 0; i < param->getNumAttributes(); ++i)
                entry << param->getAttributeName (i) << "=" << param->getAttributeValue (i) << " ";

            entries.add (entry + (param->hasAttribute ("value") ? "" : "(none)"));
        }

        entries.sort (false);
        return entries;
    }
}

TEST (PluginStateNumbers, theFuzzFindingsLongExponentRestoresTheParametersDefault)
{
    // The state the fuzzer found: "EL_DIST_1: Output" holds 0.5E99999642372131.
    const auto finding = juce::File (FERROLUX_STATE_CORPUS).getChildFile ("number_overflow");
    juce::MemoryBlock block;
    ASSERT_TRUE (finding.loadFileAsData (block));
    const std::string_view bytes (static_cast<const char*> (block.getData()), block.getSize());
    ASSERT_NE (bytes.find ("0.5E99999642372131"), std::string_view::npos);

    SessionFixture f;
    auto& output = parameter (f, "EL_DIST_1:_Output");
    output.setValueNotifyingHost (0.25f);
    f.processor->setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (output.getValue(), output.getDefaultValue());
    EXPECT_EQ (parameter (f, "EL_DIST_1:_Link").getValue(), 0.0f);   // its neighbours as stored
}

TEST (PluginStateNumbers, storedValuesReadAsTheirNumbersMeanHeldToTheRange)
{
    struct Case
    {
        const char* text;
        float expected;   // real value; NAN: the parameter's default
    };

    // "SSL_BP: Threshhold L" runs from 0 to 1, default 0.5.
    const Case cases[] = {
        { "0.25", 0.25f },
        { "2.5e-1", 0.25f },
        { "1e300", 1.0f },                  // finite but huge: the range's end
        { "-1e300", 0.0f },
        { "1e-999999999999", 0.0f },        // a tiny one: zero
        { "2.5E-99999642372131", 0.0f },
        { "1e999999999999", NAN },          // an exponent this long means infinity: not a value
        { "-1e999999999999", NAN },
        { "0.5E99999642372131x", NAN },
        { "nan", NAN },
        { "inf", NAN },
        { "-inf", NAN },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        SessionFixture f;
        auto& threshold = parameter (f, "SSL_BP:_Threshhold_L");
        threshold.setValueNotifyingHost (0.8f);

        const auto state = stateWith (f, "SSL_BP:_Threshhold_L", c.text);
        f.processor->setStateInformation (state.getData(), (int) state.getSize());

        const auto expected = std::isnan (c.expected) ? threshold.convertFrom0to1 (threshold.getDefaultValue()) : c.expected;
        EXPECT_FLOAT_EQ (threshold.convertFrom0to1 (threshold.getValue()), expected);
    }
}

TEST (PluginStateNumbers, aStateRestoresToTheSameValuesAndWritesBackTheSameWhateverCameBefore)
{
    // A state without any parameter of the catalogue, and the processor's own state with one
    // parameter's entry stripped of its value.
    juce::MemoryBlock shortState;
    ASSERT_TRUE (juce::File (FERROLUX_STATE_CORPUS).getChildFile ("small_state").loadFileAsData (shortState));

    juce::MemoryBlock valueless;
    {
        SessionFixture f;
        f.processor->getStateInformation (valueless);
        auto xml = juce::AudioProcessor::getXmlFromBinary (valueless.getData(), (int) valueless.getSize());

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == "EL_DIST_1:_Output")
                param->removeAttribute ("value");

        juce::AudioProcessor::copyXmlToBinary (*xml, valueless);
    }

    for (const auto* state : { &shortState, &valueless })
    {
        // The same state into a fresh processor and into one whose parameters were moved.
        SessionFixture fresh, moved;
        parameter (moved, "SSL_BP:_Threshhold_L").setValueNotifyingHost (0.8f);
        parameter (moved, "EL_DIST_1:_Output").setValueNotifyingHost (0.9f);

        for (auto* f : { &fresh, &moved })
            f->processor->setStateInformation (state->getData(), (int) state->getSize());

        for (const auto* id : { "SSL_BP:_Threshhold_L", "EL_DIST_1:_Output" })
        {
            auto& p = parameter (moved, id);
            EXPECT_EQ (p.getValue(), p.getDefaultValue()) << id;
        }

        const auto written = writtenBack (moved), writtenFresh = writtenBack (fresh);
        ASSERT_EQ (written.size(), writtenFresh.size());
        EXPECT_GE (written.size(), moved.processor->getParameters().size());

        for (int i = 0; i < written.size(); ++i)
        {
            EXPECT_EQ (written[i], writtenFresh[i]);
            EXPECT_FALSE (written[i].endsWith ("(none)")) << written[i];
        }
    }
}

TEST (PluginStateNumbers, onlyAParameterEntryGivesAParameterItsValue)
{
    // The fuzzer's state: a child of another type carrying a parameter's id and a value (there
    // a number JUCE's parser overflows on) after the parameter's own entry.
    SessionFixture f;
    auto& output = parameter (f, "EL_DIST_1:_Output");
    juce::MemoryBlock block;
    f.processor->getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    auto* other = xml->createNewChildElement ("HARAM");
    other->setAttribute ("id", "EL_DIST_1:_Output");
    other->setAttribute ("value", "0.9");
    juce::AudioProcessor::copyXmlToBinary (*xml, block);

    f.processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (output.getValue(), output.getDefaultValue());
}

TEST (PluginStateNumbers, whatHappensBetweenTwoRestoresIsUndoneByTheSecond)
{
    // A restore passes by a parameter whose entry and value are what the last restore without
    // an entry for it left: everything that can happen to a parameter or its entry in between
    // must still be undone by the next state that leaves it out.
    juce::MemoryBlock shortState;
    ASSERT_TRUE (juce::File (FERROLUX_STATE_CORPUS).getChildFile ("small_state").loadFileAsData (shortState));
    constexpr auto id = "SSL_BP:_Threshhold_L";

    auto entryOf = [id] (SessionFixture& f) { return f.tree().state.getChildWithProperty ("id", id); };

    struct Case
    {
        const char* what;
        std::function<void (SessionFixture&)> happen;
    };

    const Case cases[] = {
        { "the host moves it, the tree has not written it", [] (SessionFixture& f) { parameter (f, id).setValueNotifyingHost (0.8f); } },
        { "the host moves it, the tree writes it",
          [] (SessionFixture& f) { parameter (f, id).setValueNotifyingHost (0.8f); f.tree().copyState(); } },
        { "the entry alone changes", [&] (SessionFixture& f) { entryOf (f).setProperty ("value", 0.75, nullptr); } },
        { "the entry gains a property", [&] (SessionFixture& f) { entryOf (f).setProperty ("lock", 1, nullptr); } },
        { "the entry loses its value", [&] (SessionFixture& f) { entryOf (f).removeProperty ("value", nullptr); } },
        { "the entry is taken out of the tree", [&] (SessionFixture& f) { f.tree().state.removeChild (entryOf (f), nullptr); } },
        { "the tree takes another state",
          [] (SessionFixture& f)
          {
              auto other = f.tree().copyState();
              other.getChildWithProperty ("id", id).setProperty ("value", 0.8, nullptr);
              f.tree().replaceState (other);
          } },
    };

    SessionFixture fresh;
    fresh.processor->setStateInformation (shortState.getData(), (int) shortState.getSize());
    const auto expected = writtenBack (fresh);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SessionFixture f;

        for (int restore = 0; restore < 2; ++restore)
            f.processor->setStateInformation (shortState.getData(), (int) shortState.getSize());

        c.happen (f);
        f.processor->setStateInformation (shortState.getData(), (int) shortState.getSize());

        auto& p = parameter (f, id);
        EXPECT_EQ (p.getValue(), p.getDefaultValue());
        EXPECT_EQ (entryOf (f).getNumProperties(), 2);
        EXPECT_EQ (writtenBack (f), expected);
    }
}
