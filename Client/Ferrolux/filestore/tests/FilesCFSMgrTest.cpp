/*
 * Drives a CFSMgr through a simulated server and checks its file tree, peaks, transfers and bounce
 * state. Tests either hand single messages to the manager with deliver(), or call connect() and
 * let the store behind FileStoreLoop answer over its queues. Tree edits caused by server messages
 * wait until pump() or settle() runs them, so a test must call one of these before it reads the
 * tree. Transfers run on other threads, so those tests wait with waitUntil() for a condition and
 * then settle. Results are read from the manager, from what the server stored or received, and
 * from files in a temporary folder.
 */
#include "filestore/tests/FilesTestSupport.h"
#include "infra/SafeNames.h"

namespace
{
    // Wraps a file list as the server would send it. The text is not checked here, so tests can
    // pass broken or oversized documents through the same way.
    std::shared_ptr<ClientAudio::msg_base> statusMessage (const juce::String& xml)
    {
        auto msg = std::make_shared<ClientAudio::msg_base>();
        msg->set_id (ClientAudio::msg_base::AUDIO_FILE_STATUS);
        msg->mutable_audio_file_status()->set_status (xml.toStdString());
        return msg;
    }

    // The value travels as text whatever the property is, so turning it into a number is left to
    // the receiver. Several tests below depend on that conversion.
    std::shared_ptr<ClientAudio::msg_base> propertyMessage (const juce::String& path, const juce::String& property,
                                                            const juce::String& value)
    {
        auto msg = std::make_shared<ClientAudio::msg_base>();
        msg->set_id (ClientAudio::msg_base::AUDIO_FILE_PROPERTY);
        msg->mutable_audio_file_property()->set_file_name (path.toStdString());
        msg->mutable_audio_file_property()->set_property (property.toStdString());
        msg->mutable_audio_file_property()->set_value (value.toStdString());
        return msg;
    }

    /** Keeps the log lines that start with a prefix while it exists. */
    struct CapturingLogger : juce::Logger
    {
        explicit CapturingLogger (juce::String p) : prefix (std::move (p))
        {
            // The current logger must be read before this one is installed. Otherwise previous
            // would point to this object, and the destructor would leave a destroyed logger in
            // place.
            previous = juce::Logger::getCurrentLogger();
            juce::Logger::setCurrentLogger (this);
        }

        // Loggers must be destroyed in the reverse order of their creation, because each restores
        // the one it found.
        ~CapturingLogger() override { juce::Logger::setCurrentLogger (previous); }

        void logMessage (const juce::String& m) override
        {
            // Lines with another start are dropped, not passed on to the previous logger, so a
            // test can compare exact line counts.
            if (m.startsWith (prefix))
                lines.add (m);
        }

        juce::String prefix;
        // Not owned. Null means that no logger was set, and restoring null is valid.
        juce::Logger* previous = nullptr;
        juce::StringArray lines;
    };

    /** A manager wired to a FileStoreLoop whose tree edits the test applies by hand. */
    struct Fixture
    {
        // The order of these members matters. The manager is built from the loop and its executor,
        // and downloads is built from temp, so both sources must come first. Destruction runs
        // backwards, which means the manager goes before the loop and the temporary folder goes
        // last.
        TempFolder temp;
        FileStoreLoop loop;
        CFSMgr mgr { loop, loop.executor() };
        ActionRecorder actions;
        juce::File downloads = temp.dir.getChildFile ("downloads");

        Fixture()
        {
            // The folder exists and the setting names it before the loop is attached, so downloads
            // have a real target from the start.
            downloads.createDirectory();
            loop.setSetting ("recorderWavDir", downloads.getFullPathName());
            loop.attach (mgr);
            mgr.addActionListener (&actions);
        }

        ~Fixture()
        {
            loop.stop();   // the loop outlives the manager, and its thread delivers to it
            // actions is declared after mgr and is therefore destroyed first. Without this line
            // the manager would still hold a listener that no longer exists.
            mgr.removeActionListener (&actions);
        }

        // Runs the handler on the calling thread, so an exception it throws reaches the test.
        // Peaks and log lines can be checked straight afterwards, but changes to the tree need a
        // pump first.
        void deliver (std::shared_ptr<ClientAudio::msg_base> msg)   // as the session thread would
        {
            mgr.handleMessage (*msg);
        }

        // Pass false when the test has filled the store itself. The store must then still hold
        // mix.wav, since its node is the sign that the list has arrived. A failed assertion here
        // leaves this function only, and the calling test carries on.
        void connect (bool loadFixture = true)   // what a grant brings: the tree and the peaks
        {
            if (loadFixture)
                loop.store.loadDefaultFixture();

            loop.store.sendStatus();
            loop.store.sendAllPeaks();
            ASSERT_TRUE (loop.waitUntil ([this] { return mgr.getNode ("mix.wav").isValid(); }));
            loop.settle();
        }

        int countMessages (const juce::String& prefix)
        {
            // Action messages are delivered through the message queue, so they must be pumped
            // before they can be counted.
            pumpMessages();
            int n = 0;

            // Matching by prefix also counts messages that carry a name or path after the fixed
            // text. The list is not cleared between calls, so the result covers the whole life of
            // the fixture.
            for (auto& m : actions.messages)
                n += m.startsWith (prefix) ? 1 : 0;

            return n;
        }
    };
}

