#include "infra/tests/InfraTestSupport.h"
#include "infra/Paths.h"
#include "infra/SafeNames.h"

#include <cmath>
#include <limits>

using namespace infra_test;

TEST (SafeNames, fileNamesFromOutsideAreAcceptedOnlyWhenTheyStayOneHarmlessSegment)
{
    struct Case { const char* name; bool safe; };
    const Case cases[] = {
        { "mix.wav", true },          { "Bounce 3.wav", true },   { "Mönch – take 2.wav", true },
        { ".hidden", true },          { "CONSOLE.wav", true },    { "COM0", true },
        { "", false },                { ".", false },             { "..", false },
        { "../evil.wav", false },     { "a/b.wav", false },       { "a\\b.wav", false },
        { "c:evil", false },          { "line\nbreak", false },   { "tab\there", false },
        { "bell\x07", false },        { "trailing.", false },     { "trailing ", false },
        { "CON", false },             { "con.wav", false },       { "Nul", false },
        { "COM1.txt", false },        { "lpt9", false },          { "AUX .wav", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (isSafeFileName (juce::String::fromUTF8 (c.name)), c.safe);
    }

    EXPECT_TRUE (isSafeFileName (juce::String::repeatedString ("a", 255)));
    EXPECT_FALSE (isSafeFileName (juce::String::repeatedString ("a", 256)));
    // 128 two-byte characters are 256 UTF-8 bytes.
    EXPECT_FALSE (isSafeFileName (juce::String::repeatedString (juce::String::fromUTF8 ("ü"), 128)));
    EXPECT_FALSE (isSafeFileName (juce::String::charToString (0x85)));  // C1 control
}

TEST (SafeNames, localPathsBuiltFromNamesNeverLeaveTheFolder)
{
    TempFolder tmp;
    const auto base = tmp.child ("downloads");
    base.createDirectory();

    EXPECT_EQ (safeChildFile (base, "mix.wav"), base.getChildFile ("mix.wav"));
    EXPECT_EQ (safeChildFile (base, "../mix.wav"), juce::File());
    EXPECT_EQ (safeChildFile (base, ".."), juce::File());
    EXPECT_EQ (safeChildFile (juce::File(), "mix.wav"), juce::File());

    EXPECT_EQ (safeChildPath (base, "Bounces/Set A"), base.getChildFile ("Bounces").getChildFile ("Set A"));
    EXPECT_EQ (safeChildPath (base, "Bounces/../../etc"), juce::File());
    EXPECT_EQ (safeChildPath (base, "Bounces//x"), juce::File());
    EXPECT_EQ (safeChildPath (base, "/etc/passwd"), juce::File());
    EXPECT_EQ (safeChildPath (base, "Bounces/"), juce::File());
    EXPECT_EQ (safeChildPath (base, ""), juce::File());

    // A symbolic link inside the folder could point anywhere: refused at any step.
    const auto outside = tmp.child ("outside");
    outside.createDirectory();
    ASSERT_TRUE (outside.createSymbolicLink (base.getChildFile ("link"), true));
    EXPECT_EQ (safeChildFile (base, "link"), juce::File());
    EXPECT_EQ (safeChildPath (base, "link/mix.wav"), juce::File());
}

TEST (SafeNames, logTextsLoseControlCharactersAndAreCut)
{
    EXPECT_EQ (sanitiseForLog ("evil\r\n[2020:01:01] fake line\ttab"), "evil??[2020:01:01] fake line?tab");
    EXPECT_EQ (sanitiseForLog ("abcdef", 3), "abc...");
    EXPECT_EQ (sanitiseForLog ("abc", 3), "abc");
    EXPECT_EQ (sanitiseForLog (juce::String::fromUTF8 ("Grüße")), juce::String::fromUTF8 ("Grüße"));
}

TEST (SafeNames, numbersFromOutsideSaturateInsteadOfOverflowing)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto intMax = std::numeric_limits<int>::max();
    constexpr auto intMin = std::numeric_limits<int>::min();

    struct Case { double v; int asInt; std::int64_t asInt64; double finite; };
    const Case cases[] = {
        { 0.0, 0, 0, 0.0 },
        { 41.9, 41, 41, 41.9 },
        { -41.9, -41, -41, -41.9 },
        { 3.0e9, intMax, 3000000000LL, 3.0e9 },
        { -3.0e9, intMin, -3000000000LL, -3.0e9 },
        { 1.0e30, intMax, std::numeric_limits<std::int64_t>::max(), 1.0e30 },
        { -1.0e30, intMin, std::numeric_limits<std::int64_t>::min(), -1.0e30 },
        { inf, intMax, std::numeric_limits<std::int64_t>::max(), -1.0 },
        { -inf, intMin, std::numeric_limits<std::int64_t>::min(), -1.0 },
        { nan, 0, 0, -1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.v);
        EXPECT_EQ (toIntSat (c.v), c.asInt);
        EXPECT_EQ (toInt64Sat (c.v), c.asInt64);
        EXPECT_EQ (finiteOr (c.v, -1.0), c.finite);
    }

    EXPECT_EQ (finiteOr (std::numeric_limits<float>::quiet_NaN(), 2.5f), 2.5f);
    EXPECT_EQ (toIntSat (nan, 1, 9), 1);
    EXPECT_EQ (toIntSat (1.0e12, 1, 9), 9);
    EXPECT_EQ (toIntSat (5.5, 1, 9), 5);
}

