/*
 * Drives modal overlay dialogs through keys, button clicks, dismissal and the destruction of their
 * window, and checks which answer comes back. A dialog is opened for an owner component, covers
 * the owner's top-level window and reports through a callback with a button index and a choice
 * index, where -1 means none. A clicked button answers through the message loop, while dismissing
 * an unanswered dialog answers at once, so the tests pump messages after the first and can check
 * straight after the second. Open dialogs are listed in the static openDialogs, which the fixture
 * expects to be empty after each test.
 */
#include "panels/framework/OverlayDialog.h"
#include "panels/framework/tests/TestFixtures.h"

#include <gtest/gtest.h>

namespace
{
    /** A window-like top-level component with an owner inside it that records keys. */
    struct Window : public juce::Component
    {
        struct Owner : public juce::Component
        {
            bool keyPressed (const juce::KeyPress& key) override
            {
                keys.add (key.getKeyCode());
                return true;
            }

            juce::Array<int> keys;
        } owner;

        Window()
        {
            setSize (800, 600);
            addAndMakeVisible (owner);
            owner.setBounds (10, 10, 100, 100);
        }
    };

    // No dialog here reports -99, so a callback that has not run can be told from one that
    // delivered -1. The callback captures a pointer to this object, which must stay in place until
    // the dialog has answered.
    struct Answer
    {
        int calls = 0;
        int button = -99;
        int choice = -99;

        OverlayDialog::Callback callback()
        {
            return [this] (int b, int c)
            {
                ++calls;
                button = b;
                choice = c;
            };
        }
    };

    // Calls keyPressed directly, so the result does not depend on keyboard focus, then runs the
    // message loop to let the answer arrive. After a press that closes the dialog, d may be gone
    // and must not be used.
    void press (OverlayDialog* d, int keyCode)
    {
        d->keyPressed (juce::KeyPress (keyCode));
        pumpMessages (30);
    }

    /** Closes whatever dialogs a test left open, so none outlives its window. */
    struct Dialogs : public ::testing::Test
    {
        void TearDown() override
        {
            for (auto* d : OverlayDialog::openDialogs)
                d->dismiss();

            // TearDown runs before the fixture's members are destroyed, so window is still alive
            // while the dialogs finish closing.
            pumpMessages (20);
            EXPECT_TRUE (OverlayDialog::openDialogs.isEmpty());
        }

        Window window;
    };
}

TEST_F (Dialogs, messageClosesWithReturnOrEscapeThroughItsOneButton)
{
    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        Answer answer;
        auto* d = OverlayDialog::show (&window.owner, "Notice", "text", { "OK" }, {}, answer.callback(), 400, 160);
        ASSERT_NE (d, nullptr);
        EXPECT_EQ (d->getParentComponent(), &window);
        EXPECT_EQ (d->getBounds(), window.getLocalBounds());
        EXPECT_TRUE (d->isCurrentlyModal());
        press (d, key);
        EXPECT_EQ (answer.calls, 1);
        EXPECT_EQ (answer.button, 0);
        EXPECT_EQ (answer.choice, -1);
    }

    EXPECT_TRUE (OverlayDialog::openDialogs.isEmpty());
    EXPECT_TRUE (window.owner.keys.isEmpty());
}

TEST_F (Dialogs, confirmAnswersTrueOnlyForItsFirstButton)
{
    Answer raw;
    auto* d = OverlayDialog::show (&window.owner, "Alert", "Sure?", { "Yes", "Cancel" }, {}, raw.callback(), 400, 160);
    // Escape takes the second of the two buttons, while Return takes the first.
    press (d, juce::KeyPress::escapeKey);
    EXPECT_EQ (raw.button, 1);

    std::vector<bool> answers;
    OverlayDialog::showConfirm (&window.owner, "Alert", "Sure?", "Yes", "Cancel", [&] (bool yes) { answers.push_back (yes); }, 400, 160);
    press (OverlayDialog::openDialogs.getLast(), juce::KeyPress::returnKey);
    OverlayDialog::showConfirm (&window.owner, "Alert", "Sure?", "Yes", "Cancel", [&] (bool yes) { answers.push_back (yes); }, 400, 160);
    // A dismissal carries button -1, which reaches the bool callback as false.
    OverlayDialog::openDialogs.getLast()->dismiss();
    pumpMessages (20);
    EXPECT_EQ (answers, (std::vector<bool> { true, false }));

    int messageCalls = 0;
    OverlayDialog::showMessage (&window.owner, "Notice", "text", [&] { ++messageCalls; }, 160);
    OverlayDialog::openDialogs.getLast()->getButton (0)->triggerClick();
    pumpMessages (30);
    EXPECT_EQ (messageCalls, 1);
}