// The sizes are the server's word: a folder's total stops at the largest value instead of
// overflowing.
TEST (CFSMgrTree, FolderTotalsOfExtremeServerSizesStayInRange)
{
    Fixture f;
    // Big would total one more than the largest 64-bit value. Low would come to 8 below the
    // smallest one, so both ends of the range are tried.
    f.deliver (statusMessage ("<dir name=\"root\"><dir name=\"Big\"><file name=\"a.wav\" size=\"9223372036854775807\"/>"
                              "<file name=\"b.wav\" size=\"1\"/></dir><dir name=\"Low\"><file name=\"c.wav\" size=\"-9223372036854775807\"/>"
                              "<file name=\"d.wav\" size=\"-9\"/></dir></dir>"));
    f.loop.pump();

    EXPECT_EQ (CFSMgr::totalSize (f.mgr.getNode ("Big")), std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (CFSMgr::totalSize (f.mgr.getNode ("Low")), std::numeric_limits<juce::int64>::min());
}

// Covers the two ways a file list is applied: building the first tree, and changing an existing
// one while keeping the nodes that are still listed.
TEST (CFSMgrTree, ServerDocumentsMergeIntoTheSameTreeOnlyWhenTheMessageThreadAppliesThem)
{
    Fixture f;
    f.deliver (statusMessage ("<dir name=\"root\"><dir name=\"Bounces\"><file name=\"a.wav\" size=\"100\" duration_ms=\"2000\""
                              " progress=\"0.456\" sample_rate=\"48000\" bit_depth=\"24\"/></dir>"
                              "<file name=\"mix.wav\" size=\"50\"/><junk name=\"x\"/></dir>"));

    EXPECT_FALSE (f.mgr.getTree().isValid());   // nothing changes before the message thread runs the edit
    f.loop.pump();
    auto tree = f.mgr.getTree();
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType().toString(), "dir");
    EXPECT_EQ (tree["name"].toString(), "root");
    EXPECT_EQ (tree.getNumChildren(), 2);   // the unknown element is not taken
    EXPECT_EQ (f.countMessages (CFSMgrText::fileTreeUpdated), 1);

    auto a = f.mgr.getNode ("Bounces/a.wav");
    ASSERT_TRUE (a.isValid());
    // Attributes get a type by their name: size becomes a 64-bit integer, the sample rate a
    // double, and the bit depth stays text.
    EXPECT_TRUE (a["size"].isInt64());
    EXPECT_EQ ((juce::int64) a["duration_ms"], 2000);
    // Progress is rounded to two decimals, so 0.456 becomes 0.46. The exact comparison holds
    // because the rounded value is the same double as the literal.
    EXPECT_EQ ((double) a["progress"], 0.46);
    EXPECT_TRUE (a["sample_rate"].isDouble());
    EXPECT_TRUE (a["bit_depth"].isString());
    // 100 for a.wav inside the folder plus 50 for mix.wav.
    EXPECT_EQ (CFSMgr::totalSize (tree), 150);

    // A second document: kept nodes are the same objects, order follows, missing ones go.
    f.deliver (statusMessage ("<store name=\"root\"><file name=\"new.wav\"/><dir name=\"Bounces\">"
                              "<file name=\"a.wav\" size=\"7\"/></dir></store>"));
    f.loop.pump();
    // Comparing ValueTrees with == tests whether they refer to the same node, not whether their
    // contents match. Code that holds a node or listens to it therefore keeps working after a new
    // list.
    EXPECT_EQ (f.mgr.getTree(), tree);
    EXPECT_EQ (f.mgr.getNode ("Bounces/a.wav"), a);
    EXPECT_EQ ((juce::int64) a["size"], 7);
    // The second list gives no duration for this file, so the old value must go and not linger
    // from the first list.
    EXPECT_FALSE (a.hasProperty ("duration_ms"));
    EXPECT_EQ (tree.getChild (0)["name"].toString(), "new.wav");
    EXPECT_FALSE (f.mgr.getNode ("mix.wav").isValid());
    // An empty path means the root itself. A trailing slash asks for a child with an empty name
    // and finds nothing.
    EXPECT_EQ (CFSMgr::findNodeByPath (tree, ""), tree);
    EXPECT_FALSE (CFSMgr::findNodeByPath (tree, "Bounces/").isValid());
    EXPECT_FALSE (CFSMgr::findNodeByPath (tree, "Bounces/none.wav").isValid());
}

TEST (CFSMgrTree, DocumentTypesOversizedAndBrokenDocumentsAreIgnored)
{
    Fixture f;
    // This good list is the state that every refused document below must leave untouched.
    f.deliver (statusMessage ("<dir name=\"root\"><file name=\"keep.wav\"/></dir>"));
    f.loop.pump();

    // In order: an entity declared in a document type, an entity declaration without one, an
    // attribute without a value, plain text, and a list that is too large. The last is well
    // formed, 600000 elements of 16 bytes each or about 9.6 MB, so its size is the only reason to
    // refuse it.
    const juce::String refused[] = {
        "<!DOCTYPE dir [<!ENTITY boom \"x\">]><dir name=\"root\"><file name=\"&boom;\"/></dir>",
        "<dir name=\"root\"><!ENTITY a \"b\"></dir>",
        "<dir name=\"root\"><file name=\"a\" size></dir>",
        "not a document",
        "<dir name=\"root\">" + juce::String::repeatedString ("<file name=\"x\"/>", 600000) + "</dir>",
    };

    for (auto& doc : refused)
    {
        f.deliver (statusMessage (doc));
        f.loop.pump();
        // The node must survive each document in turn. A refused list neither clears the tree nor
        // adds to it.
        EXPECT_TRUE (f.mgr.getNode ("keep.wav").isValid()) << doc.substring (0, 60);
        EXPECT_EQ (f.mgr.getTree().getNumChildren(), 1);
    }

    // Guards the last case: if the limit were raised above this size, the document would no longer
    // test it.
    EXPECT_GT (refused[4].getNumBytesAsUTF8(), CFSMgr::maxStatusBytes);
}

