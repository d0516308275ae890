// The first-run tour over a stand-in editor with the five tabs: its fourteen steps, the buttons
// and links of each, the session's broadcasts, and what hiding it stores.

#include "editor/WizardComp.h"
#include "editor/tests/EditorTestSupport.h"
#include "panels/framework/WebLauncher.h"
#include "testing/SessionFixture.h"

#include <gtest/gtest.h>

namespace
{
    /** An editor-sized parent holding the tabs and the tour, as the main editor builds them. */
    struct Tour
    {
        // The tour is built while the tabs are still empty, so its constructor must not count on
        // any tab being there. It is added hidden and after the tabs; the tests make it visible
        // themselves, since showing it is what starts the tour.
        Tour()
        {
            editor.setSize (1330, 900);
            editor.addAndMakeVisible (tabs);
            tabs.setBounds (editor.getLocalBounds());
            wizard = std::make_unique<WizardComp> (fixture.session(), tabs);

            for (auto name : { "CONNECTION", "SOURCE", "EQUIPMENT", "BOUNCE", "SCHEDULE" })
                tabs.addTab (name, juce::Colours::black, new juce::Component(), true);

            editor.addChildComponent (*wizard);
            wizard->setAlwaysOnTop (true);
            wizard->setSize (350, 180);
            settings().setValue ("showWizard", "yes");
        }

        UserSettings& settings() { return fixture.session().getUserSettings(); }
        // Calls the handler directly, which gets through even when the button is disabled; a test
        // that needs the disabled state to count uses click() instead.
        void press (juce::Button& b) { wizard->buttonClicked (&b); }

        // Destruction runs backwards through these members: the tour goes first, while the tabs
        // and the session it was given still exist.
        SessionFixture fixture;
        juce::Component editor;
        juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
        std::unique_ptr<WizardComp> wizard;
    };
}

//==============================================================================
TEST (WizardComp, walksItsFourteenStepsOverTheirTabsWithTheirLinks)
{
    // The tab is an index in the order the fixture adds them, from 0 for CONNECTION to 4 for
    // SCHEDULE. A null link means that the link button must be hidden. The tour visits EQUIPMENT,
    // 2, before SOURCE, 1, so the indexes do not simply rise.
    struct Row { int x, y, tab, arrow; const char* link; const char* url; };
    const Row table[] =
    {
        { 200, 140, 0, 0, "Online Support", WebPages::support },
        { 255, 295, 0, 1, nullptr, nullptr },
        { 255, 340, 0, 1, nullptr, nullptr },
        { 255, 422, 0, 1, "Video Tutorial", WebPages::tourVideo1 },
        { 255, 570, 0, 1, "Video Tutorial", WebPages::tourVideo2 },
        { 370, 185, 2, 3, nullptr, nullptr },
        { 665, 206, 2, 1, nullptr, nullptr },
        { 875, 206, 2, 1, nullptr, nullptr },
        { 665, 250, 2, 2, nullptr, nullptr },
        { 310, 195, 2, 2, nullptr, nullptr },
        { 665, 640, 2, 2, nullptr, nullptr },
        { 390, 600, 1, 0, "Video Tutorial", WebPages::tourVideo3 },
        { 860, 340, 3, 0, "Video Tutorial", WebPages::tourVideo4 },
        { 900, 300, 4, 0, nullptr, nullptr },
    };

    Tour t;
    t.wizard->setVisible (true);
    juce::StringArray urls;

    for (int i = 0; i < 14; ++i)
    {
        SCOPED_TRACE (i + 1);
        const auto& r = table[i];
        auto& w = *t.wizard;

        EXPECT_EQ (w.getCurrentStep(), i);
        EXPECT_EQ (w.getStepText(), "Step " + juce::String (i + 1) + " of 14");
        EXPECT_EQ (w.getText(), WizardComp::getSteps().at (i).text);
        EXPECT_EQ (w.getPosition(), juce::Point<int> (r.x, r.y));
        // The height is left open here; just the width is fixed for all steps.
        EXPECT_EQ (w.getBounds().getWidth(), 350);
        EXPECT_EQ (t.tabs.getCurrentTabIndex(), r.tab);
        EXPECT_EQ (WizardComp::getSteps().at (i).arrow, r.arrow);
        EXPECT_EQ (w.getPrevButton().isEnabled(), i > 0);
        EXPECT_EQ (w.getNextButton().isEnabled(), i != 4);   // step 5 waits for the connection
        EXPECT_EQ (w.getNextButton().getButtonText(), i == 13 ? "Done" : ">>");
        EXPECT_EQ (w.getLinkButton().isVisible(), r.link != nullptr);

        if (r.link != nullptr)
        {
            EXPECT_EQ (w.getLinkButton().getButtonText(), r.link);
            EXPECT_EQ (w.getLinkButton().getURL().toString (false), r.url);
            EXPECT_TRUE (juce::String (r.url).startsWith ("https://"));
            // Repeats are dropped, so the list ends up holding the distinct addresses.
            urls.addIfNotAlreadyThere (r.url);
        }

        // The message is handed over by a direct call, so the step has changed by the time the
        // next pass reads it. Nothing is pressed on the last step, which leaves its Done button
        // for the checks after the loop.
        if (i == 4)
            w.actionListenerCallback ("server connected");   // moves on by itself
        else if (i < 13)
            t.press (w.getNextButton());
    }

    // The support page and four tutorial videos; two steps sharing an address by mistake would
    // lower the count.
    EXPECT_EQ (urls.size(), 5);
    EXPECT_TRUE (juce::String (WebPages::support).endsWith ("/support/"));

    // The texts stand as written, slips and trailing blank included.
    const auto& steps = WizardComp::getSteps();
    EXPECT_TRUE (steps.at (0).text.startsWith ("Welcome to Halvorin - your connection to real analog gear in the cloud.  This tour"));
    EXPECT_TRUE (steps.at (3).text.startsWith ("Pick a larger buffer size for if your connection"));
    EXPECT_TRUE (steps.at (9).text.endsWith ("any delta between the contols while still linking them."));
    EXPECT_TRUE (steps.at (13).text.endsWith ("drag in the schedule to create the reservation. "));

    // Done hides the tour on the SCHEDULE tab and stores that it was seen.
    t.press (t.wizard->getNextButton());
    EXPECT_FALSE (t.wizard->isVisible());
    EXPECT_EQ (t.tabs.getCurrentTabIndex(), 4);
    EXPECT_EQ (t.settings().getValue ("showWizard"), "no");

    // Shown again it starts over.
    t.wizard->setVisible (true);
    EXPECT_EQ (t.wizard->getCurrentStep(), 0);
    EXPECT_EQ (t.wizard->getNextButton().getButtonText(), ">>");
    EXPECT_EQ (t.tabs.getCurrentTabIndex(), 0);
    t.press (t.wizard->getPrevButton());   // step 1 has nowhere to go back to
    EXPECT_EQ (t.wizard->getCurrentStep(), 0);
}

