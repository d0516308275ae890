/*
 * Checks how settings reach the disk: a write replaces the old file whole or leaves it alone, and
 * a file set aside keeps a name of its own. The results are judged from outside, by file contents,
 * a hard link to the old data and the names left in the folder.
 */
#include "infra/tests/InfraTestSupport.h"
#include "infra/SettingsFile.h"

#include <unistd.h>

using namespace infra_test;

namespace
{
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        // Hidden files too: the temporary files are.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());

        // Folder listings come in no fixed order, and the caller compares the result as a list.
        names.sort (false);
        return names;
    }
}

TEST (SettingsFile, aWriteReplacesTheFileWholeOrNotAtAll)
{
    TempFolder tmp;
    const auto file = tmp.child ("prefs/settings.xml");
    juce::XmlElement doc ("Settings");
    doc.setAttribute ("level", 1);

    ASSERT_TRUE (SettingsFile::writeXml (doc, file)) << "the folder is created";
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Settings level=\"1\"/>"));

    // A second name on the old file's data: a write in place would change what it reads.
    const auto oldName = tmp.child ("prefs/old.xml");
    ASSERT_EQ (::link (file.getFullPathName().toRawUTF8(), oldName.getFullPathName().toRawUTF8()), 0);
    const auto before = file.loadFileAsString();

    doc.setAttribute ("level", 2);
    ASSERT_TRUE (SettingsFile::writeXml (doc, file));
    EXPECT_TRUE (file.loadFileAsString().contains ("level=\"2\""));
    EXPECT_EQ (oldName.loadFileAsString(), before) << "the new text went to a new file, renamed over the old name";

    // A write that fails half way (a full disk, a crash) leaves the old file as it was.
    const auto current = file.loadFileAsString();
    // The callback writes part of a document and then returns false, which must drop that part and
    // make writeAtomically return false too.
    EXPECT_FALSE (SettingsFile::writeAtomically (file, [] (juce::OutputStream& out)
    {
        out.writeString ("<Settings level=");
        return false;
    }));
    EXPECT_EQ (file.loadFileAsString(), current);
    EXPECT_EQ (namesIn (tmp.child ("prefs")), juce::StringArray ("old.xml", "settings.xml")) << "no temporary file is left";

    // A folder that cannot be made: nothing is written, false.
    tmp.child ("blocked").replaceWithText ("a file where the folder should be");
    EXPECT_FALSE (SettingsFile::writeXml (doc, tmp.child ("blocked/settings.xml")));
}

TEST (SettingsFile, filesKeptAsideAreNeverReplacedByLaterOnes)
{
    TempFolder tmp;
    const auto file = tmp.child ("presets.xml");

    EXPECT_EQ (SettingsFile::keepAside (file), juce::File()) << "nothing to keep";

    const char* const texts[] = { "<Presets><Pre", "<!DOCTYPE x><Presets/>", "" };
    const char* const keptAs[] = { "presets.xml.unreadable", "presets.xml (2).unreadable", "presets.xml (3).unreadable" };

    // Each round creates the same name again, so the later ones find the earlier kept files in
    // their way and must move on to "(2)" and "(3)".
    for (int i = 0; i < 3; ++i)
    {
        file.replaceWithText (texts[i]);
        const auto kept = SettingsFile::keepAside (file);
        EXPECT_EQ (kept, tmp.child (keptAs[i]));
        EXPECT_FALSE (file.exists()) << "the name is free for a fresh file";
    }

    // Read only after the last round, since a later keepAside could have overwritten an earlier
    // file. The empty third file is kept like the others.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (tmp.child (keptAs[i]).loadFileAsString(), texts[i]) << keptAs[i];
}