// Every faulty message of a server costs a log line: a server repeating one must not fill the log.
// Lines past the limit are counted, and the count is logged before the next line let through.
TEST (CFSMgrTree, LinesAServerCausesAreLimitedPerWindowAndTheRestCounted)
{
    Fixture f;
    double now = 1000.0;
    // The clock reads now by reference, so the test moves time by changing the variable and needs
    // no real waiting.
    f.mgr.setClock ([&now] { return now; });
    f.deliver (statusMessage ("<dir name=\"root\"><file name=\"a.wav\"/></dir>"));
    f.loop.pump();

    CapturingLogger log (" cfs mgr, ");
    const auto faulty = [] (int i)
    {
        // Every kind the limit covers, in turn: ASCII and other property names, broken file lists.
        switch (i % 3)
        {
            case 0:  return propertyMessage ("a.wav", "colour" + juce::String (i), "1");
            case 1:  return propertyMessage ("a.wav", juce::String::fromUTF8 ("f\xc3\xa4rbe") + juce::String (i), "1");
            default: return statusMessage ("not a document " + juce::String (i));
        }
    };

    for (int i = 0; i < 1000; ++i)
        f.deliver (faulty (i));

    // The clock stands still during the 1000 messages, so they all fall into one window and only
    // one burst is logged. The check must be fatal because the lines are indexed next.
    ASSERT_EQ (log.lines.size(), CFSMgr::serverLogBurst);
    EXPECT_EQ (log.lines[0], " cfs mgr, ignored property: colour0");
    EXPECT_EQ (log.lines[2], " cfs mgr, file list does not parse");

    // What the server sends still counts while its faults go unlogged.
    f.deliver (propertyMessage ("a.wav", "size", "77"));
    f.loop.pump();
    EXPECT_EQ ((juce::int64) f.mgr.getNode ("a.wav")["size"], 77);

    // One millisecond before the window ends, a fault is still dropped and counted.
    now += CFSMgr::serverLogWindowMs - 1.0;
    f.deliver (faulty (0));
    EXPECT_EQ (log.lines.size(), CFSMgr::serverLogBurst);

    // Now exactly one full window has passed, which is enough to open the next one. The single
    // fault adds two lines, the count of dropped lines and then its own.
    now += 1.0;
    f.deliver (faulty (0));
    ASSERT_EQ (log.lines.size(), CFSMgr::serverLogBurst + 2);
    // The first round dropped 1000 minus the burst, and the message sent just before the window
    // ended adds one more.
    EXPECT_EQ (log.lines[CFSMgr::serverLogBurst],
               " cfs mgr, " + juce::String (1000 - CFSMgr::serverLogBurst + 1) + " more lines about the server's messages were not logged");
    EXPECT_EQ (log.lines[CFSMgr::serverLogBurst + 1], " cfs mgr, ignored property: colour0");

    // A new window lets a full burst through again, and no count precedes it once reported.
    for (int i = 0; i < 2 * CFSMgr::serverLogBurst; ++i)
        f.deliver (faulty (3));

    // The count line does not use up the burst. The total is one burst from the first window, one
    // count line, and one burst from the second window, of which the earlier fault had already
    // taken one line.
    EXPECT_EQ (log.lines.size(), 2 * CFSMgr::serverLogBurst + 1);
}

// A server may update facts about a file but must not rename it or plant a local path through a
// property message.
TEST (CFSMgrTree, ServerPropertiesAreLimitedToTheFileFacts)
{
    Fixture f;
    f.deliver (statusMessage ("<dir name=\"root\"><file name=\"a.wav\"/></dir>"));
    f.loop.pump();

    struct Case { const char* property; const char* value; bool taken; };
    // The refused values include a path that climbs out of its folder and an absolute one. The
    // last name is refused because of its blank.
    const Case cases[] = {
        { "state", "bouncing", true }, { "progress", "0.333", true }, { "size", "123", true },
        { "name", "../../evil.wav", false }, { "local_path", "/etc/passwd", false }, { "bad name", "1", false },
    };

    for (auto& c : cases)
        f.deliver (propertyMessage ("a.wav", c.property, c.value));

    f.loop.pump();
    auto node = f.mgr.getNode ("a.wav");
    ASSERT_TRUE (node.isValid());
    // The refused name left the node under its old name, which is also why the lookup above still
    // finds it.
    EXPECT_EQ (node["name"].toString(), "a.wav");
    EXPECT_EQ (node["state"].toString(), "bouncing");
    EXPECT_EQ ((double) node["progress"], 0.33);
    EXPECT_EQ ((juce::int64) node["size"], 123);
    EXPECT_FALSE (node.hasProperty ("local_path"));
}

