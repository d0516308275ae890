#include "panels/units/tests/PanelTestSupport.h"
#include "panels/units/tests/UnitPanelSupport.h"

#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/TELE_M15.h"
#include "session/Equip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace unitpanels;

/*  The tape machine: the transport follows the state the server reports, clicks go straight
    to the server once each, host changes and presets never move the tape, the reels turn
    on timer 2. Timers are driven by hand. */

namespace
{
    constexpr int unitNumber = 7;
    using Msg = ClientAudio::msg_base;

    struct TapeFixture
    {
        explicit TapeFixture (int meters = 4) : params (fixture.session().getEquipParams ("TELE_M15_1"))
        {
            fixture.setState (2);
            panel = build<TELE_M15> (fixture, "TELE_M15_1", "TELE_M15", std::vector<double> ((size_t) meters, 0.0));
            panel->sendPendingControls();  // what building the slider marked
            fixture.sink->clear();
        }

        void report (double position, double length, double state)
        {
            auto& meters = panel->getUnit()->meterValues;
            meters.set (0, position);
            meters.set (1, length);
            meters.set (3, state);
            panel->refreshMeters();
        }

        /** "W", "R", "S" for the lit lamps, "-" where none; then the enabled buttons. */
        juce::String lamps()
        {
            juce::String s;

            for (int i = 0; i < 3; ++i)
                s << (panel->transportButton (i).getToggleState() ? juce::String ("WRS").substring (i, i + 1) : "-");

            return s;
        }

        juce::String enabled()
        {
            juce::String s;

            for (int i = 0; i < 3; ++i)
                s << (panel->transportButton (i).isEnabled() ? juce::String ("WRS").substring (i, i + 1) : "-");

            return s;
        }

        std::vector<RecordingSink::Record> setControls() { return fixture.sink->withId (Msg::SET_CONTROL); }

        SessionFixture fixture;
        AudioParameter::ParamList& params;
        std::unique_ptr<TELE_M15> panel;
    };

    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinite = std::numeric_limits<double>::infinity();
}

