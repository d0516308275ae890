/*
 * Tests how ControlMgr turns parameter changes into messages for a unit. Single changes are
 * collected and go out as SET_CONTROL, one per changed control, while loading a state goes out as
 * one CONTROLS message. The tests change parameters through the fixture, trigger sending by
 * calling sendPendingControls or by pumping messages, and read what the recording sink caught.
 * Tests that expect SET_CONTROL put the fixture into state 2 first, since changes made in states 0
 * and 1 are dropped.
 */
#include "panels/framework/ControlMgr.h"
#include "testing/SessionFixture.h"
#include "panels/framework/tests/TestFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    using Msg = ClientAudio::msg_base;

    // Holds two units for the tests; their ids, 42 and 7, are the equip_id values expected in the
    // messages.
    struct Batching : public ::testing::Test
    {
        SessionFixture fixture;
        std::shared_ptr<Equip> limiter = SessionFixture::makeUnit ("BM_LIM2_1", "BM_LIM2", 42);
        std::shared_ptr<Equip> compressor = SessionFixture::makeUnit ("UA_1176_1", "UA_1176", 7);

        juce::RangedAudioParameter& gain = fixture.param ("BM_LIM2_1: Output Gain");   // -10..12, step 0.1
        juce::RangedAudioParameter& width = fixture.param ("BM_LIM2_1: Width");        // -8..8, step 0.1

        std::vector<RecordingSink::Record> setControls() { return fixture.sink->withId (Msg::SET_CONTROL); }
        std::vector<RecordingSink::Record> controls() { return fixture.sink->withId (Msg::CONTROLS); }

        // Maps control index to value. A later record overwrites an earlier one, so after several
        // runs the map holds the last value sent for each control.
        static std::map<int, float> sentValues (const std::vector<RecordingSink::Record>& records)
        {
            std::map<int, float> values;

            for (auto& r : records)
                values[r.msg->set_control().index()] = r.msg->set_control().value();

            return values;
        }
    };
}

TEST_F (Batching, aBurstGoesOutOnceWithTheValuesAtSendTime)
{
    fixture.setState (2);
    ControlMgr mgr (fixture.session(), limiter);
    const auto gainIndex = mgr.indexOfParameter (gain.getParameterID());
    const auto widthIndex = mgr.indexOfParameter (width.getParameterID());
    ASSERT_GE (gainIndex, 0);
    ASSERT_GE (widthIndex, 0);

    gain.setValueNotifyingHost (gain.convertTo0to1 (3.0f));
    // The first change of a burst starts the timer; the later ones below must not send anything by
    // themselves.
    EXPECT_TRUE (mgr.isTimerRunning (0));
    EXPECT_EQ (mgr.getTimerInterval (0), 100);
    gain.setValueNotifyingHost (gain.convertTo0to1 (-4.5f));
    width.setValueNotifyingHost (width.convertTo0to1 (2.0f));
    // Gain has now moved three times and width once, yet only two messages may follow, with 7.3
    // and 2.0.
    gain.setValueNotifyingHost (gain.convertTo0to1 (7.3f));
    EXPECT_TRUE (setControls().empty());

    // A timer tick that comes early waits for the rest of the burst's 100 ms.
    mgr.timerCallback (0);
    EXPECT_TRUE (setControls().empty());
    EXPECT_TRUE (mgr.isTimerRunning (0));

    // Sends without waiting for the 100 ms to pass, and stops the timer.
    mgr.sendPendingControls();
    EXPECT_FALSE (mgr.isTimerRunning (0));
    const auto sent = setControls();
    ASSERT_EQ (sent.size(), 2u);

    for (auto& r : sent)
        EXPECT_EQ (r.msg->set_control().equip_id(), 42);

    const auto values = sentValues (sent);
    EXPECT_NEAR (values.at (gainIndex), 7.3f, 1.0e-4f);  // the real value, not the normalised one
    EXPECT_NEAR (values.at (widthIndex), 2.0f, 1.0e-4f);

    // Nothing left over for the next run.
    mgr.sendPendingControls();
    EXPECT_EQ (setControls().size(), 2u);
}

