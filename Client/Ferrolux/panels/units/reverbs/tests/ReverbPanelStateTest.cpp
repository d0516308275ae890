/*
 * Checks that choices made on the BRIC_M7 and TC_M5000 panels survive a trip through the
 * processor's saved state, and that both panels draw headless. The state tests fill one session,
 * save it to a memory block and destroy it before a second session loads the block. Panels are
 * built only after loading, so their texts, knobs and MIDI can come from nothing but the restored
 * state.
 */
#include "panels/framework/MyLookAndFeel.h"
#include "panels/framework/tests/TestFixtures.h"
#include "panels/units/reverbs/BRIC_M7.h"
#include "panels/units/reverbs/BricM7Programs.h"
#include "panels/units/reverbs/TC_M5000.h"
#include "panels/units/reverbs/tests/ReverbPanelTestSupport.h"

using namespace reverbtest;

namespace
{
    constexpr int bricNumber = 7, tcNumber = 9;
    const int stoneWall = m5000ProgramId (1, 1);

    std::unique_ptr<BRIC_M7> makeBric (SessionFixture& f)
    {
        return std::make_unique<BRIC_M7> (f.session(), SessionFixture::makeUnit ("BRIC_M7_1", "BRIC_M7", bricNumber),
                                          f.session().getEquipParams ("BRIC_M7_1"));
    }

    std::unique_ptr<TC_M5000> makeTc (SessionFixture& f)
    {
        return std::make_unique<TC_M5000> (f.session(), SessionFixture::makeUnit ("TC_M5000_1", "TC_M5000", tcNumber, 2),
                                           f.session().getEquipParams ("TC_M5000_1"));
    }
}

TEST (ReverbPanelState, programChoicesSurviveSavingAndRestoringTheProject)
{
    juce::MemoryBlock state;

    {
        SessionFixture before;
        before.setState (2);
        // The result is one above the table index, so 38 picks bricFactoryPrograms[37], which the
        // restored panel is compared with below.
        makeBric (before)->handleFactoryPresetResult (38);
        makeTc (before)->handleProgramMenuResult (stoneWall);
        before.processor->getStateInformation (state);
    }

    // Installed before the panel exists and destroyed after it, so the panel never reads a clock
    // that is gone.
    ScopedBricClock clock;
    SessionFixture after;
    after.processor->setStateInformation (state.getData(), (int) state.getSize());
    after.setState (2);

    const auto& hall = bricFactoryPrograms[37];
    auto bric = makeBric (after);
    EXPECT_EQ (bric->getButton (BRIC_M7::ButtonId::factoryProgram).getButtonText(), hall.displayName);
    EXPECT_EQ (bric->getKnob (6).getValue(), readBricField (hall.dump, bricProgramParameters[4].field));  // Size

    auto tc = makeTc (after);
    EXPECT_EQ (tc->getProgramButton().getButtonText(), "Alg: Reverb 2:  Prog: Stone Wall     ");
    EXPECT_EQ (tc->getKnob (3).getValue(), 10.0);   // Decay
    EXPECT_TRUE (tc->getKnob (21).isVisible());

    // Uses the table's values unlimited, which matches the panel's output only for a program whose
    // values all fit the parameter ranges.
    std::array<int, m5000KnobCount> values {};
    const auto& program = *findM5000Program (stoneWall);
    std::copy (program.values.begin(), program.values.end(), values.begin());
    std::vector<Bytes> resend;

    for (const auto& m : makeM5000ResendMessages (1, values))
        resend.push_back (bytesOf (m));

    // The TC unit sends its 23 knob values on construction, without a program message. takeMidi
    // also checks the unit number of each recorded message, so this fails if the BRIC panel built
    // earlier has already sent something.
    EXPECT_EQ (takeMidi (after, tcNumber), resend);

    // The BRIC unit needs two ticks: the first sends a parameter block alone, the second the full
    // program dump.
    tickBric (*bric, clock);
    const auto first = takeMidi (after, bricNumber);
    ASSERT_EQ (first.size(), 1u);
    EXPECT_EQ (first[0].size(), bricParamBlockSize);

    tickBric (*bric, clock);
    const auto second = takeMidi (after, bricNumber);
    ASSERT_EQ (second.size(), 1u);
    EXPECT_EQ (second[0], bytesOf (hall.dump));
    EXPECT_EQ (storedBricChecksum (second[0]), computeBricChecksum (second[0]));
}

