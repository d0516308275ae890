/*
 * Checks how the client copes with input it cannot use. The first test hands createPanelGuarded
 * two creators that throw and expects a panel holding nothing but its background, plus one log
 * line that Recorder catches while the call runs. The second test replaces the launch of the
 * browser by a lambda and compares the addresses that reach it with the expected ones.
 */
#include "panels/framework/PanelCreation.h"
#include "panels/framework/WebLauncher.h"
#include "testing/SessionFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
    class Recorder : public juce::Logger
    {
    public:
        Recorder() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
        ~Recorder() override { juce::Logger::setCurrentLogger (previous); }
        void logMessage (const juce::String& m) override { lines.add (m); }

        juce::StringArray lines;
        // Put back by the destructor, so nested Recorders must go in the reverse order of their
        // creation.
        juce::Logger* previous;
    };

    std::unique_ptr<EquipComp> throwsOutOfRange (Session&, std::shared_ptr<Equip>, const AudioParameter::ParamList&)
    {
        throw std::out_of_range ("vector index 12\nbeyond 11");
    }

    // An int is not a std::exception and has no what() text, so its log line ends in "unknown
    // error".
    std::unique_ptr<EquipComp> throwsSomethingElse (Session&, std::shared_ptr<Equip>, const AudioParameter::ParamList&)
    {
        throw 42;
    }
}

TEST (PanelCreation, aPanelThatCannotBeBuiltBecomesItsBackgroundWithOneLogLine)
{
    // The newline in the first exception text is expected as '?', which keeps the log entry on one
    // line.
    struct Case { PanelCreator creator; const char* line; };
    const Case cases[] = {
        { &throwsOutOfRange, " panel, could not build TEST_UNIT: vector index 12?beyond 11" },
        { &throwsSomethingElse, " panel, could not build TEST_UNIT: unknown error" },
    };

    SessionFixture fixture;
    auto unit = SessionFixture::makeUnit ("UA_1176_1", "UA_1176", 7);

    for (const auto& c : cases)
    {
        // Made anew for each case, so lines holds just this case's output and nothing logged while
        // the fixture was built.
        Recorder log;
        std::unique_ptr<EquipComp> panel;
        EXPECT_NO_THROW (panel = createPanelGuarded ("TEST_UNIT", "TEST_UNIT/test_unit_bg.png", c.creator,
                                                     fixture.session(), unit, fixture.session().getEquipParams ("UA_1176_1")));
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getNumChildComponents(), 0);
        EXPECT_EQ (panel->getImageWidth(), 480);
        EXPECT_EQ (panel->getImageHeight(), 160);
        EXPECT_EQ (log.lines, juce::StringArray (c.line));
    }
}

TEST (WebLauncher, opensOnlyPagesOfAWebsiteTheClientWouldCallThroughTheInjectedLauncher)
{
    juce::StringArray opened;

    {
        WebLauncher::ScopedLauncher launcher ([&] (const juce::URL& url) { opened.add (url.toString (true)); });
        WebLauncher::open ("https://www.example.com/plain");
        WebLauncher::open ("http://www.example.com/plain");
        WebLauncher::open ("file:///etc/passwd");

        // Two of the five bases pass: https, and plain http to 127.0.0.1. Plain http to a named
        // host, a file address and an empty one add nothing to opened.
        for (auto* base : { "https://www.example.com/", "http://127.0.0.1:8080/", "http://www.example.com/", "file:///etc/", "" })
            WebLauncher::openOnWebsite (juce::URL (base), WebPages::stereoCompressorLinkTips);
    }

    EXPECT_EQ (opened, juce::StringArray ("https://www.example.com/plain",
                                          juce::String ("https://www.example.com/") + WebPages::stereoCompressorLinkTips,
                                          juce::String ("http://127.0.0.1:8080/") + WebPages::stereoCompressorLinkTips));
}