TEST_F (Batching, changesArriveOneHundredMillisecondsAfterTheFirstOfABurst)
{
    // The one real-time test: tolerant bounds, the burst keeps moving for 60 ms.
    fixture.setState (2);
    ControlMgr mgr (fixture.session(), limiter);
    pumpMessages (50);  // earlier tests may have left timer messages waiting
    // Taken just before the first change, so the delay counts from the start of the burst and not
    // from its end.
    const auto start = juce::Time::getMillisecondCounter();

    for (int step = 0; step < 4; ++step)
    {
        // Sets 1, 2, 3 and 4 about 20 ms apart, all within 100 ms of the first, so a single
        // message with 4.0 is expected.
        gain.setValueNotifyingHost (gain.convertTo0to1 (1.0f + (float) step));
        pumpMessages (20);
    }

    // Gives up after about half a second (100 rounds of 5 ms), so a missing message fails the size
    // check instead of hanging the test.
    for (int i = 0; i < 100 && setControls().empty(); ++i)
        pumpMessages (5);

    const auto sent = setControls();
    ASSERT_EQ (sent.size(), 1u);
    const auto delay = (int) (sent[0].timeMs - start);
    EXPECT_GE (delay, 80);  // JUCE's timer thread may fire a few milliseconds early
    EXPECT_LT (delay, 300);
    EXPECT_NEAR (sent[0].msg->set_control().value(), 4.0f, 1.0e-4f);
}

TEST_F (Batching, changesWhileNotGrantedAreNeverSent)
{
    ControlMgr mgr (fixture.session(), limiter);

    // Gain is set to 1.0 in state 0 and to 2.0 in state 1, with a run after each. The later run in
    // state 2 shows that neither change was kept for sending.
    for (const auto state : { 0, 1 })
    {
        fixture.setState (state);
        gain.setValueNotifyingHost (gain.convertTo0to1 ((float) state + 1.0f));
        mgr.sendPendingControls();
    }

    fixture.setState (2);
    mgr.sendPendingControls();
    EXPECT_TRUE (setControls().empty());
}

TEST_F (Batching, automationFromAnotherThreadBatchesTheSameWay)
{
    fixture.setState (2);
    ControlMgr mgr (fixture.session(), limiter);

    std::atomic<bool> running { true };
    std::thread automation ([&]
    {
        // Sweeps gain from 0 to 1 and width from 1 to 0, ten times over. The last step, i = 1999,
        // gives 199 / 199, so gain ends at its top, 12.0, and width at its bottom, -8.0.
        for (int i = 0; i < 2000; ++i)
        {
            gain.setValueNotifyingHost ((float) (i % 200) / 199.0f);
            width.setValueNotifyingHost (1.0f - (float) (i % 200) / 199.0f);
        }

        running = false;
    });

    // The message thread sends while the automation is still running.
    int runs = 0;

    while (running)
    {
        mgr.sendPendingControls();
        ++runs;
        juce::Thread::sleep (1);
    }

    // The thread has to finish before the last run, or that run could miss the final values
    // checked below.
    automation.join();
    mgr.sendPendingControls();
    ++runs;

    // At most one message per control and run, and the last ones carry the final values.
    const auto sent = setControls();
    const auto gainIndex = mgr.indexOfParameter (gain.getParameterID());
    int gainMessages = 0;

    for (auto& r : sent)
        gainMessages += r.msg->set_control().index() == gainIndex ? 1 : 0;

    EXPECT_GE (gainMessages, 1);
    EXPECT_LE (gainMessages, runs);
    // The sink keeps the order of sending, so the map ends with the values of the last messages.
    const auto last = sentValues (sent);
    EXPECT_NEAR (last.at (gainIndex), 12.0f, 1.0e-4f);
    EXPECT_NEAR (last.at (mgr.indexOfParameter (width.getParameterID())), -8.0f, 1.0e-4f);
}

