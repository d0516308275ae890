/*
 * Asks the user where they heard of the product and keeps the answer in the user settings.
 * showReferralSurvey() tests a settings flag and posts showReferralPage(), whose callback either
 * stores a key or hands over to showReferralDetailPage() when the chosen answer has sub-answers.
 * storeReferralSource() clears the flag, and after a button press the callback goes on to the
 * caller's next step. The callbacks run later than the calls that set them up, so they hold the
 * editor through a SafePointer and the session by reference.
 */
#include "editor/ReferralSurvey.h"

#include "panels/framework/OverlayDialog.h"
#include "session/Session.h"

namespace ReferralSurvey
{
    namespace
    {
        constexpr auto title = "Welcome to Halvorin!";
        constexpr int closedWithoutButton = -2;

        using EditorPointer = juce::Component::SafePointer<juce::Component>;
    }

    int pageHeight (int numChoices)
    {
        // The row count comes from OverlayDialog, so the height follows the dialog's own layout of
        // the choices: the 304 for 10 choices is 5 rows, 5 * 28 = 140, plus 164.
        return OverlayDialog::choiceRows (numChoices) * 28 + 164;
    }

    void storeReferralSource (Session& session, const juce::String& key)
    {
        auto& settings = session.getUserSettings();
        settings.setValue ("referralSource", key);
        settings.setValue ("referralSourceSent", "no");
        // showReferralSurvey() tests this flag, so from here on the survey counts as done and
        // `then` runs at once.
        settings.setValue ("showReferralSurvey", "no");
    }

    void showReferralSurvey (juce::Component& editor, Session& session, Then then)
    {
        if (session.getUserSettings().getValue ("showReferralSurvey") != "yes")
        {
            if (then != nullptr)
                then();

            return;
        }

        juce::MessageManager::callAsync ([safe = EditorPointer (&editor), &session, then = std::move (then)]
        {
            // The session outlives every editor of its processor, so only the editor is checked.
            if (auto* e = safe.getComponent())
                showReferralPage (*e, session, then);
        });
    }

    void showReferralPage (juce::Component& editor, Session& session, Then then)
    {
        juce::StringArray labels;

        for (const auto& answer : referralSources)
            labels.add (answer.text);

        OverlayDialog::showChoices (&editor, title, "Where did you first hear about us?", labels, "Next", "Skip",
            [safe = EditorPointer (&editor), &session, then] (int result)
            {
                // Closed without a button: the survey stays due and asks again with the next editor.
                if (result == closedWithoutButton || safe == nullptr)
                    return;

                if (juce::isPositiveAndBelow (result, (int) referralSources.size()))
                {
                    const auto& answer = referralSources[(size_t) result];

                    // Nothing is stored yet for such an answer: it goes along to the follow-up
                    // page, which stores a sub-answer's key or this answer's own.
                    if (! answer.subAnswers.empty())
                    {
                        showReferralDetailPage (*safe, session, answer, then);
                        return;
                    }

                    storeReferralSource (session, answer.key);
                }
                else
                {
                    // A result outside the answer list, other than closedWithoutButton, lands
                    // here. It ends the survey too, and `then` still runs.
                    storeReferralSource (session, "skipped");
                }

                if (safe != nullptr && then != nullptr)
                    then();
            },
            pageWidth, pageHeight (labels.size()));
    }

    void showReferralDetailPage (juce::Component& editor, Session& session, const ReferralSource& answer, Then then)
    {
        juce::StringArray labels;

        for (const auto& sub : answer.subAnswers)
            labels.add (sub.text);

        // The answers live in a table for the program's whole life, so the callback may hold one.
        OverlayDialog::showChoices (&editor, title, answer.question, labels, "Submit", "Skip",
            [safe = EditorPointer (&editor), &session, &answer, then] (int result)
            {
                // With three sub-answers, results 0 to 2 pick a sub-answer's key; any other value,
                // -2 included, falls back to the key of the first page's answer.
                const auto value = juce::isPositiveAndBelow (result, (int) answer.subAnswers.size())
                                       ? answer.subAnswers[(size_t) result].key
                                       : answer.key;

                // Closing the follow-up keeps the first answer, even once the editor has gone.
                if (result == closedWithoutButton)
                {
                    storeReferralSource (session, answer.key);
                    return;
                }

                if (safe == nullptr)
                    return;

                storeReferralSource (session, value);

                if (safe != nullptr && then != nullptr)
                    then();
            },
            pageWidth, pageHeight (labels.size()));
    }
}
