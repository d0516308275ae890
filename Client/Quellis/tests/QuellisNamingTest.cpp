/*
 * Drives a QuellisAudioProcessor through track reports, typed names, mono switches and restored
 * states, and checks the name, the flags and the saved XML that result. The tests are tables:
 * apply() turns each Op into one call on the processor, and the row's expected values are compared
 * afterwards. Three tests use a ReservedPort, where nothing listens, so naming is checked without
 * a link. The last uses ConnectedProcessor and counts the registrations its listener receives.
 * Steps share one processor within a sequence, so their order is part of what is tested.
 */
#include "tests/QuellisTestSupport.h"

#include <gtest/gtest.h>

using namespace QuellisTest;

namespace
{
// Writes a state with the same attributes as the saved texts below. The bools become "1" and "0",
// so stateText ("Typed", true, true, "A") yields userSetName="1" isMono="1".
std::string stateText (const juce::String& name, bool userSet, bool mono, const juce::String& track)
{
    juce::ValueTree tree ("QuellisState");
    tree.setProperty ("name", name, nullptr);
    tree.setProperty ("userSetName", userSet, nullptr);
    tree.setProperty ("isMono", mono, nullptr);
    tree.setProperty ("trackName", track, nullptr);
    return tree.createXml()->toString().toStdString();
}

void restore (QuellisAudioProcessor& p, const std::string& text)
{
    p.setStateInformation (text.data(), (int) text.size());
}

void reportTrack (QuellisAudioProcessor& p, const juce::String& name)
{
    juce::AudioProcessor::TrackProperties props;
    props.name = name;
    p.updateTrackProperties (props);
}

std::string savedState (QuellisAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block.toString().toStdString();
}

// One action on the processor. The tables fill it by position, so the members must keep their
// order; { Op::mono, {}, true } skips the text to reach the flag.
struct Op
{
    enum Kind
    {
        track,
        type,
        clear,
        mono,
        restoreState
    };

    Kind kind;
    // A track name, a typed name or a whole XML state, depending on kind; clear and mono leave it
    // empty.
    juce::String text;
    bool flag = false;
};

void apply (QuellisAudioProcessor& p, const Op& op)
{
    switch (op.kind)
    {
        case Op::track:
            reportTrack (p, op.text);
            break;
        case Op::type:
            p.setUserName (op.text);
            break;
        case Op::clear:
            p.clearUserName();
            break;
        case Op::mono:
            p.setMono (op.flag);
            break;
        case Op::restoreState:
            restore (p, op.text.toStdString());
            break;
    }
}
} // namespace

TEST (QuellisNaming, followsTheSequenceRulesForTrackTypedAndRestoredNames)
{
    struct Step
    {
        Op op;
        const char* name;
        bool userSet;
        bool mono;
        const char* trackName;
    };

    // Saved on track A with both flags set. Whether the processor's track is A, another one or
    // still unknown decides below if "Typed" and mono survive the restore.
    const juce::String fromTrackA = stateText ("Typed", true, true, "A");

    struct Sequence
    {
        const char* title;
        std::vector<Step> steps;
    };

    // In the first sequence, typing "  Lead Vox  " stores the trimmed name, and the report of
    // "Bass" then changes only trackName. Typing blanks acts like clearing: the name falls back to
    // the last reported track, "Bass". Typing "Bass" after that leaves the text alone but sets
    // userSet again.
    const Sequence sequences[] = {
        { "a new instance follows the track until a name is typed",
          { { { Op::track, "Drums" }, "Drums", false, false, "Drums" },
            { { Op::track, "" }, "Drums", false, false, "Drums" },
            { { Op::track, "Kick" }, "Kick", false, false, "Kick" },
            { { Op::type, "  Lead Vox  " }, "Lead Vox", true, false, "Kick" },
            { { Op::track, "Bass" }, "Lead Vox", true, false, "Bass" },
            { { Op::type, " \t " }, "Bass", false, false, "Bass" },
            { { Op::type, "Bass" }, "Bass", true, false, "Bass" },
            { { Op::clear }, "Bass", false, false, "Bass" } } },
        { "without a track name the typed name stays until one arrives",
          { { { Op::type, "Mine" }, "Mine", true, false, "" },
            { { Op::clear }, "Mine", false, false, "" },
            { { Op::track, "T1" }, "T1", false, false, "T1" } } },
        { "a state restored on the track that saved it keeps its name and mono switch",
          { { { Op::track, "A" }, "A", false, false, "A" },
            { { Op::restoreState, fromTrackA }, "Typed", true, true, "A" },
            { { Op::track, "A" }, "Typed", true, true, "A" } } },
        { "a state restored on another track loses both and takes the track's name",
          { { { Op::track, "B" }, "B", false, false, "B" },
            { { Op::mono, {}, true }, "B", false, true, "B" },
            { { Op::restoreState, fromTrackA }, "B", false, false, "B" } } },
        { "a state restored before any track report waits for the first report",
          { { { Op::restoreState, fromTrackA }, "Typed", true, true, "" },
            { { Op::track, "A" }, "Typed", true, true, "A" },
            { { Op::track, "B" }, "Typed", true, true, "B" } } },
        { "a state restored before the report of another track is reset by that report",
          { { { Op::restoreState, fromTrackA }, "Typed", true, true, "" },
            { { Op::track, "C" }, "C", false, false, "C" } } },
        { "mono switches on and off",
          { { { Op::mono, {}, true }, "Source", false, true, "" },
            { { Op::mono, {}, true }, "Source", false, true, "" },
            { { Op::mono, {}, false }, "Source", false, false, "" } } },
    };

    // Declared outside the loop so that the port stays taken, and refuses connections, for as long
    // as the processors below use it.
    const ReservedPort port;

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.title);
        QuellisAudioProcessor p (port.get());
        EXPECT_EQ (p.getSourceName(), "Source");

        for (size_t i = 0; i < sequence.steps.size(); ++i)
        {
            SCOPED_TRACE ("step " + std::to_string (i + 1));
            const auto& step = sequence.steps[i];
            // The checks below do not stop the loop, so one failed step can make later ones fail
            // too; look at the first one reported.
            apply (p, step.op);
            EXPECT_EQ (p.getSourceName(), juce::String (step.name));
            EXPECT_EQ (p.isUserSetName(), step.userSet);
            EXPECT_EQ (p.isMono(), step.mono);
            EXPECT_EQ (p.getTrackName(), juce::String (step.trackName));
        }
    }
}