TEST_F (Batching, loadingAStateSendsOneControlsMessageAndDropsPendingChanges)
{
    fixture.setState (2);
    ControlMgr mgr (fixture.session(), compressor);
    ASSERT_EQ (mgr.getParams().size(), 12u);

    fixture.param ("UA_1176_1: Output").setValueNotifyingHost (0.9f);  // pending, then discarded
    EXPECT_TRUE (mgr.isTimerRunning (0));

    juce::XmlElement preset ("Preset");
    // The ids have a gap, and the message holds just these three entries in stored order: controls
    // (2) below is the entry with id 3, not control 2.
    for (const auto& [id, value] : { std::pair { 0, 0.25 }, std::pair { 2, 0.75 }, std::pair { 3, 1.5 } })
    {
        auto* e = preset.createNewChildElement ("PARAM");
        e->setAttribute ("id", id);
        e->setAttribute ("value", value);
    }

    mgr.loadState (&preset);
    // Longer than the 100 ms of a batch, so a pending change that survived the load would be sent
    // by now; the direct run after it catches one that is still waiting.
    pumpMessages (150);
    mgr.sendPendingControls();

    EXPECT_TRUE (setControls().empty());
    const auto sent = controls();
    ASSERT_EQ (sent.size(), 1u);
    const auto& c = sent[0].msg->controls();
    EXPECT_EQ (c.equip_id(), 7);
    ASSERT_EQ (c.controls_size(), 3);
    EXPECT_EQ (c.controls (0).index(), 0);
    // The unit's id stands on the message as a whole; the entries leave theirs at 0.
    EXPECT_EQ (c.controls (0).equip_id(), 0);
    EXPECT_FLOAT_EQ (c.controls (0).value(), 0.25f);
    EXPECT_FLOAT_EQ (c.controls (2).value(), 1.0f);  // 1.5 is held to the range's end
    EXPECT_FLOAT_EQ (fixture.param ("UA_1176_1: Attack").getValue(), 0.75f);
    EXPECT_FLOAT_EQ (fixture.param ("UA_1176_1: Release").getValue(), 1.0f);

    // Listening again afterwards.
    fixture.param ("UA_1176_1: Input").setValueNotifyingHost (0.1f);
    mgr.sendPendingControls();
    EXPECT_EQ (setControls().size(), 1u);
}

TEST_F (Batching, loadingNoStateResendsEveryControlInOrder)
{
    ControlMgr mgr (fixture.session(), compressor);
    // A null state changes no selection of controls: all twelve are sent, with index i at position
    // i.
    mgr.loadState (nullptr);
    const auto sent = controls();
    ASSERT_EQ (sent.size(), 1u);
    ASSERT_EQ (sent[0].msg->controls().controls_size(), 12);

    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (sent[0].msg->controls().controls (i).index(), i);
}

TEST_F (Batching, storedEntriesThatCannotAddressAControlAreSkipped)
{
    ControlMgr mgr (fixture.session(), compressor);
    // The unit has controls 0 to 11, so ids -1 and 12 are skipped. The other three entries stay:
    // the missing id becomes control 0 with 0.4, the missing value becomes 0 for control 1, and
    // "nan" becomes 0 for control 2.
    const auto xml = juce::parseXML ("<Preset><PARAM id=\"-1\" value=\"0.5\"/><PARAM id=\"12\" value=\"0.5\"/>"
                                     "<PARAM value=\"0.4\"/><PARAM id=\"1\"/><PARAM id=\"2\" value=\"nan\"/></Preset>");
    mgr.loadState (xml.get());
    const auto sent = controls();
    ASSERT_EQ (sent.size(), 1u);
    const auto& c = sent[0].msg->controls();
    ASSERT_EQ (c.controls_size(), 3);  // no id addresses control 0; no value sets 0
    EXPECT_EQ (c.controls (0).index(), 0);
    EXPECT_FLOAT_EQ (c.controls (0).value(), 0.4f);
    EXPECT_FLOAT_EQ (c.controls (1).value(), 0.0f);
    EXPECT_FLOAT_EQ (c.controls (2).value(), 0.0f);
}