TEST (SafeNames, xmlWithDeclarationsIsRefusedBeforeParsing)
{
    EXPECT_NE (parseXmlSafely ("<UserSettings a=\"1\"/>"), nullptr);
    EXPECT_EQ (parseXmlSafely ("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>"), nullptr);
    EXPECT_EQ (parseXmlSafely ("<x><!entity y \"z\"></x>"), nullptr);
    EXPECT_EQ (parseXmlSafely ("not xml"), nullptr);
    EXPECT_EQ (parseXmlSafely ({}), nullptr);
}

TEST (Paths, overridesComeBeforeTheEnvironmentAndTheEnvironmentBeforeTheSystem)
{
    TempFolder tmp;
    const auto fromEnv = tmp.child ("env-user");
    const auto fromEnvCommon = tmp.child ("env-common");

    {
        ScopedEnv user ("FERROLUX_USER_DATA_DIR", fromEnv.getFullPathName());
        ScopedEnv common ("FERROLUX_COMMON_DATA_DIR", fromEnvCommon.getFullPathName());
        ScopedEnv images ("FERROLUX_IMAGES_DIR", {});
        ScopedEnv desktop ("FERROLUX_DESKTOP_DIR", tmp.child ("desk").getFullPathName());
        ScopedEnv download ("FERROLUX_DOWNLOAD_DIR", tmp.child ("dl").getFullPathName());
        ScopedEnv home ("FERROLUX_HOME_DIR", tmp.child ("home").getFullPathName());

        EXPECT_EQ (Paths::userSupportDir(), fromEnv);
        EXPECT_EQ (Paths::commonSupportDir(), fromEnvCommon);
        EXPECT_EQ (Paths::imageFile ("Thumbs/x.png"), fromEnvCommon.getChildFile ("Images/Thumbs/x.png"));
        EXPECT_EQ (Paths::desktopDir(), tmp.child ("desk"));
        EXPECT_EQ (Paths::downloadsDir(), tmp.child ("dl"));
        EXPECT_EQ (Paths::homeDir(), tmp.child ("home"));

        Paths::setOverrides (tmp.child ("opt-user"), tmp.child ("opt-common"));
        EXPECT_EQ (Paths::userSupportDir(), tmp.child ("opt-user"));
        EXPECT_EQ (Paths::commonSupportDir(), tmp.child ("opt-common"));
        Paths::clearOverrides();
        EXPECT_EQ (Paths::userSupportDir(), fromEnv);
    }

    {
        ScopedEnv user ("FERROLUX_USER_DATA_DIR", {});
        EXPECT_EQ (Paths::userSupportDir(),
                   juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                       .getChildFile ("Application Support/Halvorin/Ferrolux"));
    }
}