TEST (WizardComp, answersTheSessionsBroadcastsWhileShownAndBeforeItWasEverShown)
{
    Tour t;

    // Never shown: it still re-applies step 1 on the broadcasts, selecting CONNECTION.
    t.tabs.setCurrentTabIndex (3);
    t.fixture.session().sendActionMessage ("server connected");
    pumpMessages (20);
    EXPECT_EQ (t.tabs.getCurrentTabIndex(), 0);

    t.wizard->setVisible (true);

    // Four presses lead from step 1 to step 5, index 4, which has its next button disabled.
    for (int i = 0; i < 4; ++i)
        t.press (t.wizard->getNextButton());

    ASSERT_EQ (t.wizard->getCurrentStep(), 4);
    EXPECT_FALSE (t.wizard->getNextButton().isEnabled());
    click (t.wizard->getNextButton());                   // a user's click on the disabled button
    // Neither a lost connection nor an unknown message may move the tour on or enable the button.
    t.fixture.session().sendActionMessage ("server disconnected");
    t.fixture.session().sendActionMessage ("something else");
    pumpMessages (20);
    EXPECT_EQ (t.wizard->getCurrentStep(), 4);
    EXPECT_FALSE (t.wizard->getNextButton().isEnabled());

    // Hidden by its cross: stores the choice and stops listening.
    t.press (t.wizard->getCloseButton());
    EXPECT_FALSE (t.wizard->isVisible());
    EXPECT_EQ (t.settings().getValue ("showWizard"), "no");
    // The tour would select tab 0 if it still listened, so staying on 3 shows that it does not.
    t.tabs.setCurrentTabIndex (3);
    t.fixture.session().sendActionMessage ("server connected");
    pumpMessages (20);
    EXPECT_EQ (t.tabs.getCurrentTabIndex(), 3);
}

TEST (WizardComp, closingTheEditorWhileShownKeepsTheTourDue)
{
    Tour t;
    t.wizard->setVisible (true);
    // Destroyed without being hidden first. Hiding is what stores "no", so the destructor must not
    // pass for a hide.
    t.wizard.reset();
    EXPECT_EQ (t.settings().getValue ("showWizard"), "yes");
}

TEST (WizardComp, linksOpenThroughTheLauncherOnly)
{
    Tour t;
    juce::StringArray opened;
    // Stands in for the real launcher while in scope: the address is recorded and no browser
    // opens.
    WebLauncher::ScopedLauncher launcher ([&] (const juce::URL& url) { opened.add (url.toString (false)); });

    t.wizard->setVisible (true);
    // triggerClick() posts the click instead of running it at once, so messages must be pumped
    // before the result is read.
    t.wizard->getLinkButton().triggerClick();
    pumpMessages (20);
    EXPECT_EQ (opened, juce::StringArray (WebPages::support));
}

TEST (WizardComp, rendersAStepWithItsArrow)
{
    EditorLook look;
    Tour t;
    t.wizard->setVisible (true);

    for (int i = 0; i < 3; ++i)
        t.press (t.wizard->getNextButton());

    ASSERT_EQ (t.wizard->getCurrentStep(), 3);
    renderToArtefact (*t.wizard, "tour-step-4-box.png");   // with its video link

    for (int i = 0; i < 3; ++i)
        t.press (t.wizard->getNextButton());

    ASSERT_EQ (t.wizard->getCurrentStep(), 6);   // step 7: arrow at the top edge
    renderToArtefact (t.editor, "tour-step-7.png");

    const auto box = renderToArtefact (*t.wizard, "tour-step-7-box.png");
    // 175 is the middle of the 350 wide box, close to its top edge; the second point lies well
    // inside the box, away from the arrow.
    EXPECT_EQ (box.getPixelAt (175, 10).getARGB(), 0xff000000u);      // the arrow head
    EXPECT_EQ (box.getPixelAt (30, 150).getARGB(), 0xffffffe0u);      // the call-out
}