TEST_F (Batching, storedValuesOutsideTheRangeReachTheHostHeldToIt)
{
    // Plays the host's part: it keeps the last value announced for each parameter, keyed by the
    // processor's parameter index, which is a different number from the control index.
    struct HostView : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { announced[index] = value; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::map<int, float> announced;
    };

    struct Case { const char* stored; float normalised; };
    // Stored values are normalised, so the range is 0 to 1. 1e300 is too large for a float, which
    // extends the check to values that only a double can hold.
    const Case cases[] = { { "1.5", 1.0f }, { "-0.25", 0.0f }, { "1e300", 1.0f }, { "-1e300", 0.0f }, { "0.25", 0.25f } };

    ControlMgr mgr (fixture.session(), compressor);
    auto& attack = fixture.param ("UA_1176_1: Attack");
    const auto attackIndex = mgr.indexOfParameter (attack.getParameterID());
    ASSERT_GE (attackIndex, 0);
    HostView host;
    fixture.processor->addListener (&host);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        host.announced.clear();
        // Cleared for each case, so that controls().at (0) below is the message of this load and
        // not of an earlier one.
        fixture.sink->clear();
        const auto xml = juce::parseXML ("<Preset><PARAM id=\"" + juce::String (attackIndex) + "\" value=\"" + c.stored + "\"/></Preset>");
        mgr.loadState (xml.get());

        // Presence is checked first because the [] below would create a missing entry as 0 and let
        // the cases that expect 0 pass.
        ASSERT_EQ (host.announced.count (attack.getParameterIndex()), 1u);
        EXPECT_EQ (host.announced[attack.getParameterIndex()], c.normalised);
        EXPECT_EQ (attack.getValue(), c.normalised);
        // The host hears the normalised value, while the message carries the real one, hence the
        // conversion.
        EXPECT_FLOAT_EQ (controls().at (0).msg->controls().controls (0).value(), attack.convertFrom0to1 (c.normalised));
    }

    // The processor belongs to the fixture and outlives this local listener.
    fixture.processor->removeListener (&host);
}

TEST_F (Batching, saveThenLoadReproducesTheRealValues)
{
    fixture.setState (2);
    ControlMgr mgr (fixture.session(), limiter);
    gain.setValueNotifyingHost (gain.convertTo0to1 (5.5f));
    width.setValueNotifyingHost (width.convertTo0to1 (-3.2f));

    juce::XmlElement state ("Single");
    mgr.saveState (state);
    ASSERT_EQ (state.getNumChildElements(), (int) mgr.getParams().size());
    auto* first = state.getFirstChildElement();
    EXPECT_EQ (first->getTagName(), "PARAM");
    EXPECT_TRUE (first->getStringAttribute ("name").startsWith ("BM_LIM2_1: "));

    // Moves both parameters to an end of their range, gain to -10 and width to 8, so that only the
    // load can bring 5.5 and -3.2 back.
    gain.setValueNotifyingHost (0.0f);
    width.setValueNotifyingHost (1.0f);
    // Drops what was recorded so far, so the first CONTROLS message below comes from the load.
    fixture.sink->clear();
    mgr.loadState (&state);

    EXPECT_NEAR (gain.convertFrom0to1 (gain.getValue()), 5.5f, 1.0e-4f);
    EXPECT_NEAR (width.convertFrom0to1 (width.getValue()), -3.2f, 1.0e-4f);
    const auto& c = controls().at (0).msg->controls();
    // A saved state has an entry for each parameter, so here a control's index is also its
    // position in the message.
    EXPECT_NEAR (c.controls (mgr.indexOfParameter (gain.getParameterID())).value(), 5.5f, 1.0e-4f);
    EXPECT_NEAR (c.controls (mgr.indexOfParameter (width.getParameterID())).value(), -3.2f, 1.0e-4f);
}

TEST_F (Batching, aUnitWithoutParametersListensToNothing)
{
    ControlMgr mgr (fixture.session(), SessionFixture::makeUnit ("MY_ADDA_1", "MY_ADDA", 12));
    EXPECT_TRUE (mgr.getParams().empty());
    juce::XmlElement state ("Single");
    mgr.saveState (state);
    EXPECT_EQ (state.getNumChildElements(), 0);
    mgr.loadState (nullptr);
    // A message goes out even with no controls to list; at (0) would throw if there were none.
    EXPECT_EQ (controls().at (0).msg->controls().controls_size(), 0);
}