TEST (QuellisNaming, savesTheExactXmlText)
{
    struct Case
    {
        const char* title;
        std::vector<Op> setup;
        // Compared byte for byte, so line ends, the blank line after the header and the order of
        // attributes all count.
        std::string expected;
    };

    const Case cases[] = {
        { "a new instance",
          {},
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
          "<QuellisState name=\"Source\" userSetName=\"0\" isMono=\"0\" trackName=\"\"/>\r\n" },
        { "typed name, mono, track name, with characters XML must escape",
          { { Op::track, "Gtr \"L\"" }, { Op::type, "Tom & <Jerry>" }, { Op::mono, {}, true } },
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
          "<QuellisState name=\"Tom &amp; &lt;Jerry&gt;\" userSetName=\"1\" isMono=\"1\" trackName=\"Gtr &quot;L&quot;\"/>\r\n" },
        { "attributes past 60 characters wrap under the first one",
          { { Op::type, "A rather long source name, thirty" } },
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
          "<QuellisState name=\"A rather long source name, thirty\" userSetName=\"1\" isMono=\"0\"\r\n"
          "              trackName=\"\"/>\r\n" },
        { "characters outside ASCII are written as character references",
          { { Op::track, juce::String::fromUTF8 ("B\xc3\xa4sse") } },
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
          "<QuellisState name=\"B&#228;sse\" userSetName=\"0\" isMono=\"0\" trackName=\"B&#228;sse\"/>\r\n" },
    };

    const ReservedPort port;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        QuellisAudioProcessor p (port.get());

        for (const auto& op : c.setup)
            apply (p, op);

        juce::MemoryBlock block;
        p.getStateInformation (block);
        // Built from pointer and size, so a closing zero or any other extra byte in the block
        // shows as a difference.
        EXPECT_EQ (std::string (static_cast<const char*> (block.getData()), block.getSize()), c.expected);

        // The text restores into a fresh instance on the same track unchanged.
        QuellisAudioProcessor copy (port.get());

        // A restore does not set the track name: without this report the copy would save
        // trackName="" and the texts would differ. It comes before the restore because a state is
        // held against the track known at that moment.
        if (p.getTrackName().isNotEmpty())
            reportTrack (copy, p.getTrackName());

        copy.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (savedState (copy), c.expected);
    }
}