// Names, paths and values are read as bytes when they are plain ASCII and as text otherwise: both
// readings must give the same log lines, nodes and values.
TEST (CFSMgrTree, PropertyMessagesReadTheSameWhetherOrNotTheyArePlainAscii)
{
    Fixture f;
    // The tree holds names outside ASCII and a file without a name ahead of b.wav, so lookups have
    // to pass over a nameless sibling.
    f.deliver (statusMessage (juce::String::fromUTF8 ("<dir name=\"root\"><dir name=\"M\xc3\xa9lodie\"><file name=\"\xc3\xa4.wav\"/></dir>"
                                                      "<dir name=\"Takes\"><file/><file name=\"b.wav\"/></dir></dir>")));
    f.loop.pump();

    // One character more than a log line shows of a property name.
    const auto longName = juce::String::repeatedString ("n", 101);
    struct Case { juce::String property, logged; };
    // Control characters are logged as question marks. A name of 101 characters is cut to 100 plus
    // dots, and one of exactly 100 stays whole. The last case has 101 characters in 102 bytes and
    // keeps the accented letter and 99 more, so the limit counts characters, not bytes. The
    // literals are split before the letter e because it would otherwise be read as part of the hex
    // escape.
    const Case ignored[] = {
        { "bad\tname\x7f", "bad?name?" },
        { longName, longName.dropLastCharacters (1) + "..." },
        { longName.dropLastCharacters (1), longName.dropLastCharacters (1) },
        { juce::String::fromUTF8 ("gr\xc3\xb6\xc3\x9f" "e\n"), juce::String::fromUTF8 ("gr\xc3\xb6\xc3\x9f" "e?") },
        { juce::String::fromUTF8 ("\xc3\xa9") + juce::String::repeatedString ("x", 100), juce::String::fromUTF8 ("\xc3\xa9") + juce::String::repeatedString ("x", 99) + "..." },
    };

    {
        // The block ends the capture before the valid properties are sent.
        CapturingLogger log (" cfs mgr, ignored property: ");

        for (auto& c : ignored)
            f.deliver (propertyMessage ("Takes/b.wav", c.property, "1"));

        ASSERT_EQ (log.lines.size(), (int) std::size (ignored));

        for (int i = 0; i < log.lines.size(); ++i)
            EXPECT_EQ (log.lines[i], " cfs mgr, ignored property: " + ignored[i].logged);
    }

    // Leading blanks are skipped and reading stops at the first character that does not belong to
    // the number, so this gives -42. The value with a trailing umlaut below gives 7 by the same
    // rule on the text reading.
    f.deliver (propertyMessage ("Takes/b.wav", "size", " -42x"));
    f.deliver (propertyMessage ("Takes/b.wav", "sample_rate", "44100.5"));
    f.deliver (propertyMessage ("Takes/b.wav", "progress", "0.456"));
    f.deliver (propertyMessage (juce::String::fromUTF8 ("M\xc3\xa9lodie/\xc3\xa4.wav"), "size", juce::String::fromUTF8 ("7\xc3\xa4")));
    f.deliver (propertyMessage (juce::String::fromUTF8 ("M\xc3\xa9lodie/\xc3\xa4.wav"), "state", juce::String::fromUTF8 ("fertig \xe2\x9c\x93")));
    f.loop.pump();

    const auto b = f.mgr.getNode ("Takes/b.wav");
    ASSERT_TRUE (b.isValid());
    EXPECT_EQ ((juce::int64) b["size"], -42);
    EXPECT_EQ ((double) b["sample_rate"], 44100.5);
    EXPECT_EQ ((double) b["progress"], 0.46);

    const auto a = f.mgr.getNode (juce::String::fromUTF8 ("M\xc3\xa9lodie/\xc3\xa4.wav"));
    ASSERT_TRUE (a.isValid());
    EXPECT_EQ ((juce::int64) a["size"], 7);
    EXPECT_EQ (a["state"].toString(), juce::String::fromUTF8 ("fertig \xe2\x9c\x93"));
    // Empty path parts are not skipped: neither a trailing nor a doubled slash leads to a node.
    EXPECT_FALSE (f.mgr.getNode (juce::String::fromUTF8 ("M\xc3\xa9lodie/")).isValid());
    EXPECT_FALSE (f.mgr.getNode ("Takes//b.wav").isValid());

    // A name that is not a text is compared as its text, on either reading of the path.
    juce::ValueTree tree ("dir"), numbered ("dir");
    // This tree is built by hand because names from a server document arrive as text, while the
    // name of the second child here is the integer 7.
    tree.appendChild (juce::ValueTree ("file"), nullptr);
    tree.appendChild (numbered.setProperty ("name", 7, nullptr), nullptr);
    numbered.appendChild (juce::ValueTree ("file").setProperty ("name", juce::String::fromUTF8 ("\xc3\xbc"), nullptr), nullptr);
    // The first path is plain ASCII and the second is not, so both readings have to turn the
    // number into text before comparing.
    EXPECT_EQ (CFSMgr::findNodeByPath (tree, "7"), numbered);
    EXPECT_EQ (CFSMgr::findNodeByPath (tree, juce::String::fromUTF8 ("7/\xc3\xbc")), numbered.getChild (0));
    // Letters must match exactly: a plain u does not find the name with an umlaut.
    EXPECT_FALSE (CFSMgr::findNodeByPath (tree, "7/u").isValid());
    EXPECT_FALSE (CFSMgr::findNodeByPath (tree, "8").isValid());
}

TEST (CFSMgrTree, PeaksAreKeptOnlyWhenTheirCountsMatchTheData)
{
    Fixture f;
    // The counts and the number of floats are set separately, so a message can claim more or less
    // than it carries.
    auto peaks = [] (const char* path, int points, int channels, int floats)
    {
        auto msg = std::make_shared<ClientAudio::msg_base>();
        msg->set_id (ClientAudio::msg_base::AUDIO_FILE_PEAKS);
        auto* p = msg->mutable_audio_file_peaks();
        p->set_file_name (path);
        p->set_num_points (points);
        p->set_num_channels (channels);

        // Float i has the size 0.01 * i, negative at even places for a minimum and positive at odd
        // places for a maximum. Each expected value thus tells which float it was read from.
        for (int i = 0; i < floats; ++i)
            p->add_peaks (i % 2 == 0 ? -0.01f * (float) i : 0.01f * (float) i);

        return msg;
    };

    // 3 points of 2 channels with a minimum and a maximum each need 12 floats. The file is not in
    // the tree yet, and its peaks are kept all the same.
    f.deliver (peaks ("good.wav", 3, 2, 12));
    auto lists = f.mgr.findEntries ("good.wav");
    ASSERT_EQ (lists.size(), 2u);
    ASSERT_EQ (lists[0].size(), 3u);
    EXPECT_FLOAT_EQ (lists[1][0].min, -0.02f);   // point 0, channel 1: floats 2 and 3
    EXPECT_FLOAT_EQ (lists[1][0].max, 0.03f);
    // Point 2, channel 0 starts at float (2 * 2 + 0) * 2 = 8, so its maximum is float 9.
    EXPECT_FLOAT_EQ (lists[0][2].max, 0.09f);

    struct Case { int points, channels, floats; };

    // Some of these counts do match their data and must be refused for another reason. Zero
    // channels need no floats, and 65 channels need exactly the 130 given. With 0x40000000 points
    // and 4 channels the product is 2 to the power of 33, which would wrap to 0 in 32 bits and
    // agree with the empty data.
    for (auto c : { Case { 4, 2, 12 }, Case { -1, 2, 0 }, Case { 3, 0, 0 }, Case { 1, 65, 130 },
                    Case { 0x40000000, 4, 0 }, Case { 3, 2, 13 } })
    {
        f.deliver (peaks ("bad.wav", c.points, c.channels, c.floats));
        EXPECT_TRUE (f.mgr.findEntries ("bad.wav").empty()) << c.points << " x " << c.channels;
    }

    // A rename moves the peaks with the file.
    f.deliver (statusMessage ("<dir name=\"root\"><file name=\"good.wav\"/></dir>"));
    f.loop.pump();
    f.mgr.renameEntry ("good.wav", "better.wav");
    EXPECT_TRUE (f.mgr.findEntries ("good.wav").empty());
    EXPECT_EQ (f.mgr.findEntries ("better.wav").size(), 2u);
    // A message whose id was never set is reported by an exception, not silently dropped.
    EXPECT_THROW (f.deliver (std::make_shared<ClientAudio::msg_base>()), std::runtime_error);
}

