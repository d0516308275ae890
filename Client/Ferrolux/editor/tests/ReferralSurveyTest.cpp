// The first-start survey through real overlay dialogs over an editor-sized component: what each
// way through its pages stores, whether the tour follows, and the page sizes.

#include "editor/ReferralSurvey.h"
#include "editor/tests/EditorTestSupport.h"
#include "panels/framework/OverlayDialog.h"
#include "testing/SessionFixture.h"

#include <gtest/gtest.h>

namespace
{
    // One survey run: a session, a bare component in place of the editor, and a count of how often
    // the tour callback ran. Steps are given as text so that a case can list a whole path through
    // the pages.
    struct Survey
    {
        Survey()
        {
            editor = std::make_unique<juce::Component>();
            editor->setSize (1330, 900);
        }

        ~Survey()
        {
            // The dialogs are dismissed and their messages delivered while the editor still
            // exists. The second pump, after the reset, handles what its removal posted, so
            // nothing reaches the next test.
            for (auto* d : OverlayDialog::openDialogs)
                d->dismiss();

            pumpMessages (10);
            editor.reset();
            pumpMessages (10);
        }

        UserSettings& settings() { return fixture.session().getUserSettings(); }

        void start()
        {
            ReferralSurvey::showReferralSurvey (*editor, fixture.session(), [this] { ++tourShown; });
            // The first page is posted, not opened inside the call, so page() finds it only after
            // the messages have run.
            pumpMessages (10);
        }

        OverlayDialog* page() const
        {
            for (auto* d : OverlayDialog::openDialogs)
                if (! d->isClosed())
                    return d;

            return nullptr;
        }

        /** Runs one step: "choose n", "next", "skip", "close", "drop editor" or "drop editor late"
            (the editor goes between the click and the dialog's answer). */
        void run (const juce::String& step)
        {
            // May be null, which is fine for "drop editor". The other steps assert it first, but a
            // failed ASSERT leaves only this function and the test carries on with its next step.
            auto* d = page();

            if (step.startsWith ("choose"))
            {
                ASSERT_NE (d, nullptr);
                d->getChoice (step.fromLastOccurrenceOf (" ", false, false).getIntValue())->triggerClick();
                pumpMessages (5);
            }
            else if (step == "next" || step == "skip")
            {
                ASSERT_NE (d, nullptr);
                // Button 0 is "Next" on the first page and "Submit" on the follow-up, so the step
                // "next" answers either page.
                d->getButton (step == "next" ? 0 : 1)->triggerClick();
                pumpMessages (10);
            }
            else if (step == "close")
            {
                ASSERT_NE (d, nullptr);
                d->dismiss();
                pumpMessages (10);
            }
            else if (step == "drop editor")
            {
                editor.reset();
                pumpMessages (10);
            }
            else if (step == "next, drop editor")
            {
                ASSERT_NE (d, nullptr);
                // triggerClick() would itself only post the click. Calling buttonClicked()
                // directly gets the answer posted before the editor goes on the next line.
                d->buttonClicked (d->getButton (0));   // the answer is posted, not delivered yet
                editor.reset();
                pumpMessages (10);
            }
        }

        SessionFixture fixture;
        std::unique_ptr<juce::Component> editor;
        int tourShown = 0;
    };
}