TEST (QuellisNaming, readsRestoredStatesByTheirAttributesAndIgnoresWhatIsNotXml)
{
    struct Case
    {
        const char* title;
        std::string bytes;
        int size; // -2: the byte count, -1: up to a zero byte
        const char* name;
        bool userSet;
        bool mono;
    };

    // The strings with zero bytes need their length spelled out, because std::string would end a
    // plain literal at the first zero. 24 characters of XML, the zero and "<junk" make 30; 8
    // leading bytes and 15 of XML make 23.
    const Case cases[] = {
        { "another tag with the same attributes", "<Other name=\"N\" userSetName=\"1\" isMono=\"1\" trackName=\"\"/>", -2, "N", true, true },
        { "missing attributes take their defaults", "<QuellisState/>", -2, "Source", false, false },
        { "other attributes are ignored", "<QuellisState colour=\"red\" name=\"X\"/>", -2, "X", false, false },
        { "true and yes in any case", "<QuellisState userSetName=\"TRUE\" isMono=\" yes \"/>", -2, "Source", true, true },
        { "a number other than 0 is true", "<QuellisState userSetName=\"2\" isMono=\"-1\"/>", -2, "Source", true, true },
        { "other words and 0 are false", "<QuellisState userSetName=\"no\" isMono=\"0\"/>", -2, "Source", false, false },
        { "a negative size reads up to the zero byte", std::string ("<QuellisState name=\"Z\"/>\0<junk", 30), -1, "Z", false, false },
        { "text that is not XML", "not xml at all", -2, "Kept", true, true },
        { "JUCE's binary state block", std::string ("VC2!\x10\0\0\0<QuellisState/>", 23), -2, "Kept", true, true },
        { "no data", "", 0, "Kept", true, true },
        // The parser recurses per level: a state this deep would take the host down with it.
        { "nested far too deep", "<QuellisState name=\"Deep\">" + juce::String::repeatedString ("<a>", 150000).toStdString(), -2, "Kept", true, true },
        { "a document type", "<!DOCTYPE QuellisState><QuellisState name=\"D\"/>", -2, "Kept", true, true },
    };

    const ReservedPort port;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        QuellisAudioProcessor p (port.get());
        // Both values start away from their defaults. Refused text must leave them alone, while
        // accepted text without the attributes must bring back "Source" and false, so the two
        // outcomes cannot be confused.
        p.setUserName ("Kept");
        p.setMono (true);

        // Only -2 is translated here; -1 and 0 reach the processor as they stand, the latter with
        // a null pointer.
        const auto size = c.size == -2 ? (int) c.bytes.size() : c.size;
        p.setStateInformation (c.size == 0 ? nullptr : c.bytes.data(), size);

        EXPECT_EQ (p.getSourceName(), juce::String (c.name));
        EXPECT_EQ (p.isUserSetName(), c.userSet);
        EXPECT_EQ (p.isMono(), c.mono);
    }
}

// Every change of the name or of the mono switch while the link is up reaches Ferrolux as a new
// registration; anything that changes neither sends none.
TEST (QuellisNaming, registersAgainExactlyWhenTheNameOrMonoSwitchChanges)
{
    // Rows that expect no registration leave out name and numChannels; these are then null and 0
    // and are not read.
    struct Step
    {
        Op op;
        bool registers;
        const char* name;
        int numChannels;
    };

    // One processor runs through all rows. "Snare" is reported while the typed "Drums" is in
    // force, so it sends nothing until the clear brings it out. The mono switch shows as
    // numChannels, 1 when on and 2 when off.
    const std::vector<Step> steps = {
        { { Op::track, "Drums" }, true, "Drums", 2 },
        { { Op::track, "Drums" }, false },
        { { Op::mono, {}, false }, false },
        { { Op::mono, {}, true }, true, "Drums", 1 },
        { { Op::type, "Drums" }, true, "Drums", 1 }, // the same text still marks the name as typed
        { { Op::track, "Snare" }, false },
        { { Op::clear }, true, "Snare", 1 },
        { { Op::clear }, false },
        { { Op::mono, {}, false }, true, "Snare", 2 },
        // A restored state whose name or mono switch differs from what was registered.
        { { Op::restoreState, stateText ("Loop", true, true, "Snare") }, true, "Loop", 1 },
        { { Op::restoreState, stateText ("Loop", true, true, "Snare") }, false },
        // Restored from another track: the track's name and all channels.
        { { Op::restoreState, stateText ("Loop", true, true, "Other") }, true, "Snare", 2 },
    };

    ConnectedProcessor fixture;
    auto& listener = fixture.listener;
    // The fixture's constructor has already waited for the first registration. A mismatch ends the
    // test here, before the index below is used.
    ASSERT_EQ (listener.getRegistrations().size(), 1u);
    EXPECT_EQ (listener.getRegistrations()[0].name, "Source");

    auto block = makeNoise (2, fixture.blockSize, 1);

    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE ("step " + std::to_string (i + 1));
        const auto before = listener.getRegistrations().size();
        apply (*fixture.processor, steps[i].op);
        // Waiting for this block's audio is what makes "no registration" testable. The listener
        // handles the frames of a connection in order, so a registration sent ahead of the audio
        // has been counted once the audio is in.
        fixture.processAndSync (block);

        const auto registrations = listener.getRegistrations();
        // Stops the test on a mismatch, since back() could otherwise describe an earlier
        // registration.
        ASSERT_EQ (registrations.size(), before + (steps[i].registers ? 1 : 0));

        if (steps[i].registers)
        {
            EXPECT_EQ (registrations.back().name, steps[i].name);
            EXPECT_EQ (registrations.back().numChannels, steps[i].numChannels);
            EXPECT_EQ (registrations.back().sampleRate, 48000.0);
        }
    }
}