TEST (TeleM15, meterSnapshotsSetCountersStatusLampsAndEnabledButtons)
{
    struct Step
    {
        const char* what;
        double position, length, state;
        const char* positionText;
        const char* rewindText;
        const char* status;
        const char* lamps;
        const char* enabled;
        bool reelsTurn;
    };

    // One panel through the rows in order: a state acts only when it changes.
    const Step steps[] = {
        { "stopped past the end",      3725, 3600, 0, "01:02:05", "00:58:30", "Tape remaining: 0 seconds", "--S", "WRS", false },
        { "running, 601 s before",     2909, 3600, 1, "00:48:29", "00:58:30", "",                          "-R-", "WRS", true },
        { "running, 600 s before",     2910, 3600, 1, "00:48:30", "00:58:30", "Auto-rewind will occur in 600 seconds", "-R-", "WRS", true },
        { "running past the point",    3600, 3600, 1, "01:00:00", "00:58:30", "Auto-rewind will occur in 0 seconds",   "-R-", "WRS", true },
        { "running at four minutes",    240, 3600, 1, "00:04:00", "00:58:30", "",                          "-R-", "-RS", true },
        { "running just beyond",        241, 3600, 1, "00:04:01", "00:58:30", "",                          "-R-", "WRS", true },
        { "auto-rewinding",            3000, 3600, 2, "00:50:00", "00:58:30", "Auto-rewind in progress, please wait...", "W--", "---", false },
        { "winding near the end",      3200, 3600, 3, "00:53:20", "00:58:30", "",                          "W--", "--S", false },
        { "stopped 10 s before",       3500, 3600, 0, "00:58:20", "00:58:30", "Tape remaining: 10 seconds", "--S", "WRS", false },
        { "stopped at four minutes",    240, 3600, 0, "00:04:00", "00:58:30", "",                          "--S", "-RS", false },
        { "unknown state",             3600, 3600, 7, "01:00:00", "00:58:30", "",                          "--S", "-RS", false },
        { "back to stopped",           3600, 3600, 0, "01:00:00", "00:58:30", "Tape remaining: 0 seconds", "--S", "WRS", false },
        { "short tape",                  10,   60, 0, "00:00:10", "00:00:00", "Tape remaining: 0 seconds", "--S", "-RS", false },
        { "nonsense from the server",   notANumber,  infinite, notANumber, "00:00:00", "596523:12:37", "",                    "--S", "-RS", false },
        { "more nonsense",            -5e300, -1e300, 1e300, "00:00:00", "00:00:00", "",                   "--S", "-RS", false },
    };

    TapeFixture f;

    // Before any report: empty counters and status, enabled and unlit buttons, reels at rest.
    EXPECT_EQ (f.panel->positionCounter.getText(), "");
    EXPECT_EQ (f.panel->autoRewindCounter.getText(), "");
    EXPECT_EQ (f.panel->statusLine.getText(), "");
    EXPECT_EQ (f.lamps(), "---");
    EXPECT_EQ (f.enabled(), "WRS");
    EXPECT_EQ (f.panel->reel (0).getCurrentFrame(), 0);
    EXPECT_EQ (f.panel->reel (1).getCurrentFrame(), 0);

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);

        if (juce::String (s.what) == "unknown state")
            f.panel->transportButton (TELE_M15::recPlay).setToggleState (true, juce::dontSendNotification);

        f.report (s.position, s.length, s.state);
        EXPECT_EQ (f.panel->positionCounter.getText(), s.positionText);
        EXPECT_EQ (f.panel->autoRewindCounter.getText(), s.rewindText);
        EXPECT_EQ (f.panel->statusLine.getText(), s.status);
        EXPECT_EQ (f.enabled(), s.enabled);
        EXPECT_EQ (f.panel->isTimerRunning (TELE_M15::reelTimer), s.reelsTurn);

        // An unknown state leaves the lamps as they were (here as a stray lamp left them).
        if (juce::String (s.what) == "unknown state")
        {
            EXPECT_EQ (f.lamps(), "-RS");
        }
        else
        {
            EXPECT_EQ (f.lamps(), s.lamps);
        }

        if (s.reelsTurn)
        {
            EXPECT_EQ (f.panel->getTimerInterval (TELE_M15::reelTimer), TELE_M15::reelInterval);
        }
    }

    EXPECT_TRUE (f.setControls().empty());
}

TEST (TeleM15, noMeterValuesReadAsZero)
{
    TapeFixture f (0);
    f.panel->refreshMeters();
    EXPECT_EQ (f.panel->positionCounter.getText(), "00:00:00");
    EXPECT_EQ (f.panel->autoRewindCounter.getText(), "00:00:00");
    EXPECT_EQ (f.lamps(), "--S");
}

