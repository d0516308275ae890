// The shared interface texts: the survey's answer table keeps its shape, and the file store's
// failure prefix leaves exactly the path.

#include "base/InterfaceTexts.h"
#include "filestore/CFSMgr.h"

#include <gtest/gtest.h>

TEST (InterfaceTexts, referralSurveyOffersTenAnswersWithThreeFollowUps)
{
    // Fatal, because the fixed index 8 further down would read past the end of a shorter table.
    ASSERT_EQ (referralSources.size(), 10u);

    juce::StringArray keys;

    for (size_t i = 0; i < referralSources.size(); ++i)
    {
        const auto& answer = referralSources[i];
        SCOPED_TRACE (answer.key.toStdString());
        // Indices count from 0, so these are "youtube", "magazine" and "course" in the key list
        // checked at the end. These three must carry a question with three follow-ups, and the
        // other seven must carry neither.
        const auto withQuestion = i == 1 || i == 4 || i == 5;   // entries 2, 5 and 6

        EXPECT_EQ (answer.question.isNotEmpty(), withQuestion);
        EXPECT_EQ (answer.subAnswers.size(), withQuestion ? 3u : 0u);
        EXPECT_TRUE (answer.text.isNotEmpty());

        for (const auto& sub : answer.subAnswers)
        {
            EXPECT_TRUE (sub.key.startsWith (answer.key + "_"));
            EXPECT_TRUE (sub.text.isNotEmpty());
        }

        keys.add (answer.key);
    }

    // One joined string pins the spelling, order and number of the keys together, so a swapped or
    // renamed entry fails here.
    EXPECT_EQ (keys.joinIntoString (","), "search,youtube,reddit,gearspace,magazine,course,meta,word_of_mouth,manufacturer,other");
    EXPECT_TRUE (referralSources[8].text.startsWith ("Gear maker (e.g. "));
    EXPECT_TRUE (referralSources[8].text.endsWith (", Orsk)"));
}

TEST (InterfaceTexts, downloadFailurePrefixLeavesThePathWithoutALeadingBlank)
{
    const juce::String path ("/home/someone/Bounces/Bounce 3.wav");
    const auto message = juce::String (CFSMgrText::downloadWriteFailed) + path;

    ASSERT_TRUE (message.startsWith (CFSMgrText::downloadWriteFailed));
    // Both length and substring count characters, so the cut falls exactly at the path's first
    // slash.
    EXPECT_EQ (message.substring (juce::String (CFSMgrText::downloadWriteFailed).length()), path);
}