TEST (CFSMgrTree, EditsChangeTheModelAndAskTheServer)
{
    Fixture f;
    f.connect();

    // The edits build on each other: every path below is the one the edit before it should have
    // produced.
    f.mgr.newDir ("", "Takes");
    f.mgr.moveEntry ("mix.wav", "Takes");
    f.mgr.renameEntry ("Takes/mix.wav", "final.wav");
    f.mgr.duplicateEntry ("Takes/final.wav");
    f.mgr.deleteEntry ("Bounces/Take.wav");
    f.mgr.moveEntry ("Bounces", "Bounces/Set B");    // a folder cannot go into itself
    f.mgr.newDir ("", "../up");                       // refused: nothing sent
    f.mgr.renameEntry ("Takes/final.wav", "a:b.wav");

    // These checks come before settle(), so they show the manager's own changes to the model and
    // not the server's answer.
    EXPECT_TRUE (f.mgr.getNode ("Takes/final.wav").isValid());
    EXPECT_FALSE (f.mgr.getNode ("Bounces/Take.wav").isValid());
    EXPECT_TRUE (f.mgr.getNode ("Bounces/Set B").isValid());

    f.loop.settle();
    EXPECT_TRUE (f.loop.store.findAudio ("Takes/final.wav").has_value());
    EXPECT_TRUE (f.loop.store.hasNode ("Takes/final copy.wav"));
    EXPECT_FALSE (f.loop.store.hasNode ("../up"));
    EXPECT_TRUE (f.mgr.getNode ("Takes/final copy.wav").isValid());   // arrives with the server's list
    EXPECT_FALSE (f.mgr.getNode ("Takes/a:b.wav").isValid());

    // Indexed by message id, so the array has to be larger than any id the server receives.
    int ids[70] {};

    for (auto& m : f.loop.receivedByServer())
        ++ids[m->id()];

    EXPECT_EQ (ids[ClientAudio::msg_base::AUDIO_FILE_NEW_DIR], 1);
    // The second move is the folder into its own child: it is sent although the model stays as it
    // was. The invalid names for a new folder and a rename, by contrast, are not sent, which
    // leaves those counts at 1.
    EXPECT_EQ (ids[ClientAudio::msg_base::AUDIO_FILE_MOVE], 2);
    EXPECT_EQ (ids[ClientAudio::msg_base::AUDIO_FILE_RENAME], 1);
    EXPECT_EQ (ids[ClientAudio::msg_base::AUDIO_FILE_DUPLICATE], 1);
    EXPECT_EQ (ids[ClientAudio::msg_base::AUDIO_FILE_DELETE], 1);
}

TEST (CFSMgrTransfers, UploadedWavAndAiffComeBackBitExactWithPeaks)
{
    Fixture f;
    f.connect();

    // The two files differ in channels, sample rate, bit depth and format, so a value carried over
    // from one transfer to the next would show.
    auto wav = StandinFileStore::makeTone (2, 48000, 24, 70000);
    auto aiff = StandinFileStore::makeTone (1, 44100, 16, 50000);
    auto wavFile = f.temp.dir.getChildFile ("take.wav");
    auto aiffFile = f.temp.dir.getChildFile ("take.aiff");
    ASSERT_TRUE (writeAudioFile (wavFile, wav, false));
    ASSERT_TRUE (writeAudioFile (aiffFile, aiff, true));

    f.mgr.queueUpload (wavFile.getFullPathName(), "Uploads/take.wav");
    f.mgr.queueUpload (aiffFile.getFullPathName(), "take.aiff");
    f.mgr.queueUpload (aiffFile.getFullPathName(), "take.aiff");   // already queued: ignored
    EXPECT_EQ (f.mgr.uploadBatchSize, 2);
    EXPECT_TRUE (f.mgr.hasUploadJob());

    // Both conditions are needed: the node arrives with the server's list, while the job ends in
    // the manager.
    ASSERT_TRUE (f.loop.waitUntil ([&] { return f.mgr.getNode ("take.aiff").isValid() && ! f.mgr.hasUploadJob(); }));
    f.loop.settle();
    // The batch counters go back to zero once the last upload is done, so the next batch starts
    // its progress afresh.
    EXPECT_EQ (f.mgr.uploadBatchSize, 0);
    EXPECT_EQ (f.mgr.uploadBatchDone, 0);

    // What the server stored, and the ids: uploads count from 0.
    ASSERT_TRUE (f.loop.store.findAudio ("Uploads/take.wav").has_value());
    EXPECT_TRUE (f.loop.store.findAudio ("Uploads/take.wav")->samples == wav.samples);
    std::vector<int> startIds;

    for (auto& m : f.loop.receivedByServer())
        if (m->id() == ClientAudio::msg_base::AUDIO_FILE_CMD && m->audio_file_cmd().cmd() == 0)
        {
            startIds.push_back (m->audio_file_cmd().transfer_id());
            EXPECT_GT (m->audio_file_cmd().total_samples(), 0);
        }

    // The ids follow the order of the queue, and the ignored duplicate did not use one up.
    EXPECT_EQ (startIds, (std::vector<int> { 0, 1 }));

    // Download both again; the second into a sub-folder.
    f.mgr.queueDownload ("Uploads/take.wav");
    f.mgr.downloadIntoSubfolder ("take.aiff", "Set A/Day 1");
    // The state is set as soon as the download is queued, before any data arrives.
    EXPECT_EQ (f.mgr.getNode ("take.aiff")["state"].toString(), "pending");
    ASSERT_TRUE (f.loop.waitUntil ([&] { return queuedDownloads (f.mgr) == 0; }));
    f.loop.settle();

    // A plain download drops the server's folder and lands directly in the download folder. The
    // other one goes into the sub-folders that were asked for, which did not exist before.
    auto gotWav = readAudioFile (f.downloads.getChildFile ("take.wav"));
    auto gotAiff = readAudioFile (f.downloads.getChildFile ("Set A/Day 1/take.aiff"));
    ASSERT_TRUE (gotWav.has_value());
    ASSERT_TRUE (gotAiff.has_value());
    EXPECT_TRUE (gotWav->samples == wav.samples);
    EXPECT_EQ (gotWav->format.bitsPerSample, 24);
    EXPECT_TRUE (gotAiff->samples == aiff.samples);
    EXPECT_EQ (gotAiff->format.sampleRate, 44100);
    EXPECT_TRUE (readPeaksFile (peaksFileFor (f.downloads.getChildFile ("take.wav"))).has_value());
    EXPECT_EQ (f.mgr.findEntries ("Uploads/take.wav").size(), 2u);   // the server's peaks
    // A finished download leaves neither a state on the node nor a remembered target folder, so a
    // later download of the same file starts without either.
    EXPECT_FALSE (f.mgr.getNode ("take.aiff").hasProperty ("state"));
    EXPECT_TRUE (f.mgr.downloadTargets.empty());
    EXPECT_EQ (f.countMessages (CFSMgrText::downloadWriteFailed), 0);
    EXPECT_EQ (f.loop.errors.load(), 0);
}