TEST (TeleM15, aClickSendsItsControlOnceAndHostChangesAndPresetsSendNothing)
{
    TapeFixture f;
    f.report (1000, 3600, 0);

    // A click lights its own lamp at once and sends index, 1.0 once; the next report with the
    // same state leaves the lamps alone.
    f.panel->transportButton (TELE_M15::recPlay).triggerClick();
    settle();
    EXPECT_EQ (f.lamps(), "-R-");
    auto sent = f.setControls();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].msg->set_control().equip_id(), unitNumber);
    EXPECT_EQ (sent[0].msg->set_control().index(), TELE_M15::recPlay);
    EXPECT_EQ (sent[0].msg->set_control().value(), 1.0f);
    f.report (1001, 3600, 0);
    EXPECT_EQ (f.lamps(), "-R-");
    f.fixture.sink->clear();

    f.panel->transportButton (TELE_M15::wind).triggerClick();
    settle();
    f.panel->transportButton (TELE_M15::stop).triggerClick();
    settle();
    EXPECT_EQ (f.lamps(), "--S");
    sent = f.setControls();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].msg->set_control().index(), TELE_M15::wind);
    EXPECT_EQ (sent[1].msg->set_control().index(), TELE_M15::stop);
    f.fixture.sink->clear();

    // Not granted: the lamp is set, nothing leaves.
    f.fixture.setState (1);
    f.panel->transportButton (TELE_M15::recPlay).triggerClick();
    settle();
    EXPECT_EQ (f.lamps(), "-R-");
    f.fixture.setState (2);
    EXPECT_TRUE (f.setControls().empty());

    // The host moves the transport parameters: nothing is marked, nothing sent. Input Gain
    // goes out with the next batch.
    for (int i = TELE_M15::wind; i <= TELE_M15::stop; ++i)
        f.params[(size_t) i]->setValueNotifyingHost (f.params[(size_t) i]->getValue() > 0.5f ? 0.0f : 1.0f);

    EXPECT_FALSE (f.panel->isTimerRunning (0));
    f.params[TELE_M15::inputGain]->setValueNotifyingHost (0.8f);
    EXPECT_TRUE (f.panel->isTimerRunning (0));
    f.panel->sendPendingControls();
    sent = f.setControls();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].msg->set_control().index(), TELE_M15::inputGain);
    f.fixture.sink->clear();

    // A preset or a resend request changes nothing and sends nothing.
    std::vector<float> before;

    for (auto* p : f.params)
        before.push_back (p->getValue());

    juce::XmlElement preset ("PRESET");

    for (int i = 0; i < 4; ++i)
    {
        auto* e = preset.createNewChildElement ("PARAM");
        e->setAttribute ("id", i);
        e->setAttribute ("value", 1.0 - before[(size_t) i]);
    }

    f.panel->loadState (&preset);
    f.panel->loadState (nullptr);
    EXPECT_TRUE (f.fixture.sink->withId (Msg::CONTROLS).empty());
    EXPECT_TRUE (f.setControls().empty());

    for (size_t i = 0; i < f.params.size(); ++i)
        EXPECT_EQ (f.params[i]->getValue(), before[i]) << i;

    // After the preset the transport parameters still send nothing, Input Gain still does.
    f.params[TELE_M15::wind]->setValueNotifyingHost (1.0f - f.params[TELE_M15::wind]->getValue());
    EXPECT_FALSE (f.panel->isTimerRunning (0));
    f.params[TELE_M15::inputGain]->setValueNotifyingHost (0.2f);
    f.panel->timerCallback (TELE_M15::reelTimer);  // another id leaves the batch alone
    EXPECT_TRUE (f.panel->isTimerRunning (0));
}

TEST (TeleM15, reelsTurnOnTimerTwoAndWrapAfter59Ticks)
{
    TapeFixture f;
    f.report (100, 3600, 1);
    ASSERT_TRUE (f.panel->isTimerRunning (TELE_M15::reelTimer));
    auto& left = f.panel->reel (0);
    auto& right = f.panel->reel (1);

    f.panel->timerCallback (TELE_M15::reelTimer);
    EXPECT_EQ (left.getCurrentFrame(), 1);    // 1/60 x 89
    EXPECT_EQ (right.getCurrentFrame(), 46);  // half a turn ahead

    for (int tick = 2; tick <= 58; ++tick)
        f.panel->timerCallback (TELE_M15::reelTimer);

    EXPECT_EQ (left.getCurrentFrame(), 86);  // 58/60 x 89: frames 87 to 89 never show
    f.panel->timerCallback (TELE_M15::reelTimer);
    EXPECT_EQ (left.getCurrentFrame(), 0);   // the 59th tick starts the turn again

    // Stopping stops the reels where they are; running again continues from there.
    f.panel->timerCallback (TELE_M15::reelTimer);
    f.report (100, 3600, 0);
    EXPECT_FALSE (f.panel->isTimerRunning (TELE_M15::reelTimer));
    EXPECT_EQ (left.getCurrentFrame(), 1);
    f.report (100, 3600, 1);
    f.panel->timerCallback (TELE_M15::reelTimer);
    EXPECT_EQ (left.getCurrentFrame(), 3);

    // The batch timer's id still reaches the base: a pending Input Gain goes out on it.
    f.params[TELE_M15::inputGain]->setValueNotifyingHost (0.3f);

    for (int wait = 0; wait < 40 && f.setControls().empty(); ++wait)
        pumpMessages (50);

    ASSERT_EQ (f.setControls().size(), 1u);
    EXPECT_EQ (f.setControls()[0].msg->set_control().index(), TELE_M15::inputGain);
}