TEST_F (Dialogs, dialogWithoutButtonsPassesKeysToItsOwnerAndClosesOnlyByDismissal)
{
    Answer answer;
    auto* d = OverlayDialog::show (&window.owner, "Notice", "Wait", {}, {}, answer.callback(), 400, 160);
    press (d, juce::KeyPress::returnKey);
    press (d, juce::KeyPress::escapeKey);
    EXPECT_EQ (window.owner.keys, (juce::Array<int> { juce::KeyPress::returnKey, juce::KeyPress::escapeKey }));
    EXPECT_EQ (answer.calls, 0);

    d->dismiss();
    EXPECT_EQ (answer.calls, 1);  // at once
    EXPECT_EQ (answer.button, -1);
    // d is used again after its first dismissal, so its deletion has to wait for the message loop,
    // and the repeated call must not answer a second time.
    d->dismiss();
    pumpMessages (20);
    EXPECT_EQ (answer.calls, 1);
    EXPECT_TRUE (OverlayDialog::openDialogs.isEmpty());
}

TEST_F (Dialogs, choiceDialogSizesItsRowsAndWaitsForAChoice)
{
    struct Case { int choices; int height; int columns; };

    // The heights fit 164 plus 28 per row: seven choices in two columns need four rows, 164 + 112
    // = 276, and five in one column need five, 164 + 140 = 304.
    for (const auto& c : { Case { 7, 276, 2 }, Case { 5, 304, 1 } })
    {
        SCOPED_TRACE (c.choices);
        juce::StringArray texts;

        for (int i = 0; i < c.choices; ++i)
            texts.add ("Choice " + juce::String (i));

        std::vector<int> results;
        auto* d = OverlayDialog::showChoices (&window.owner, "Survey", "Where from?", texts, "Next", "Skip", [&] (int r) { results.push_back (r); });
        EXPECT_EQ (d->getBoxBounds().getWidth(), 580);
        EXPECT_EQ (d->getBoxBounds().getHeight(), c.height);
        const auto secondColumn = d->getChoice (c.choices - 1)->getX() != d->getChoice (0)->getX();
        EXPECT_EQ (secondColumn, c.columns == 2);

        EXPECT_FALSE (d->getButton (0)->isEnabled());
        press (d, juce::KeyPress::returnKey);  // a disabled first button does not close
        EXPECT_TRUE (results.empty());

        d->getChoice (3)->triggerClick();
        pumpMessages (20);
        EXPECT_TRUE (d->getButton (0)->isEnabled());
        EXPECT_EQ (d->getSelectedChoice(), 3);
        press (d, juce::KeyPress::returnKey);
        EXPECT_EQ (results, std::vector<int> { 3 });
    }

    Answer answer;
    auto* d = OverlayDialog::show (&window.owner, "Survey", "?", { "Next", "Skip" }, { "a", "b", "c" }, answer.callback(), 580, 248);
    d->getChoice (1)->triggerClick();
    pumpMessages (20);
    // Dismissal keeps the selection: the button is -1, but the choice already made is still
    // reported.
    d->dismiss();
    EXPECT_EQ (answer.button, -1);
    EXPECT_EQ (answer.choice, 1);
}