TEST (CFSMgrTransfers, CancellingARunningUploadTakesItsDataOutAndWritesTheCancelAtOnce)
{
    Fixture f;
    f.connect();
    auto file = f.temp.dir.getChildFile ("long.wav");
    // A minute of stereo is about 11.5 MB, enough to fill the queue long before the upload could
    // finish.
    ASSERT_TRUE (writeAudioFile (file, StandinFileStore::makeTone (2, 48000, 16, 48000 * 60), false));
    auto other = f.temp.dir.getChildFile ("other.wav");
    ASSERT_TRUE (writeAudioFile (other, StandinFileStore::makeTone (1, 8000, 16, 8000), false));

    f.loop.holdServer (true);   // a slow link: the queue fills up
    f.mgr.queueUpload (file.getFullPathName(), "long.wav");
    f.mgr.queueUpload (other.getFullPathName(), "queued.wav");
    f.mgr.queueUpload (other.getFullPathName(), "second.wav");
    // Uploads are cancelled by their server path. The same local file is queued once more as
    // second.wav, and that one must stay.
    f.mgr.cancelUpload ("queued.wav");   // a queued one only leaves the queue
    EXPECT_EQ (f.mgr.uploadBatchSize, 2);

    ASSERT_TRUE (f.loop.waitUntil ([&] { return f.loop.queuedMessages() > UploadThread::pauseAboveQueued; }));
    // Gives the uploader time to run past the mark if it did not pause.
    juce::Thread::sleep (50);
    EXPECT_LE (f.loop.queuedMessages(), UploadThread::pauseAboveQueued + 2);   // the uploader waits

    f.mgr.cancelUpload ("long.wav");
    EXPECT_EQ (f.loop.queuedMessages() > 0, true);   // START (and the next upload) may wait; no data of id 0
    // The cancel has to bypass the held queue, otherwise the server would learn of it only after
    // the data ahead of it.
    auto written = f.loop.writtenAtOnce();
    ASSERT_EQ (written.size(), 1u);
    EXPECT_EQ (written[0]->audio_file_cmd().cmd(), ClientAudio::msg_audio_file_cmd::CANCEL_TRANSFER);
    EXPECT_EQ (written[0]->audio_file_cmd().transfer_id(), 0);
    EXPECT_EQ (written[0]->audio_file_cmd().file_name(), "long.wav");

    f.loop.holdServer (false);
    ASSERT_TRUE (f.loop.waitUntil ([&] { return ! f.mgr.hasUploadJob() && f.loop.idle(); }));

    int dataOfCancelled = 0;

    // The server was held from before the first upload began, so any data of id 0 it receives now
    // must have stayed in the queue after the cancel.
    for (auto& m : f.loop.receivedByServer())
        if (m->id() == ClientAudio::msg_base::AUDIO_FILE_DATA && m->audio_file_data().transfer_id() == 0)
            ++dataOfCancelled;

    EXPECT_LE (dataOfCancelled, 0);
    EXPECT_FALSE (f.loop.store.findAudio ("long.wav").has_value());
    EXPECT_FALSE (f.loop.store.findAudio ("queued.wav").has_value());
    EXPECT_TRUE (f.loop.store.findAudio ("second.wav").has_value());
    EXPECT_EQ (f.loop.store.cancelledTransfers(), (std::vector<int> { 0 }));
    EXPECT_EQ (f.mgr.uploadBatchSize, 0);
    EXPECT_EQ (f.mgr.uploadBatchDone, 0);
}

TEST (CFSMgrTransfers, AShortDownloadLeavesNoPartialFileAndKeepsTheEarlierOne)
{
    Fixture f;
    f.connect();
    auto earlier = f.downloads.getChildFile ("mix.wav");
    // Plain text in place of audio: any write to this file, even by a complete download, would
    // change what is read back.
    earlier.replaceWithText ("the user's own mix");
    f.loop.store.shortDownload = true;

    f.mgr.queueDownload ("mix.wav");
    f.mgr.queueDownload ("Bounces/Bounce 1.wav");
    ASSERT_TRUE (f.loop.waitUntil ([&] { return queuedDownloads (f.mgr) == 0; }));
    f.loop.settle();

    EXPECT_EQ (earlier.loadFileAsString(), "the user's own mix");
    EXPECT_FALSE (earlier.getSiblingFile ("mix.wav.part").exists());
    EXPECT_FALSE (peaksFileFor (earlier).exists());
    // The failure is reported with its kind and file name, so the second short download does not
    // add to this count.
    EXPECT_EQ (f.countMessages (CFSMgr::TransferFailure { CFSMgr::TransferFailure::Kind::downloadIncomplete, "mix.wav" }.toMessage()), 1);
    EXPECT_EQ (f.countMessages (CFSMgrText::downloadWriteFailed), 0) << "the folder is not to blame";
    EXPECT_EQ (f.loop.store.downloadRequests(), 2);   // the queue goes on
    EXPECT_FALSE (f.mgr.getNode ("mix.wav").hasProperty ("state"));
}

