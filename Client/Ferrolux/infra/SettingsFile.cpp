#include "infra/SettingsFile.h"

#include "infra/SafeNames.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace
{
    /** After a rename the folder's entry is flushed too, so the new name survives a power cut. */
    void syncFolder (const juce::File& folder)
    {
       #if ! JUCE_WINDOWS
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd >= 0)
        {
            ::fsync (fd);
            ::close (fd);
        }
       #else
        juce::ignoreUnused (folder);
       #endif
    }

    enum class MoveResult { moved, taken, failed };

    /** Moves from to to unless to exists; never replaces it, even when another process takes
        the name in between. */
    MoveResult moveWithoutReplacing (const juce::File& from, const juce::File& to)
    {
        if (to.exists() || to.isSymbolicLink())
            return MoveResult::taken;

       #if ! JUCE_WINDOWS
        // A hard link fails when the name is taken; the old name goes only once the new one holds the file.
        if (::link (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
            return ::unlink (from.getFullPathName().toRawUTF8()) == 0 ? MoveResult::moved : MoveResult::failed;

        if (errno == EEXIST)
            return MoveResult::taken;
       #endif

        // Folders without hard links: a plain rename of a name just seen free.
        return from.moveFileTo (to) ? MoveResult::moved : MoveResult::failed;
    }
}

bool SettingsFile::writeXml (const juce::XmlElement& xml, const juce::File& file)
{
    return writeAtomically (file, [&xml] (juce::OutputStream& out)
    {
        xml.writeTo (out, juce::XmlElement::TextFormat());
        return true;
    });
}

bool SettingsFile::writeAtomically (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write)
{
    if (file == juce::File() || ! file.getParentDirectory().createDirectory().wasOk())
        return false;

    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! write (out))
            return false;

        out.flush();   // on POSIX also an fsync

        if (out.getStatus().failed())
            return false;
    }

    if (! temp.overwriteTargetFileWithTemporary())
        return false;

    syncFolder (file.getParentDirectory());
    return true;
}

juce::File SettingsFile::keepAside (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    const auto first = file.getSiblingFile (file.getFileName() + ".unreadable");

    switch (moveWithoutReplacing (file, first))
    {
        case MoveResult::moved:  return first;
        case MoveResult::failed: return {};
        case MoveResult::taken:  break;
    }

    // Numbered names, each checked again at the move itself.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto next = firstFreeSibling (first);

        if (next == juce::File())
            return {};

        switch (moveWithoutReplacing (file, next))
        {
            case MoveResult::moved:  return next;
            case MoveResult::failed: return {};
            case MoveResult::taken:  break;
        }
    }

    return {};
}