TEST_F (Dialogs, buttonAnswerWinsOverALaterDismissal)
{
    Answer answer;
    auto* d = OverlayDialog::show (&window.owner, "Alert", "?", { "Yes", "Cancel" }, {}, answer.callback(), 400, 160);
    // The click fixes the answer but delivers it later. A dismissal in between neither replaces it
    // with -1 nor calls back at once, as it would on an unanswered dialog.
    d->buttonClicked (d->getButton (1));
    d->dismiss();
    EXPECT_EQ (answer.calls, 0);
    pumpMessages (20);
    EXPECT_EQ (answer.calls, 1);
    EXPECT_EQ (answer.button, 1);
}

TEST_F (Dialogs, newerDialogCoversTheOlderWhichStaysModal)
{
    Answer older, newer;
    auto* first = OverlayDialog::show (&window.owner, "One", "", { "OK" }, {}, older.callback(), 400, 160);
    auto* second = OverlayDialog::show (&window.owner, "Two", "", { "OK" }, {}, newer.callback(), 400, 160);
    EXPECT_GT (window.getIndexOfChildComponent (second), window.getIndexOfChildComponent (first));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), second);

    press (second, juce::KeyPress::returnKey);
    EXPECT_EQ (newer.calls, 1);
    EXPECT_EQ (older.calls, 0);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), first);
    EXPECT_EQ (OverlayDialog::openDialogs, juce::Array<OverlayDialog*> { first });

    first->dismiss();
    EXPECT_EQ (older.calls, 1);
}

TEST (DialogOwners, noOwnerOpensNothingAndDeletingTheWindowClosesTheDialog)
{
    Answer unused;
    EXPECT_EQ (OverlayDialog::show (nullptr, "x", "y", { "OK" }, {}, unused.callback(), 400, 160), nullptr);
    EXPECT_EQ (unused.calls, 0);

    auto window = std::make_unique<Window>();
    Answer answer;
    OverlayDialog::show (&window->owner, "Notice", "", {}, {}, answer.callback(), 400, 160);
    // No messages are pumped before the next checks: destroying the window has to deliver the -1
    // on the spot. The test owns its window, instead of using the fixture's, so that it can
    // destroy it midway.
    window.reset();
    EXPECT_EQ (answer.calls, 1);
    EXPECT_EQ (answer.button, -1);
    pumpMessages (20);
    EXPECT_TRUE (OverlayDialog::openDialogs.isEmpty());
}

TEST_F (Dialogs, layoutPutsButtonsRightAlignedInTheBox)
{
    auto* d = OverlayDialog::show (&window.owner, "Alert", "message", { "Yes", "No", "Cancel" }, {}, {}, 400, 160);
    const auto box = d->getBoxBounds();
    // The box is centred: (800 - 400) / 2 = 200 and (600 - 160) / 2 = 220. Below, 290 is three
    // 90-pixel buttons with two 10-pixel gaps, so the first button starts at 600 - 18 - 290 = 292.
    EXPECT_EQ (box, juce::Rectangle<int> (200, 220, 400, 160));
    EXPECT_EQ (d->getButton (2)->getRight(), box.getRight() - 18);
    EXPECT_EQ (d->getButton (0)->getBounds(), juce::Rectangle<int> (box.getRight() - 18 - 290, box.getBottom() - 18 - 30, 90, 30));

    // The dimmed window and the amber frame are drawn; a screenshot is kept for people.
    const auto image = renderComponent (window);
    // The window paints nothing itself, so this pixel is the dimming layer alone: black at alpha
    // 0x8c, about 55 percent.
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0x8c000000));
    const auto frame = image.getPixelAt (box.getX(), box.getCentreY());
    EXPECT_GT (frame.getRed(), frame.getBlue());
    juce::PNGImageFormat png;
    auto stream = artefactFolder().getChildFile ("overlay_dialog.png").createOutputStream();
    // createOutputStream opens an existing file at its end; without the rewind and truncation a
    // second run would append its PNG to the old one.
    stream->setPosition (0);
    stream->truncate();
    EXPECT_TRUE (png.writeImageToStream (image, *stream));
}