TEST (CFSMgrTransfers, UnsafeServerNamesAreRefusedAndNothingIsWrittenOutsideTheFolder)
{
    Fixture f;
    f.loop.store.loadDefaultFixture();
    // The names must be in the store before connect() sends the list, and the default files too,
    // because connect() waits for mix.wav.
    f.loop.store.addUnsafeNames();
    f.connect (false);

    // Lies next to the download folder, where a name that climbs one level would end up. It is
    // still inside the temporary folder, so a failing test leaves nothing behind elsewhere.
    auto outside = f.temp.dir.getChildFile ("evil.wav");

    for (auto& name : StandinFileStore::unsafeNames())
        f.mgr.queueDownload (name);

    // A harmless file after the refused ones shows that a refusal does not block the queue.
    f.mgr.queueDownload ("mix.wav");
    ASSERT_TRUE (f.loop.waitUntil ([&] { return queuedDownloads (f.mgr) == 0; }));
    f.loop.settle();

    EXPECT_FALSE (outside.exists());
    auto written = f.downloads.findChildFiles (juce::File::findFilesAndDirectories, true, "*");
    juce::StringArray names;

    for (auto& w : written)
        names.add (w.getRelativePathFrom (f.downloads));

    names.sort (false);
    // Comparing the whole recursive listing also catches a file or folder created under an
    // unexpected name.
    EXPECT_EQ (names.joinIntoString (","), "mix.wav,mix.wav.peaks");
    const auto refusal = juce::String (CFSMgrText::transferFailed) + "name refused: ";
    EXPECT_EQ (f.countMessages (refusal), 3);

    // Unsafe sub-folders for bounce downloads are refused the same way.
    f.mgr.downloadIntoSubfolder ("mix.wav", "../../x");
    // The refusal comes at once, without waiting for the server, and no target folder may be
    // remembered for the file.
    EXPECT_EQ (f.countMessages (refusal + "../../x"), 1);
    EXPECT_TRUE (f.mgr.downloadTargets.empty());
}

TEST (CFSMgrTransfers, NamesThisPlatformAllowsAreDownloadedWhateverAnotherForbids)
{
    Fixture f;
    f.loop.store.loadDefaultFixture();
    // The length includes the four bytes of the extension. 251 is the shortest name for which a
    // five-byte suffix passes the limit, as 251 + 5 = 256.
    const auto longName = [] (int bytes) { return juce::String::repeatedString ("x", bytes - 4) + ".wav"; };
    const auto tone = StandinFileStore::makeTone (1, 48000, 16, 2000);

    // Device names and trailing blanks or dots are Windows rules; names of up to 255 bytes
    // leave no room for a ".part" suffix.
    struct Case { juce::String name; bool downloaded; };
    const Case cases[] = {
        { "Aux.wav", ! platformReservesDeviceNames() }, { "Con.wav", ! platformReservesDeviceNames() },
        { "Nul.wav", ! platformReservesDeviceNames() }, { "Com1.wav", ! platformReservesDeviceNames() },
        { "take ", ! platformReservesDeviceNames() },   { "take.", ! platformReservesDeviceNames() },
        { longName (251), true },                       { longName (255), true },
    };

    for (auto& c : cases)
        f.loop.store.addFile (c.name, tone);

    f.connect (false);

    for (auto& c : cases)
        f.mgr.queueDownload (c.name);

    ASSERT_TRUE (f.loop.waitUntil ([&] { return queuedDownloads (f.mgr) == 0; }));
    f.loop.settle();

    for (auto& c : cases)
    {
        // The two long names look alike when cut to 20 characters, so the byte count tells them
        // apart.
        SCOPED_TRACE (c.name.substring (0, 20) + " (" + juce::String ((int) c.name.getNumBytesAsUTF8()) + " bytes)");
        const auto local = f.downloads.getChildFile (c.name);
        EXPECT_EQ (local.existsAsFile(), c.downloaded);

        if (c.downloaded)
            EXPECT_TRUE (readAudioFile (local)->samples == tone.samples);
    }

    // Names too long for the suffix need another name for their partial file, and none may remain
    // under the usual one.
    EXPECT_TRUE (f.downloads.findChildFiles (juce::File::findFiles, false, "*.part").isEmpty());
    EXPECT_EQ (f.countMessages (CFSMgrText::downloadWriteFailed), 0);
}

TEST (CFSMgrTransfers, ATransferThatWasNotRequestedIsIgnored)
{
    Fixture f;
    f.connect();
    f.loop.store.unrequestedTransfer = true;
    f.mgr.queueDownload ("Bounces/Take.wav");
    ASSERT_TRUE (f.loop.waitUntil ([&] { return queuedDownloads (f.mgr) == 0; }));
    f.loop.settle();

    // mix.wav was never queued, so finding it would mean that the stray transfer had been written
    // to disk. The requested file must still arrive.
    EXPECT_FALSE (f.downloads.getChildFile ("mix.wav").exists());
    EXPECT_TRUE (f.downloads.getChildFile ("Take.wav").existsAsFile());
}

TEST (CFSMgrTransfers, DownloadFilesTakesTheFolderFilesIntoItsOwnLocalFolder)
{
    Fixture f;
    f.connect();
    f.mgr.downloadFiles ("Bounces");
    f.mgr.downloadFiles ("No Such Folder");
    // Waits for the request count as well as the empty queue. The unknown folder must not add a
    // request, or the count would pass 3 and the wait would fail.
    ASSERT_TRUE (f.loop.waitUntil ([&] { return f.loop.store.downloadRequests() == 3 && queuedDownloads (f.mgr) == 0; }));

    auto folder = f.downloads.getChildFile ("Bounces");
    EXPECT_TRUE (folder.getChildFile ("Bounce 1.wav").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Bounce 2.wav").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Take.wav").existsAsFile());
    // Only files directly in the folder are taken; its sub-folders are left out.
    EXPECT_FALSE (folder.getChildFile ("Set B").exists());
}