// Both controls have steps past the end of their parameter: Modulation stops at 10 but the knob
// reaches 11, and Reverb Time stops at 135 while menu result 137 means step 136. A restore from
// the parameter values alone would lose the extra step.
TEST (ReverbPanelState, stepsAboveTheParametersRangeSurviveSavingAndRestoringTheProject)
{
    juce::MemoryBlock state;

    {
        SessionFixture before;
        auto bric = makeBric (before);
        bric->getKnob (2).setValue (11.0, juce::sendNotificationSync);   // Modulation "High"
        bric->handleReverbTimeResult (137);                               // 30.00 s
        before.processor->getStateInformation (state);
    }

    ScopedBricClock clock;
    SessionFixture after;
    after.processor->setStateInformation (state.getData(), (int) state.getSize());
    after.setState (2);

    // The host still sees the parameters' own ranges.
    EXPECT_EQ (valueOf (after, "BRIC_M7_1: Modulation"), 10);
    EXPECT_EQ (valueOf (after, "BRIC_M7_1: Reverb Time"), 135);

    auto bric = makeBric (after);
    EXPECT_EQ (bric->getKnob (2).getLabel().getText(), "High");
    EXPECT_EQ (bric->getButton (BRIC_M7::ButtonId::reverbTime).getButtonText(), "30.00 Sec ");

    tickBric (*bric, clock);
    tickBric (*bric, clock);
    std::vector<Bytes> sent;

    // The first tick's parameter block is skipped by its size, which leaves the one dump.
    for (const auto& m : takeMidi (after, bricNumber))
        if (m.size() == bricProgramDumpSize)
            sent.push_back (m);

    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (readBricField (sent[0], bricProgramParameters[0].field), 11);    // Modulation
    EXPECT_EQ (readBricField (sent[0], bricProgramParameters[16].field), 136);  // Reverb Time
}

TEST (ReverbPanelRendering, bothPanelsRenderHeadlessAtTheirBackgroundsSize)
{
    SessionFixture f;
    // Declared before the panels so that it outlives them even when a failed ASSERT leaves the
    // test before the pointer is cleared.
    MyLookAndFeel lookAndFeel;

    auto bric = makeBric (f);
    auto tc = makeTc (f);
    // A program of the second algorithm makes knobs 19 to 22 visible, so the layout checks below
    // cover them too.
    tc->handleProgramMenuResult (stoneWall);
    tc->getKnob (3).setValue (42.0, juce::sendNotificationSync);

    const std::pair<EquipComp*, const char*> panels[] = { { bric.get(), "bric_m7_panel.png" }, { tc.get(), "tc_m5000_panel.png" } };

    for (const auto& [panel, fileName] : panels)
    {
        SCOPED_TRACE (fileName);
        ASSERT_GT (panel->getImageWidth(), 0);
        panel->setLookAndFeel (&lookAndFeel);
        panel->setSize (panel->getImageWidth(), panel->getImageHeight());

        // Every control lies inside the picture and no two knobs overlap.
        std::vector<juce::Rectangle<int>> knobs;

        for (auto* child : panel->getChildren())
        {
            // Hidden controls are left out, as they may share space with visible ones.
            if (! child->isVisible())
                continue;

            EXPECT_TRUE (panel->getLocalBounds().contains (child->getBounds())) << child->getBounds().toString();
            EXPECT_FALSE (child->getBounds().isEmpty());

            if (dynamic_cast<juce::Slider*> (child) != nullptr)
                knobs.push_back (child->getBounds());
        }

        for (size_t i = 0; i < knobs.size(); ++i)
            for (size_t j = i + 1; j < knobs.size(); ++j)
                EXPECT_FALSE (knobs[i].intersects (knobs[j])) << knobs[i].toString() << " / " << knobs[j].toString();

        const auto image = renderComponent (*panel);
        const auto file = artefactFolder().getChildFile (fileName);
        // FileOutputStream appends to an existing file, so an old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
        panel->setLookAndFeel (nullptr);
    }
}
