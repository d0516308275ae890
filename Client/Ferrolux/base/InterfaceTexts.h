#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/*  Texts of the user interface that components of several areas share, and the long tooltips
    that are kept in one place. The texts are the program's own and are compared or shown
    exactly as they stand, double blanks included. Read-only; any thread.

    The prefix of the file store's "download write failed: " message lives with the file store
    (CFSMgrText::downloadWriteFailed); the main editor recognises it there.
*/

/** Property names of the file-store tree and of its transfer lists. */
namespace TreeProperty
{
    /** Name of a node of the file-store tree and of the transfer lists. */
    inline const juce::Identifier name { "name" };

    /** Transfer progress of a file node, 0 to 1. */
    inline const juce::Identifier progress { "progress" };

    /** Transfer state of a file node: "pending", "uploading", "downloading" or "bouncing". */
    inline const juce::Identifier state { "state" };
}

/** Tooltips shown by components of several areas. */
namespace TooltipText
{
    /** The "Standard"/"Analog" connection choice of a rack slot's meter-and-gain strip. */
    inline const juce::String connectionType {
        "This changes the type of connection between the devices.  A standard connection is routed through the "
        "converter in the digital domain and enables a digital gain, bypass, and balance functionality.  Analog "
        "routes through a hardware relay for a full analog path." };

    /** The "Balance" button of that strip. */
    inline const juce::String balance {
        "Provides automatic left/right balance correction for any imbalance introduced by the preceding device." };

    /** The threshold-link button of the RND_5254 panel. */
    inline const juce::String thresholdLink {
        "This button links the compression threshold based on which channel is applying the most gain reduction. "
        "For the most complete linking functionality, enable this button and robotic linking." };

    /** The two controls that the RND_5254 panel shows disabled. */
    inline const juce::String inactive { "Inactive" };

    /** The SOURCE tab's "Upload..." button. */
    inline const juce::String upload {
        "Arm any live source (DAW or Quellis), click Capture, then play the DAW. Captured audio uploads to the "
        "server as a file. With Auto-load on, the slot's routing swaps from the live source to the new file when "
        "capture completes." };

    /** The SOURCE tab's toggle " Sync server file playback to DAW". */
    inline const juce::String syncPlayback {
        "Syncs the server file playback to the DAW playhead.  If the file was uploaded from the DAW, it will play "
        "in sync.  Playing track audio with this method uses only the downlink connection for improved real time "
        "streaming." };
}

/** One answer to a follow-up question of the first-start referral survey. */
struct ReferralSubAnswer
{
    juce::String key, text;
};

/** One answer of the first-start referral survey: the key that is stored, the text shown,
    and an optional follow-up question with its answers (both empty when there is none). */
struct ReferralSource
{
    juce::String key, text, question;
    std::vector<ReferralSubAnswer> subAnswers;
};

/** The survey's answers, in the order it offers them. */
inline const std::vector<ReferralSource> referralSources {
    { "search", "Google / web search", {}, {} },
    { "youtube", "YouTube", "Where on YouTube?",
      { { "youtube_ad", "An Halvorin ad" },
        { "youtube_ours", "The Halvorin channel" },
        { "youtube_creator", "Someone else's video" } } },
    { "reddit", "Reddit", {}, {} },
    { "gearspace", "Gearspace", {}, {} },
    { "magazine", "Magazine (print or online)", "Which magazine?",
      { { "magazine_sos", "Sound On Sound" },
        { "magazine_tapeop", "Tape Op" },
        { "magazine_other", "Other magazine" } } },
    { "course", "Online course or video series", "Which course or series?",
      { { "course_mwtm", "Mix with the Masters" },
        { "course_plap", "Produce Like a Pro" },
        { "course_other", "Other course or series" } } },
    { "meta", "Facebook / Instagram", {}, {} },
    { "word_of_mouth", "Friend or colleague", {}, {} },
    // Two makers as examples; invented names, like every maker name the program shows itself.
    { "manufacturer", "Gear maker (e.g. Veltra, Orsk)", {}, {} },
    { "other", "Other", {}, {} },
};