TEST (CFSMgrJobs, BouncesCountAsRunningFromTheRequestUntilTheFlagsAreCleared)
{
    Fixture f;
    f.connect();
    EXPECT_FALSE (f.mgr.isBouncing());

    // Nothing has reached the server yet, so the request alone must count as running.
    f.mgr.setBounceRequested();
    EXPECT_TRUE (f.mgr.isBouncing());

    // Keeps the bounce unfinished until stepBounce() is called, so the state in between can be
    // observed.
    f.loop.store.completeBouncesAtOnce = false;
    ClientAudio::msg_base start;
    start.set_id (ClientAudio::msg_base::START_FILE_SET_BOUNCE);
    start.mutable_start_file_set_bounce()->set_file_set_dir ("Set A");
    f.loop.store.handle (start);
    // With the flags gone, the check that follows can only succeed through the nodes in the tree.
    f.mgr.clearBounceFlags();
    ASSERT_TRUE (f.loop.waitUntil ([&] { return f.mgr.getNode ("Bounces/Set A/Bounce 1.wav").isValid(); }));
    EXPECT_TRUE (f.mgr.isBouncing());   // a node under "Bounces" is bouncing

    // Steps until the store reports that nothing is left to do.
    while (f.loop.store.stepBounce()) {}
    ASSERT_TRUE (f.loop.waitUntil ([&] { return f.loop.completeBounces.load() == 1; }));
    f.loop.settle();
    f.mgr.clearBounceFlags();
    // Needs both: the flags are cleared and no node is still marked as bouncing.
    EXPECT_FALSE (f.mgr.isBouncing());
    EXPECT_GT ((juce::int64) f.mgr.getNode ("Bounces/Set A/Bounce 1.wav")["duration_ms"], 0);
    EXPECT_EQ (f.mgr.findEntries ("Bounces/Set A/Bounce 1.wav").size(), 2u);
}

TEST (CFSMgrJobs, ALostLinkDropsEveryTransferAndItsPartialFile)
{
    Fixture f;
    f.connect();
    auto file = f.temp.dir.getChildFile ("long.wav");
    ASSERT_TRUE (writeAudioFile (file, StandinFileStore::makeTone (2, 48000, 16, 48000 * 60), false));

    f.loop.holdServer (true);
    f.mgr.queueUpload (file.getFullPathName(), "long.wav");
    f.mgr.queueDownload ("mix.wav");
    // More than 50 queued messages show that the upload is under way, so the loss hits a transfer
    // in progress.
    ASSERT_TRUE (f.loop.waitUntil ([&] { return f.loop.queuedMessages() > 50; }));

    std::atomic<bool> lost { false };
    // The loss is handled on the session thread. The flag is set after the call, so the checks
    // below cannot run before it has returned.
    f.loop.postToSession ([&] { f.mgr.connectionLost(); lost = true; });
    ASSERT_TRUE (f.loop.waitUntil ([&] { return lost.load(); }));

    EXPECT_FALSE (f.mgr.getTree().isValid());
    EXPECT_FALSE (f.mgr.hasUploadJob());
    // connect() had brought these peaks, so they must have been dropped along with the tree.
    EXPECT_TRUE (f.mgr.findEntries ("mix.wav").empty());
    EXPECT_EQ (f.mgr.uploadBatchSize, 0);
    EXPECT_EQ (queuedDownloads (f.mgr), 0);
    // Counts every file, so a partial one is caught under whatever name it was written.
    EXPECT_EQ (f.downloads.getNumberOfChildFiles (juce::File::findFiles, "*"), 0);
}

// A lost link stops the running upload, whose end reaches the session thread only after the
// loss has been handled; upload ids count from 0 again on the next link, so that late report
// must not end an upload queued in the meantime (it would stop it and count it as done).
TEST (CFSMgrJobs, TheLateEndOfAnUploadCutOffByALostLinkLeavesTheNextUploadRunning)
{
    Fixture f;
    f.connect();
    auto file = f.temp.dir.getChildFile ("long.wav");
    const auto take = StandinFileStore::makeTone (2, 48000, 16, 48000 * 60);
    ASSERT_TRUE (writeAudioFile (file, take, false));

    f.loop.holdServer (true);
    f.mgr.queueUpload (file.getFullPathName(), "cut.wav");
    ASSERT_TRUE (f.loop.waitUntil ([&] { return f.loop.queuedMessages() > 50; }));

    std::atomic<bool> lost { false };
    // Both calls share one task on the session thread. The end of the first upload is handled on
    // that thread too, so it can only arrive once the next upload is queued, which is the order
    // under test.
    f.loop.postToSession ([&]
    {
        f.mgr.connectionLost();
        f.mgr.queueUpload (file.getFullPathName(), "next.wav");
        lost = true;
    });
    ASSERT_TRUE (f.loop.waitUntil ([&] { return lost.load(); }));
    // Lets the late report arrive. The server is still held, so the new upload cannot have
    // finished by itself, and a missing job would mean that the report had ended it.
    f.loop.settle();
    EXPECT_TRUE (f.mgr.hasUploadJob());

    f.loop.holdServer (false);
    // The whole minute of audio has to pass through now, hence the longer limit for the wait.
    ASSERT_TRUE (f.loop.waitUntil ([&] { return ! f.mgr.hasUploadJob() && f.loop.idle(); }, 30000));
    ASSERT_TRUE (f.loop.store.findAudio ("next.wav").has_value());
    // Comparing all samples shows that the upload was neither cut short nor mixed with data left
    // from the first one.
    EXPECT_TRUE (f.loop.store.findAudio ("next.wav")->samples == take.samples);
    EXPECT_FALSE (f.loop.store.findAudio ("cut.wav").has_value());
    EXPECT_EQ (f.mgr.uploadBatchSize, 0);
    EXPECT_EQ (f.mgr.uploadBatchDone, 0);
}
