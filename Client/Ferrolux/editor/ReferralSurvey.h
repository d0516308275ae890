#pragma once

#include "base/InterfaceTexts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class Session;

/** The first-start question "Where did you first hear about us?", in one or two overlay
    dialogs over the editor. The answer's key is stored in the user's settings; the session
    sends it with the next connection request. The editor calls showReferralSurvey() last in
    its constructor and passes the step that follows a finished survey (showing the tour);
    that step runs only while the editor still exists. Message thread. */
namespace ReferralSurvey
{
    using Then = std::function<void()>;

    /** Calls `then` at once when "showReferralSurvey" is not "yes"; otherwise posts the first
        page, which opens only if the editor still exists when the post runs. */
    void showReferralSurvey (juce::Component& editor, Session& session, Then then);

    /** The first page over the editor: every answer, "Next" and "Skip". */
    void showReferralPage (juce::Component& editor, Session& session, Then then);

    /** The follow-up page of one answer with sub-answers: "Submit" and "Skip". */
    void showReferralDetailPage (juce::Component& editor, Session& session, const ReferralSource& answer, Then then);

    /** Stores a result: "referralSource" = key, "referralSourceSent" = "no",
        "showReferralSurvey" = "no", in that order. */
    void storeReferralSource (Session& session, const juce::String& key);

    /** Height of a page with this many choices: rows * 28 + 164 (10 choices give 304). */
    int pageHeight (int numChoices);

    inline constexpr int pageWidth = 580;
}