//==============================================================================
TEST (ReferralSurvey, storesTheAnswerOfEachWayThroughItsPages)
{
    struct Case
    {
        std::vector<const char*> steps;
        const char* stored;       // "referralSource" afterwards
        bool stillDue;            // "showReferralSurvey" still "yes"
        int tourShown;
    };

    // An answer counts once its page has delivered it. "choose 5", "next" stores "course" even if
    // the follow-up is then closed, but an answer still on its way when the editor goes is dropped
    // and the survey stays due. The tour follows only when the pages are finished by an answer or
    // by "skip".
    const Case cases[] =
    {
        { { "skip" },                                "skipped",         false, 1 },
        { { "choose 0", "next" },                    "search",          false, 1 },
        { { "choose 9", "next" },                    "other",           false, 1 },
        { { "choose 1", "next", "choose 2", "next" }, "youtube_creator", false, 1 },
        { { "choose 4", "next", "skip" },            "magazine",        false, 1 },
        { { "choose 5", "next", "close" },           "course",          false, 0 },   // closing the follow-up keeps the answer
        { { "choose 5", "next", "drop editor" },     "course",          false, 0 },   // so does losing the editor under it
        { { "close" },                               "",                true,  0 },   // asks again with the next editor
        { { "choose 3", "drop editor" },             "",                true,  0 },
        { { "choose 3", "next, drop editor" },       "",                true,  0 },
        { { "choose 1", "next", "choose 0", "next, drop editor" }, "",  true,  0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::StringArray (c.steps.data(), (int) c.steps.size()).joinIntoString (", "));
        Survey s;
        // Starts as "yes" so that both outcomes show: storing an answer must set it back to "no",
        // and an abandoned survey must leave it alone.
        s.settings().setValue ("referralSourceSent", "yes");
        s.start();

        for (auto* step : c.steps)
            s.run (step);

        EXPECT_EQ (s.settings().getValue ("referralSource"), c.stored);
        EXPECT_EQ (s.settings().getValue ("showReferralSurvey"), c.stillDue ? "yes" : "no");
        EXPECT_EQ (s.settings().getValue ("referralSourceSent"), c.stillDue ? "yes" : "no");
        EXPECT_EQ (s.tourShown, c.tourShown);
        EXPECT_EQ (s.page(), nullptr);
    }
}

TEST (ReferralSurvey, pagesOfferTheAnswersWithNextOnlyOnceOneIsChosen)
{
    Survey s;
    s.start();
    auto* first = s.page();
    ASSERT_NE (first, nullptr);

    EXPECT_EQ (first->getBoxBounds().getWidth(), 580);
    EXPECT_EQ (first->getBoxBounds().getHeight(), 304);   // ten answers in five rows
    // The four heights fit 28 pixels a row, with 3 and 5 answers in one column and 6 and 10 in
    // two: five rows give 304 and three rows give 248.
    EXPECT_EQ (ReferralSurvey::pageHeight (10), 304);
    EXPECT_EQ (ReferralSurvey::pageHeight (3), 248);
    EXPECT_EQ (ReferralSurvey::pageHeight (5), 304);
    EXPECT_EQ (ReferralSurvey::pageHeight (6), 248);
    EXPECT_EQ (first->getChoice (8)->getButtonText(), "Gear maker (e.g. Veltra, Orsk)");
    EXPECT_EQ (first->getButton (0)->getButtonText(), "Next");
    EXPECT_EQ (first->getButton (1)->getButtonText(), "Skip");
    EXPECT_FALSE (first->getButton (0)->isEnabled());
    renderToArtefact (*s.editor, "referral-survey-first-page.png");

    s.run ("choose 1");
    // The same dialog is still open after choosing, so first remains usable here; after "next" the
    // page has to be fetched again.
    EXPECT_TRUE (first->getButton (0)->isEnabled());
    s.run ("next");

    auto* detail = s.page();
    ASSERT_NE (detail, nullptr);
    EXPECT_EQ (detail->getBoxBounds().getHeight(), 248);
    EXPECT_EQ (detail->getChoice (0)->getButtonText(), "An Halvorin ad");
    EXPECT_EQ (detail->getButton (0)->getButtonText(), "Submit");
    EXPECT_FALSE (detail->getButton (0)->isEnabled());
    renderToArtefact (*s.editor, "referral-survey-follow-up.png");
}

TEST (ReferralSurvey, onceDoneTheTourFollowsAtOnceWithoutADialog)
{
    Survey s;
    s.settings().setValue ("showReferralSurvey", "no");
    ReferralSurvey::showReferralSurvey (*s.editor, s.fixture.session(), [&s] { ++s.tourShown; });
    // Checked before any messages are pumped, as a posted callback would still leave the count at
    // 0 here.
    EXPECT_EQ (s.tourShown, 1);   // not posted: at once
    pumpMessages (10);
    EXPECT_EQ (s.page(), nullptr);

    // Due, but the editor is gone before the posted first page runs.
    s.settings().setValue ("showReferralSurvey", "yes");
    ReferralSurvey::showReferralSurvey (*s.editor, s.fixture.session(), [&s] { ++s.tourShown; });
    // The reset comes between the call and the pump, so the posted page finds its editor gone. It
    // must then open nothing and leave the tour count at the 1 from the first half.
    s.editor.reset();
    pumpMessages (10);
    EXPECT_EQ (s.page(), nullptr);
    EXPECT_EQ (s.tourShown, 1);
}
