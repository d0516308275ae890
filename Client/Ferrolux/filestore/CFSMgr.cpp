/*
 * Keeps the client's copy of the server's file tree and waveform peaks, and runs one download and
 * one upload at a time from two queues. User actions change the tree at once where they can and
 * send a command through link; server messages enter by handleMessage, are checked, and reach the
 * tree as edits posted to treeExecutor. The lock guards the shared state and is taken again by
 * nested calls. Posted edits carry a generation, so those from before connectionLost are dropped.
 * finishDownload and uploadFinished each start the next transfer, and listeners hear of changes
 * and failures by action messages.
 */
#include "filestore/CFSMgr.h"

#include "ClientAudioIntf.pb.h"
#include "infra/SafeNames.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>

namespace
{
    const juce::Identifier nameId ("name"), stateId ("state"), progressId ("progress"), sizeId ("size");
    const juce::Identifier dirType ("dir"), fileType ("file");
    const juce::Identifier durationId ("duration_ms"), samplesId ("samples"), startSampleId ("start_sample"),
                           totalSamplesId ("total_samples"), sampleRateId ("sample_rate");
    const juce::String bouncesFolder ("Bounces"), bouncingState ("bouncing"), uploadingState ("uploading");
    const juce::String treeUpdatedText (CFSMgrText::fileTreeUpdated);

    // These two limits bound the recursion and the memory that one file list from the server can
    // cause.
    constexpr int maxTreeDepth = 64;
    constexpr int maxTreeNodes = 200000;

    /** The properties a server message may set, as bytes with their lengths. */
    constexpr struct { const char* text; size_t length; } serverPropertyNames[]
    {
        { "state", 5 }, { "progress", 8 }, { "created_at", 10 }, { "duration_ms", 11 }, { "samples", 7 },
        { "start_sample", 12 }, { "total_samples", 13 }, { "sample_rate", 11 }, { "bit_depth", 9 },
        { "num_channels", 12 }, { "size", 4 }
    };

    const juce::StringArray& serverProperties()
    {
        // Built once, in the order of serverPropertyNames, so an index found here or by
        // serverPropertyIndex also fits serverPropertyId.
        static const auto names = []
        {
            juce::StringArray a;

            for (auto& name : serverPropertyNames)
                a.add (juce::String (name.text, name.length));

            return a;
        }();

        return names;
    }

    /** The identifier of each server property, in the order of serverProperties(). */
    const juce::Identifier& serverPropertyId (int index)
    {
        // Kept for the life of the program, as making an Identifier means a lookup in JUCE's
        // shared string pool.
        static const auto ids = []
        {
            std::vector<juce::Identifier> v;

            for (auto& name : serverProperties())
                v.emplace_back (name);

            return v;
        }();

        return ids[(size_t) index];
    }

    bool isNumericProperty (const juce::Identifier& property)
    {
        // The other server properties, bit_depth and num_channels among them, stay texts in the
        // tree.
        return property == progressId || property == durationId || property == samplesId || property == startSampleId
            || property == totalSamplesId || property == sizeId || property == sampleRateId;
    }

    /** The value of a numeric property (isNumericProperty) read from text. */
    juce::var numericValue (const juce::Identifier& property, juce::CharPointer_UTF8 text)
    {
        if (property == progressId)
        {
            // Rounded to two decimals: 33.337 becomes 33.34. Infinities and NaN become 0, so they
            // do not reach the tree.
            const auto v = readDouble (text);
            return std::isfinite (v) ? std::round (v * 100.0) / 100.0 : 0.0;
        }

        if (property == sampleRateId)
        {
            const auto v = readDouble (text);
            return std::isfinite (v) ? v : 0.0;
        }

        // Reads the whole number at the front of the text: "12.7" gives 12, and a text that does
        // not start with a number gives 0.
        return text.getIntValue64();
    }

    juce::var typedValue (const juce::Identifier& property, const juce::String& text)
    {
        return isNumericProperty (property) ? numericValue (property, text.getCharPointer()) : juce::var (text);
    }

    /** True when the zero-terminated text holds only ASCII: juce::String then keeps its bytes as
        they are and compares them one for one. Other texts go through juce::String, whose
        decoding is lenient on malformed UTF-8. */
    bool isAscii (const char* text) noexcept
    {
        for (; *text != 0; ++text)
            if ((unsigned char) *text >= 0x80)
                return false;

        return true;
    }

    /** The index of an ASCII name in serverProperties(), or -1. */
    int serverPropertyIndex (const char* name) noexcept
    {
        // At most two names share a length: only those are compared.
        constexpr size_t maxLength = 13;
        // For each length, the indexes of the names that have it, -1 where a place is free. Length
        // 11 holds 3 and 7, for duration_ms and sample_rate.
        struct ByLength { int index[maxLength + 1][2]; };

        static constexpr auto byLength = []
        {
            ByLength t {};

            // Zero cannot mark a free place, because it is the index of "state".
            for (auto& entry : t.index)
                entry[0] = entry[1] = -1;

            for (int i = 0; i < (int) std::size (serverPropertyNames); ++i)
            {
                const auto length = serverPropertyNames[i].length;

                if (length > maxLength || t.index[length][1] >= 0)
                    throw std::logic_error ("more names of one length than the table holds");   // fails the build

                auto& entry = t.index[length];
                entry[entry[0] < 0 ? 0 : 1] = i;
            }

            return t;
        }();

        const auto length = std::strlen (name);

        // Must come before the lookup, since a longer name would index past the table.
        if (length > maxLength)
            return -1;

        // The table row already guarantees equal lengths, so comparing length bytes compares the
        // whole names.
        for (auto i : byLength.index[length])
            if (i >= 0 && std::memcmp (serverPropertyNames[i].text, name, length) == 0)
                return i;

        return -1;
    }

    /** text == the ASCII bytes [begin, end), compared as juce::String compares. */
    bool sameText (juce::CharPointer_UTF8 text, const char* begin, const char* end) noexcept
    {
        // A name shorter than the segment yields its terminating 0 here, which differs from the
        // segment's byte, so the loop ends before reading past it.
        for (auto* b = begin; b != end; ++b)
            if (text.getAndAdvance() != (juce::juce_wchar) (unsigned char) *b)
                return false;

        // The name must end where the segment does; otherwise "Takes" would match the segment
        // "Take".
        return text.getAndAdvance() == 0;
    }

    /** node.getChildWithProperty (nameId, the ASCII segment [begin, end)), without making a text of
        the segment unless a name is not a text. */
    juce::ValueTree childNamed (const juce::ValueTree& node, const char* begin, const char* end)
    {
        // Children are tried in order and the first match wins, so of two with the same name the
        // earlier is found.
        for (int i = 0; i < node.getNumChildren(); ++i)
        {
            auto child = node.getChild (i);
            const auto* name = child.getPropertyPointer (nameId);

            if (name == nullptr)
                continue;   // no name never equals a text

            if (name->isString() ? sameText (name->toString().getCharPointer(), begin, end)
                                 : *name == juce::var (juce::String (begin, (size_t) (end - begin))))
                return child;
        }

        return {};
    }

    // A detached tree from the server's document: only "dir" and "file" elements, typed
    // properties, bounded depth and size.
    juce::ValueTree treeFromXml (const juce::XmlElement& element, int depth, int& budget)
    {
        // Below the root the caller admits only "dir" and "file" elements.
        juce::ValueTree node (depth > 0 && element.getTagName() == "file" ? fileType : dirType);

        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const auto& attribute = element.getAttributeName (i);

            // Attributes that cannot be a ValueTree property name are left out. The others are
            // kept even when they are not among the server properties above.
            if (juce::Identifier::isValidIdentifier (attribute))
            {
                const juce::Identifier id (attribute);
                node.setProperty (id, typedValue (id, element.getAttributeValue (i)), nullptr);
            }
        }

        // A root without a name attribute takes its tag as its name.
        if (depth == 0 && ! node.hasProperty (nameId))
            node.setProperty (nameId, element.getTagName(), nullptr);

        // Files get no children, and a folder at the depth limit is kept but stays empty.
        if (node.getType() == fileType || depth >= maxTreeDepth)
            return node;

        for (auto* child : element.getChildIterator())
        {
            // The budget is shared by the whole document, not by one folder. Elements with other
            // tags do not use it up; once it is spent, further elements are left out with all they
            // contain.
            if ((child->getTagName() != "dir" && child->getTagName() != "file") || --budget < 0)
                continue;

            node.appendChild (treeFromXml (*child, depth + 1, budget), nullptr);
        }

        return node;
    }

    // Makes existing equal to incoming in place, so nodes found in both stay the same objects for
    // anyone holding them. Properties the server did not send are removed, local states included,
    // which is why handleStatus calls reapplyLocalStates afterwards.
    void mergeTree (juce::ValueTree& existing, const juce::ValueTree& incoming)
    {
        // Runs from the back because removing a property shifts those after it.
        for (int i = existing.getNumProperties(); --i >= 0;)
        {
            const auto name = existing.getPropertyName (i);

            if (! incoming.hasProperty (name))
                existing.removeProperty (name, nullptr);
        }

        for (int i = 0; i < incoming.getNumProperties(); ++i)
        {
            const auto name = incoming.getPropertyName (i);
            existing.setProperty (name, incoming[name], nullptr);
        }

        // After step i, children 0 to i match the incoming ones in order. With A, B, C here and C,
        // A incoming, C moves to the front, A is then in place, and B is left at the end.
        for (int i = 0; i < incoming.getNumChildren(); ++i)
        {
            const auto wanted = incoming.getChild (i);
            int found = -1;

            // Starts at i, so a child already matched is not taken again when two share a name.
            for (int j = i; j < existing.getNumChildren(); ++j)
            {
                const auto candidate = existing.getChild (j);

                if (candidate.getType() == wanted.getType() && candidate[nameId].toString() == wanted[nameId].toString())
                {
                    found = j;
                    break;
                }
            }

            if (found < 0)
            {
                existing.addChild (wanted.createCopy(), i, nullptr);
                continue;
            }

            if (found != i)
                existing.moveChild (found, i, nullptr);

            // A ValueTree is a handle on a shared node, so merging into this local changes the
            // tree itself.
            auto child = existing.getChild (i);
            mergeTree (child, wanted);
        }

        // Whatever was not matched has been pushed behind the matched children, so cutting the end
        // removes just those.
        while (existing.getNumChildren() > incoming.getNumChildren())
            existing.removeChild (existing.getNumChildren() - 1, nullptr);
    }

    std::shared_ptr<ClientAudio::msg_base> makeMessage (ClientAudio::msg_base::id_e id)
    {
        auto msg = std::make_shared<ClientAudio::msg_base>();
        msg->set_id (id);
        return msg;
    }

    void writeLog (const juce::String& text)
    {
        juce::Logger::writeToLog (text);
    }

    /** The log line for an ignored property with an ASCII name: the text writeLog (prefix +
        sanitiseForLog (name, 100)) writes, put together on the stack. */
    void logIgnoredProperty (const char* asciiName)
    {
        static constexpr char prefix[] = " cfs mgr, ignored property: ";
        constexpr size_t maxChars = 100;
        // Room for the prefix, 100 characters and three dots. The length is passed on separately,
        // so no terminator is written.
        char line[sizeof (prefix) + maxChars + 3];

        std::memcpy (line, prefix, sizeof (prefix) - 1);
        auto length = sizeof (prefix) - 1;
        size_t i = 0;

        for (; asciiName[i] != 0 && i < maxChars; ++i)
        {
            const auto c = asciiName[i];
            // Control characters become question marks, so that a name cannot break the log line.
            // The test works because the caller passes only ASCII.
            line[length++] = c < 0x20 || c == 0x7f ? '?' : c;
        }

        // The loop stopped at the limit and not at the end of the name, so the cut is shown.
        if (asciiName[i] != 0)
            for (auto c : { '.', '.', '.' })
                line[length++] = c;

        juce::Logger::writeToLog (juce::String (line, length));
    }
}

//==============================================================================
CFSMgr::CFSMgr (Link& l, Executor executor)
    : link (l), treeExecutor (std::move (executor)), alive (std::make_shared<int> (0)),
      clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    // Without an executor of its own, tree edits run on JUCE's message thread.
    if (treeExecutor == nullptr)
        treeExecutor = [] (std::function<void()> f) { juce::MessageManager::callAsync (std::move (f)); };
}

void CFSMgr::setClock (std::function<double()> nowMs)
{
    const juce::ScopedLock sl (lock);
    clock = std::move (nowMs);
}

// Lets through serverLogBurst lines per window of serverLogWindowMs and counts the rest, so that a
// server sending many bad messages cannot flood the log.
bool CFSMgr::admitServerLogLine()
{
    const juce::ScopedLock sl (lock);
    const auto now = clock();

    // A clock that went back (another clock set by a test) opens a new window too.
    if (! serverLogWindowStart.has_value() || now - *serverLogWindowStart >= serverLogWindowMs || now < *serverLogWindowStart)
    {
        serverLogWindowStart = now;
        serverLogLines = 0;
    }

    if (serverLogLines >= serverLogBurst)
    {
        ++serverLogHeld;
        return false;
    }

    ++serverLogLines;

    // Lines are held back only once a window is full, so this is reached with the first line of a
    // later window and reports what was held since.
    if (serverLogHeld > 0)
    {
        writeLog (" cfs mgr, " + juce::String (serverLogHeld) + " more lines about the server's messages were not logged");
        serverLogHeld = 0;
    }

    return true;
}

void CFSMgr::logServerFault (const juce::String& text)
{
    if (admitServerLogLine())
        writeLog (text);
}

//==============================================================================
namespace
{
    struct FailureWord
    {
        CFSMgr::TransferFailure::Kind kind;
        const char* word;
    };

    // Read in both directions, by toMessage and fromMessage. Each word must stay unique, and each
    // Kind needs an entry, or its message comes out empty.
    constexpr FailureWord failureWords[]
    {
        { CFSMgr::TransferFailure::Kind::uploadUnreadable, "upload unreadable" },
        { CFSMgr::TransferFailure::Kind::uploadCut, "upload cut short" },
        { CFSMgr::TransferFailure::Kind::refusedName, "name refused" },
        { CFSMgr::TransferFailure::Kind::downloadIncomplete, "download incomplete" },
        { CFSMgr::TransferFailure::Kind::downloadStalled, "download stalled" },
    };
}

juce::String CFSMgr::TransferFailure::toMessage() const
{
    for (auto& w : failureWords)
        if (w.kind == kind)
            return CFSMgrText::transferFailed + juce::String (w.word) + ": " + name;

    return {};
}

std::optional<CFSMgr::TransferFailure> CFSMgr::TransferFailure::fromMessage (const juce::String& message)
{
    if (! message.startsWith (CFSMgrText::transferFailed))
        return std::nullopt;

    const auto rest = message.substring ((int) std::strlen (CFSMgrText::transferFailed));

    // The inverse of toMessage. For "download stalled: a.wav" the word has 16 characters and 2
    // more skip the colon and space, leaving "a.wav". A colon inside the name does no harm, as
    // only the front is compared.
    for (auto& w : failureWords)
        if (rest.startsWith (juce::String (w.word) + ": "))
            return TransferFailure { w.kind, rest.substring ((int) std::strlen (w.word) + 2) };

    return std::nullopt;
}

CFSMgr::~CFSMgr()
{
    // Reset first, so that work already posted to the executor or the session finds its weak
    // pointer expired and leaves this object alone.
    alive.reset();
    const juce::ScopedLock sl (lock);

    if (upload != nullptr)
        upload->stop();

    upload.reset();

    if (download != nullptr && download->writer != nullptr)
        download->writer->abandon();

    download.reset();
}

//==============================================================================
juce::ValueTree CFSMgr::getTree()
{
    const juce::ScopedLock sl (lock);
    // The caller gets a handle on the live tree, not a copy, so later edits show through it.
    return root;
}

juce::ValueTree CFSMgr::getNode (const juce::String& path)
{
    const juce::ScopedLock sl (lock);
    return findNodeByPath (root, path);
}

juce::ValueTree CFSMgr::findNodeByPath (const juce::ValueTree& tree, const juce::String& path)
{
    // An empty path means the tree itself. Callers that change or remove a node therefore test for
    // the root or an empty path first.
    if (! tree.isValid() || path.isEmpty())
        return tree;

    const auto* bytes = path.toRawUTF8();

    if (isAscii (bytes))
    {
        // The same walk on the path's bytes, with no text made per segment.
        auto node = tree;

        for (const auto* segment = bytes;;)
        {
            const auto* end = segment;

            while (*end != 0 && *end != '/')
                ++end;

            // An empty segment finds nothing, so "/a", "a//b" and "a/" are not valid paths.
            if (end == segment)
                return {};

            node = childNamed (node, segment, end);

            if (! node.isValid())
                return {};

            if (*end == 0)
                return node;

            segment = end + 1;
        }
    }

    auto node = tree;
    int start = 0;

    for (;;)
    {
        const auto slash = path.indexOfChar (start, '/');
        const auto segment = slash < 0 ? path.substring (start) : path.substring (start, slash);

        node = node.getChildWithProperty (nameId, segment);

        // The same rule for empty segments as in the ASCII walk, so both kinds of path behave
        // alike.
        if (! node.isValid() || segment.isEmpty())
            return {};

        if (slash < 0)
            return node;

        start = slash + 1;
    }
}

juce::int64 CFSMgr::totalSize (const juce::ValueTree& node)
{
    // The sizes come from the server: the sum stops at the ends of the range instead of overflowing.
    juce::int64 sum = 0;

    for (const auto& child : node)
    {
        // A folder's own size property is not used; its size is the sum of the files below it.
        const auto size = child.getType() == fileType ? (juce::int64) child[sizeId] : totalSize (child);

        // The sign of the added size tells which end was passed. Later sizes are added from that
        // end, so a negative one can bring the sum back down.
        if (__builtin_add_overflow (sum, size, &sum))
            sum = size > 0 ? std::numeric_limits<juce::int64>::max() : std::numeric_limits<juce::int64>::min();
    }

    return sum;
}

std::vector<PeakList> CFSMgr::findEntries (const juce::String& path)
{
    const juce::ScopedLock sl (lock);
    auto it = peaks.find (path);
    // Returns a copy, which the caller can use after the lock is released.
    return it != peaks.end() ? it->second : std::vector<PeakList>();
}

//==============================================================================
void CFSMgr::newDir (const juce::String& parent, const juce::String& name)
{
    // An unsafe name is refused before anything is changed or sent.
    if (! isSafeFileName (name))
    {
        writeLog (" cfs mgr, refused unsafe file name: " + sanitiseForLog (name));
        return;
    }

    {
        const juce::ScopedLock sl (lock);
        auto parentNode = findNodeByPath (root, parent);

        // The folder shows at once, ahead of the server's answer. If the parent is not known here,
        // only the request goes out.
        if (parentNode.isValid() && parentNode.getType() == dirType)
            parentNode.appendChild (juce::ValueTree (dirType).setProperty (nameId, name, nullptr), nullptr);
    }

    auto msg = makeMessage (ClientAudio::msg_base::AUDIO_FILE_NEW_DIR);
    msg->mutable_audio_file_new_dir()->set_parent_path (parent.toStdString());
    msg->mutable_audio_file_new_dir()->set_dir_name (name.toStdString());
    link.send (msg);
}

void CFSMgr::moveEntry (const juce::String& source, const juce::String& destFolder)
{
    {
        const juce::ScopedLock sl (lock);
        auto node = findNodeByPath (root, source);
        auto dest = findNodeByPath (root, destFolder);

        // A folder cannot go into itself or one of its own sub-folders.
        if (node.isValid() && dest.isValid() && node != root && dest != node && ! dest.isAChildOf (node))
        {
            // A ValueTree node can have only one parent, so it must be taken out before it is
            // appended elsewhere.
            node.getParent().removeChild (node, nullptr);
            dest.appendChild (node, nullptr);
        }
    }

    // Sent even when nothing was moved locally, so the server has the last word.
    auto msg = makeMessage (ClientAudio::msg_base::AUDIO_FILE_MOVE);
    msg->mutable_audio_file_move()->set_source (source.toStdString());
    msg->mutable_audio_file_move()->set_destination (destFolder.toStdString());
    link.send (msg);
}

void CFSMgr::deleteEntry (const juce::String& path)
{
    {
        const juce::ScopedLock sl (lock);
        auto node = findNodeByPath (root, path);

        // An empty path finds the root, which must stay.
        if (node.isValid() && node != root)
            node.getParent().removeChild (node, nullptr);

        // The deleted entry may have been the one still bouncing, so the cached answer is worked
        // out again.
        refreshBouncing();
    }

    auto msg = makeMessage (ClientAudio::msg_base::AUDIO_FILE_DELETE);
    msg->mutable_audio_file_delete()->set_file_name (path.toStdString());
    link.send (msg);
}

void CFSMgr::renameEntry (const juce::String& path, const juce::String& newName)
{
    if (! isSafeFileName (newName))
    {
        writeLog (" cfs mgr, refused unsafe file name: " + sanitiseForLog (newName));
        return;
    }

    {
        const juce::ScopedLock sl (lock);
        auto node = findNodeByPath (root, path);

        if (node.isValid())
        {
            node.setProperty (nameId, newName, nullptr);

            auto it = peaks.find (path);

            if (it != peaks.end())
            {
                // Peaks are stored by full path, so they move with the name: renaming
                // "Takes/a.wav" to "b.wav" files them under "Takes/b.wav". The lists are moved out
                // first because erase ends the iterator.
                auto lists = std::move (it->second);
                peaks.erase (it);
                const auto folder = path.containsChar ('/') ? path.upToLastOccurrenceOf ("/", true, false) : juce::String();
                peaks[folder + newName] = std::move (lists);
            }
        }
    }

    auto msg = makeMessage (ClientAudio::msg_base::AUDIO_FILE_RENAME);
    msg->mutable_audio_file_rename()->set_file_name (path.toStdString());
    msg->mutable_audio_file_rename()->set_new_name (newName.toStdString());
    link.send (msg);
}

void CFSMgr::duplicateEntry (const juce::String& path)
{
    // Only asks the server; no node is made here, since the name of the copy is not known.
    auto msg = makeMessage (ClientAudio::msg_base::AUDIO_FILE_DUPLICATE);
    msg->mutable_audio_file_duplicate()->set_file_name (path.toStdString());
    link.send (msg);
}

//==============================================================================
template <typename Edit>
void CFSMgr::postTreeEdit (Edit edit, bool announce)
{
    // Callers hold the lock, as generation is read here. The edit may run much later, so it
    // carries a weak pointer and the generation to tell whether it still applies.
    std::weak_ptr<int> weak = alive;
    const auto gen = generation;

    treeExecutor ([this, weak, gen, edit = std::move (edit), announce]
    {
        // Must be tested before anything that uses this, the lock included.
        if (weak.expired())
            return;

        {
            const juce::ScopedLock sl (lock);

            // The connection was lost after this edit was posted, so it belongs to a tree that has
            // been dropped.
            if (gen != generation)
                return;

            // The edit gets root by reference, which lets handleStatus put a new tree in its
            // place.
            edit (root);
            refreshBouncing();
        }

        if (announce)
            sendActionMessage (treeUpdatedText);
    });
}

void CFSMgr::setNodeState (const juce::String& path, const juce::String& state, bool withProgress)
{
    // The node is looked up when the edit runs and not when it is posted, because a file list may
    // change the tree in between. An empty state removes both state and progress.
    postTreeEdit ([path, state, withProgress] (juce::ValueTree& tree)
    {
        auto node = findNodeByPath (tree, path);

        if (! node.isValid())
            return;

        if (state.isEmpty())
        {
            node.removeProperty (stateId, nullptr);
            node.removeProperty (progressId, nullptr);
            return;
        }

        node.setProperty (stateId, state, nullptr);

        if (withProgress)
            node.setProperty (progressId, 0.0, nullptr);
    }, false);
}

void CFSMgr::reapplyLocalStates()
{
    // Runs inside a tree edit (M, lock held).
    const auto apply = [this] (const juce::String& path, const juce::String& state, double progress, bool setProgress)
    {
        auto node = findNodeByPath (root, path);

        if (! node.isValid())
            return;

        node.setProperty (stateId, state, nullptr);

        if (setProgress)
            node.setProperty (progressId, progress, nullptr);
    };

    // A merge removes or overwrites states the server does not know of, so they are rebuilt from
    // the queues and the running transfers. Uploads come last and so win if a path is in both.
    for (auto& path : downloadQueue)
        apply (path, "pending", 0.0, true);

    // A refused download is left out, so it does not show as running while its end is awaited.
    if (download != nullptr && ! download->refused)
        apply (download->path, "downloading", download->shownProgress, true);

    for (auto& item : uploadQueue)
        apply (item.serverPath, "pending", 0.0, false);

    if (upload != nullptr)
        apply (upload->serverPath, "uploading", 0.0, false);
}

bool CFSMgr::anyNodeInState (const juce::ValueTree& node, const juce::String& state) const
{
    // Looks at everything below the node but not at the node itself.
    for (const auto& child : node)
        if (child[stateId].toString() == state || anyNodeInState (child, state))
            return true;

    return false;
}

//==============================================================================
juce::File CFSMgr::downloadFolderFor (const juce::String& path) const
{
    // A folder chosen for this file comes before the general setting. A relative or empty setting
    // gives an empty File, which callers treat as not accessible.
    auto it = downloadTargets.find (path);
    const auto folder = it != downloadTargets.end() ? it->second : link.getSetting ("recorderWavDir");
    return juce::File::isAbsolutePath (folder) ? juce::File (folder) : juce::File();
}

void CFSMgr::queueDownload (const juce::String& path, ExistingFile existing)
{
    const juce::ScopedLock sl (lock);

    if (download != nullptr && download->path == path)
        return;

    // A file already queued or running is not added twice, which would also count it twice in the
    // batch.
    for (auto& queued : downloadQueue)
        if (queued == path)
            return;

    auto node = findNodeByPath (root, path);

    if (node.isValid())
    {
        if (node[stateId].toString() == "downloading")
            return;

        node.setProperty (stateId, "pending", nullptr);
        node.setProperty (progressId, 0.0, nullptr);
    }

    downloadQueue.push_back (path);

    // The queue holds only paths, so this choice is remembered apart until requestNextDownload
    // takes it out.
    if (existing == ExistingFile::keep)
        keepExistingFiles.insert (path);

    ++downloadBatchQueued;
    requestNextDownload();
}

void CFSMgr::downloadIntoSubfolder (const juce::String& path, const juce::String& subFolder, ExistingFile existing)
{
    {
        const juce::ScopedLock sl (lock);
        const auto base = link.getSetting ("recorderWavDir");
        const auto folder = juce::File::isAbsolutePath (base) ? safeDownloadSubfolder (juce::File (base), subFolder)
                                                               : juce::File();

        if (folder == juce::File())
        {
            refuseSubfolder (base, subFolder, path.fromLastOccurrenceOf ("/", false, false));
            return;
        }

        folder.createDirectory();
        // Recorded before queueDownload, which may start the transfer at once. finishDownload
        // removes the entry again.
        downloadTargets[path] = folder.getFullPathName();
    }

    queueDownload (path, existing);
}

void CFSMgr::refuseSubfolder (const juce::String& base, const juce::String& subFolder, const juce::String& fileName)
{
    // Tells two causes apart: either the download folder itself is not there, or it is there and
    // the sub-folder's name was refused.
    if (! juce::File::isAbsolutePath (base) || ! juce::File (base).isDirectory())
    {
        writeLog (" cfs mgr, download folder not accessible: " + sanitiseForLog (base, 300));
        reportWriteFailure (base + "/" + subFolder + (fileName.isEmpty() ? juce::String() : "/" + fileName));
        return;
    }

    writeLog (" cfs mgr, refused unsafe file name: " + sanitiseForLog (subFolder));
    reportFailure (TransferFailure::Kind::refusedName, sanitiseForLog (subFolder, 300));
}

void CFSMgr::downloadFiles (const juce::String& folderPath)
{
    juce::StringArray paths;

    {
        const juce::ScopedLock sl (lock);
        const auto node = findNodeByPath (root, folderPath);

        if (! node.isValid())
            return;

        const auto base = link.getSetting ("recorderWavDir");
        const auto name = node[nameId].toString();
        const auto folder = juce::File::isAbsolutePath (base) ? safeDownloadSubfolder (juce::File (base), name)
                                                               : juce::File();

        if (folder == juce::File())
        {
            refuseSubfolder (base, name, {});
            return;
        }

        folder.createDirectory();

        // Only the files directly in the folder are taken; its sub-folders are skipped.
        for (const auto& child : node)
        {
            if (child.getType() != fileType)
                continue;

            const auto childPath = folderPath + "/" + child[nameId].toString();
            paths.add (childPath);
            downloadTargets[childPath] = folder.getFullPathName();
        }
    }

    for (auto& p : paths)
        queueDownload (p);
}

// The caller holds the lock. Does nothing while a download is running, so it can be called after
// each change to the queue.
void CFSMgr::requestNextDownload()
{
    if (download != nullptr || downloadQueue.empty())
        return;

    download = std::make_unique<Download>();
    download->path = downloadQueue.front();
    // The erase both reads and clears the choice made in queueDownload, so it applies to this one
    // transfer.
    download->existing = keepExistingFiles.erase (download->path) > 0 ? ExistingFile::keep : ExistingFile::replace;
    // The wait for a stall starts with the request, so a server that does not answer at all is
    // noticed too.
    download->lastHeardMs = clock();
    downloadQueue.pop_front();

    auto msg = makeMessage (ClientAudio::msg_base::AUDIO_FILE_CMD);
    auto* cmd = msg->mutable_audio_file_cmd();
    cmd->set_file_name (download->path.toStdString());
    cmd->set_cmd (ClientAudio::msg_audio_file_cmd::REQUEST_DOWNLOAD);
    link.send (msg);

    setNodeState (download->path, "downloading", true);
}

void CFSMgr::reportWriteFailure (const juce::String& localPath)
{
    sendActionMessage (CFSMgrText::downloadWriteFailed + sanitiseForLog (localPath));
}

void CFSMgr::reportFailure (TransferFailure::Kind kind, const juce::String& name)
{
    sendActionMessage (TransferFailure { kind, sanitiseForLog (name, 300) }.toMessage());
}

void CFSMgr::settleDownloadCounters()
{
    // Both counters go back to zero once the batch is through: after 3 of 3, the next file queued
    // starts again at 1 instead of 4.
    if (downloadBatchQueued <= 0 || downloadBatchFinished >= downloadBatchQueued)
        downloadBatchQueued = downloadBatchFinished = 0;
}

void CFSMgr::checkStalledDownload()
{
    const juce::ScopedLock sl (lock);

    // The silence is measured from the last data accepted, or from the request or the start if
    // none came.
    if (download != nullptr && clock() - download->lastHeardMs >= stalledDownloadMs)
        finishDownload (DownloadEnd::stalled);
}

// Closes the running download, whatever its outcome, and starts the next. The caller holds the
// lock and has checked that download is not null.
void CFSMgr::finishDownload (DownloadEnd end)
{
    auto& d = *download;
    const auto name = d.path.fromLastOccurrenceOf ("/", false, false);

    if (end == DownloadEnd::stalled)
    {
        writeLog (" cfs mgr, download stalled, nothing received for " + juce::String ((int) (stalledDownloadMs / 1000.0))
                  + " s: " + sanitiseForLog (d.path));

        if (d.writer != nullptr)
            d.writer->abandon();

        // One failure is reported per transfer. A refused name or failed write has already set the
        // flag, so the end of the transfer adds no second message.
        if (! d.failureReported)
        {
            d.failureReported = true;
            reportFailure (TransferFailure::Kind::downloadStalled, name);
        }
    }
    else if (d.writer != nullptr)
    {
        // Read before finish(), which may settle on another target. A transfer is cut short if
        // writing went well but too little came, such as 30000 of 48000 samples; a total of 0
        // gives nothing to compare with.
        const auto written = d.writer->getSamplesWritten();
        const auto total = d.writer->getTotalSamples();
        const auto wanted = d.writer->getTarget();
        const auto cutShort = ! d.writer->hasFailed() && total > 0 && written < total;

        if (d.writer->finish())
        {
            if (d.writer->getTarget() != wanted)
                writeLog (" cfs mgr, kept the existing local file, download saved as: "
                          + sanitiseForLog (d.writer->getTarget().getFullPathName()));
        }
        else if (! d.failureReported)
        {
            d.failureReported = true;

            if (cutShort)
            {
                writeLog (" audio file receive, partial upload (" + juce::String (written) + " of " + juce::String (total)
                          + " samples), deleting: " + sanitiseForLog (wanted.getFullPathName()));
                reportFailure (TransferFailure::Kind::downloadIncomplete, name);
            }
            else
            {
                reportWriteFailure (wanted.getFullPathName());
            }
        }
    }

    setNodeState (d.path, {}, false);
    downloadTargets.erase (d.path);
    ++downloadBatchFinished;
    settleDownloadCounters();
    // d refers to this object, so it is not used after this line. The reset must come before
    // requestNextDownload, which does nothing while a download is set.
    download.reset();
    requestNextDownload();

    std::weak_ptr<int> weak = alive;
    // The state edits posted above announce nothing themselves, so this tells listeners through
    // the same executor.
    treeExecutor ([this, weak] { if (! weak.expired()) sendActionMessage (treeUpdatedText); });
}

//==============================================================================
void CFSMgr::queueUpload (const juce::String& localPath, const juce::String& serverPath)
{
    const juce::ScopedLock sl (lock);

    // The server path identifies an upload: a second one to the same path is ignored while the
    // first waits or runs, even from another local file.
    if (upload != nullptr && upload->serverPath == serverPath)
        return;

    for (auto& item : uploadQueue)
        if (item.serverPath == serverPath)
            return;

    auto node = findNodeByPath (root, serverPath);

    // An empty path would find the root and mark the whole tree as pending.
    if (node.isValid() && ! serverPath.isEmpty())
        node.setProperty (stateId, "pending", nullptr);

    uploadQueue.push_back ({ juce::File::isAbsolutePath (localPath) ? juce::File (localPath) : juce::File(), serverPath });
    ++uploadBatchSize;
    uploadQueuedAt[serverPath] = juce::Time::currentTimeMillis();
    startNextUpload();
}

void CFSMgr::startNextUpload()
{
    const juce::ScopedLock sl (lock);

    if (upload != nullptr || uploadQueue.empty())
        return;

    auto item = uploadQueue.front();
    uploadQueue.pop_front();
    // The id goes out with the data and starts again from 0 after a lost connection. The serial
    // keeps counting, so uploadFinished can tell a late result from that of the current upload.
    const auto id = nextUploadId++;
    const auto serial = ++uploadSerial;

    std::weak_ptr<int> weak = alive;
    UploadThread::Io io;
    io.send = [this] (std::shared_ptr<ClientAudio::msg_base> msg) { link.send (std::move (msg)); };
    io.queuedMessages = [this] { return link.queuedMessages(); };
    io.finished = [this, weak, serial] (int result)
    {
        // The result is handed to the session instead of being handled in the callback, because
        // uploadFinished destroys the upload that reports it.
        link.postToSession ([this, weak, serial, result]
        {
            if (! weak.expired())
                uploadFinished (serial, result);
        });
    };

    upload = std::make_unique<UploadThread> (id, item.localFile, item.serverPath, std::move (io));
    setNodeState (item.serverPath, "uploading", false);
    // Begun only after upload is set and the state posted, so that even a very short upload finds
    // both in place when it finishes.
    upload->begin();
}

void CFSMgr::settleUploadCounters()
{
    if (uploadBatchSize <= 0 || uploadBatchDone >= uploadBatchSize)
        uploadBatchSize = uploadBatchDone = 0;
}

void CFSMgr::uploadFinished (juce::uint64 serial, int result)
{
    const juce::ScopedLock sl (lock);

    // The result of an upload that was cancelled or replaced in the meantime; its counters were
    // settled then.
    if (upload == nullptr || uploadSerial != serial)
        return;

    // Copied before the reset, which destroys the object they come from.
    const auto path = upload->serverPath;
    const auto localName = upload->localFile.getFileName();
    upload.reset();

    // The other results end the upload without a message.
    if (result == UploadThread::failed || result == UploadThread::unreadable)
    {
        writeLog (" cfs mgr, upload failed: " + sanitiseForLog (path));
        reportFailure (result == UploadThread::unreadable ? TransferFailure::Kind::uploadUnreadable
                                                          : TransferFailure::Kind::uploadCut,
                       localName);
    }

    ++uploadBatchDone;
    settleUploadCounters();
    uploadQueuedAt.erase (path);
    setNodeState (path, {}, false);
    startNextUpload();
}

void CFSMgr::cancelUpload (const juce::String& serverPath)
{
    const juce::ScopedLock sl (lock);
    const auto sendCancel = [this, &serverPath] (int transferId)
    {
        ClientAudio::msg_base msg;
        msg.set_id (ClientAudio::msg_base::AUDIO_FILE_CMD);
        auto* cmd = msg.mutable_audio_file_cmd();
        cmd->set_transfer_id (transferId);
        cmd->set_file_name (serverPath.toStdString());
        cmd->set_cmd (ClientAudio::msg_audio_file_cmd::CANCEL_TRANSFER);
        link.sendNow (msg);
    };

    bool handled = false;

    // A waiting upload has sent nothing, so it is just dropped and the batch becomes smaller.
    for (auto it = uploadQueue.begin(); it != uploadQueue.end(); ++it)
    {
        if (it->serverPath == serverPath)
        {
            uploadQueue.erase (it);
            --uploadBatchSize;
            settleUploadCounters();
            handled = true;
            break;
        }
    }

    if (upload != nullptr && upload->serverPath == serverPath)
    {
        const auto id = upload->uploadId;
        // The order matters: the thread stops producing, its queued data is purged, and only then
        // the cancel goes out, so no data of this upload is queued behind it. Unlike a waiting
        // one, it counts as done.
        upload->stop();
        upload.reset();
        link.purgeFileData (id);
        sendCancel (id);
        ++uploadBatchDone;
        settleUploadCounters();
        handled = true;
    }
    else
    {
        const auto node = findNodeByPath (root, serverPath);

        // Not running here, but the tree shows it as uploading. The server is asked to cancel it
        // by name, with transfer id 0.
        if (node.isValid() && ! serverPath.isEmpty() && node[stateId].toString() == "uploading")
            sendCancel (0);
    }

    if (handled)
        setNodeState (serverPath, {}, false);

    uploadQueuedAt.erase (serverPath);
    // Starts the next one if the running upload was cancelled; otherwise it returns at once.
    startNextUpload();
}

//==============================================================================
bool CFSMgr::isBouncing() const
{
    const juce::ScopedLock sl (lock);

    // The flags cover the time before the tree shows the bounce. Without them, the tree decides by
    // any entry under the bounces folder in that state.
    if (bounceRequested || bounceRunning)
        return true;

    const auto bounces = findNodeByPath (root, bouncesFolder);
    return bounces.isValid() && anyNodeInState (bounces, bouncingState);
}

void CFSMgr::refreshBouncing()
{
    // Keeps the answer in bouncingNow. It must be called after each change to the flags or the
    // tree, as postTreeEdit does after its edit.
    bouncingNow = isBouncing();
}

void CFSMgr::setBounceRequested()
{
    const juce::ScopedLock sl (lock);
    bounceRequested = true;
    refreshBouncing();
}

void CFSMgr::clearBounceFlags()
{
    const juce::ScopedLock sl (lock);
    bounceRequested = bounceRunning = false;
    // Edits posted before this carry the old epoch, so a late one cannot set bounceRunning again.
    ++bounceEpoch;
    refreshBouncing();
}

bool CFSMgr::hasUploadJob() const
{
    const juce::ScopedLock sl (lock);
    // Also true for uploads that only the tree knows of, not just those started here.
    return upload != nullptr || ! uploadQueue.empty() || (root.isValid() && anyNodeInState (root, uploadingState));
}

bool CFSMgr::isActiveTransferId (int id) const
{
    const juce::ScopedLock sl (lock);
    // A download's id counts only after START_TRANSFER, as the server assigns it there.
    return (upload != nullptr && upload->uploadId == id)
        || (download != nullptr && download->started && download->transferId == id);
}

//==============================================================================
void CFSMgr::handleMessage (const ClientAudio::msg_base& msg)
{
    switch (msg.id())
    {
        case ClientAudio::msg_base::AUDIO_FILE_CMD:
            handleFileCmd (msg.audio_file_cmd());
            break;

        case ClientAudio::msg_base::AUDIO_FILE_DATA:
            handleFileData (msg.audio_file_data().transfer_id(), msg.audio_file_data().data());
            break;

        case ClientAudio::msg_base::AUDIO_FILE_STATUS:
            handleStatus (msg.audio_file_status().status());
            break;

        case ClientAudio::msg_base::AUDIO_FILE_PROPERTY:
            handleProperty (msg.audio_file_property());
            break;

        case ClientAudio::msg_base::AUDIO_FILE_PEAKS:
            handlePeaks (msg);
            break;

        default:
            // Callers must pass only the five kinds handled above; anything else is treated as an
            // error and thrown.
            throw std::runtime_error ("cfs mgr, unknown message: " + std::to_string ((int) msg.id()));
    }
}

void CFSMgr::handleFileCmd (const ClientAudio::msg_audio_file_cmd& cmd)
{
    const juce::ScopedLock sl (lock);
    const auto path = juce::String::fromUTF8 (cmd.file_name().data(), (int) cmd.file_name().size());

    switch (cmd.cmd())
    {
        case ClientAudio::msg_audio_file_cmd::START_TRANSFER:
        {
            // Only the file asked for may start, so the server cannot make the client write
            // another one.
            if (download == nullptr || path != download->path)
            {
                logServerFault (" cfs mgr, ignored transfer of a file that was not requested: " + sanitiseForLog (path, 300));
                return;
            }

            auto& d = *download;

            if (d.writer != nullptr)
                d.writer->abandon();   // the server starts this file again

            d.writer.reset();
            d.started = true;
            d.transferId = cmd.transfer_id();
            // Cleared because the server may start the same file again, and the new attempt
            // reports its own failure.
            d.refused = d.failureReported = false;
            d.shownProgress = 0.0;
            d.lastHeardMs = clock();

            const auto folder = downloadFolderFor (path);
            const auto target = safeDownloadTarget (folder, path);

            if (target == juce::File())
            {
                const auto name = path.fromLastOccurrenceOf ("/", false, false);
                // The download stays open without a writer: its data is ignored, and its end or a
                // stall closes it with no second report. Until then the next one waits.
                d.refused = d.failureReported = true;

                // A folder that is not there (or not a folder) is the folder's fault; otherwise
                // the name itself cannot be a local file name here.
                if (folder == juce::File() || ! folder.isDirectory())
                {
                    writeLog (" cfs mgr, download folder not accessible: " + sanitiseForLog (folder.getFullPathName(), 300));
                    reportWriteFailure (folder.getFullPathName() + "/" + name);
                }
                else
                {
                    writeLog (" cfs mgr, refused unsafe file name: " + sanitiseForLog (path, 300));
                    reportFailure (TransferFailure::Kind::refusedName, path);
                }

                return;
            }

            d.writer = std::make_unique<DownloadWriter> (target, cmd.total_samples(), cmd.start_sample(),
                                                         d.existing == ExistingFile::keep ? DownloadWriter::Existing::keep
                                                                                          : DownloadWriter::Existing::replace);
            return;
        }

        case ClientAudio::msg_audio_file_cmd::END_TRANSFER:
            // The id must match, so a late end of an earlier transfer does not close the current
            // one.
            if (download != nullptr && download->started && cmd.transfer_id() == download->transferId)
                finishDownload (DownloadEnd::endReceived);

            return;

        default:
            return;   // requests and cancels are the client's own commands
    }
}

void CFSMgr::handleFileData (int transferId, const std::string& data)
{
    const juce::ScopedLock sl (lock);

    // Data for another transfer or a refused one is dropped without counting as a sign of life, so
    // a stall can still be found.
    if (download == nullptr || ! download->started || transferId != download->transferId || download->writer == nullptr)
        return;

    auto& d = *download;
    d.lastHeardMs = clock();

    // After a failed write the rest is dropped, but the time above is still updated, so the
    // transfer waits for its end and is not taken for stalled.
    if (d.writer->hasFailed())
        return;

    if (! d.writer->addBlock (data.data(), data.size()))
    {
        if (! d.failureReported)
        {
            d.failureReported = true;
            reportWriteFailure (d.writer->getTarget().getFullPathName());
        }

        return;
    }

    const auto progress = d.writer->getProgress();

    // Posts an edit only when the shown value changes, not for each block of data.
    if (progress != d.shownProgress)
    {
        d.shownProgress = progress;
        const auto path = d.path;

        postTreeEdit ([path, progress] (juce::ValueTree& tree)
        {
            auto node = findNodeByPath (tree, path);

            if (node.isValid())
                node.setProperty (progressId, progress, nullptr);
        }, true);
    }
}

void CFSMgr::handleStatus (const std::string& document)
{
    // The checks run from cheap to costly and all come before the parser; a refused list leaves
    // the tree as it is.
    if (document.size() > maxStatusBytes)
    {
        logServerFault (" cfs mgr, file list refused, size: " + juce::String ((juce::int64) document.size()));
        return;
    }

    const auto text = juce::String::fromUTF8 (document.data(), (int) document.size());

    // A document type can declare entities that expand to far more than the text itself.
    if (hasXmlDeclarations (text))
    {
        logServerFault (" cfs mgr, file list refused: it declares a document type");
        return;
    }

    if (! isNestingWithin (text, TextSyntax::xml))
    {
        logServerFault (" cfs mgr, file list refused: nested deeper than " + juce::String (maxNestingDepth) + " levels or unsafe to parse");
        return;
    }

    juce::XmlDocument parser (text);
    auto xml = parser.getDocumentElement();

    // JUCE can return an element and still report an error, so both are tested.
    if (xml == nullptr || parser.getLastParseError().isNotEmpty())
    {
        logServerFault (" cfs mgr, file list does not parse");
        return;
    }

    int budget = maxTreeNodes;
    auto incoming = treeFromXml (*xml, 0, budget);

    {
        // Taken only after the parsing, which needs no shared state. It covers the reading of
        // bounceEpoch and of the generation in postTreeEdit.
        const juce::ScopedLock sl (lock);

        postTreeEdit ([this, incoming, epoch = bounceEpoch] (juce::ValueTree& tree)
        {
            // After a lost connection there is no tree; the first list creates it.
            if (! tree.isValid())
                tree = juce::ValueTree (dirType);

            mergeTree (tree, incoming);
            reapplyLocalStates();

            const auto bounces = findNodeByPath (tree, bouncesFolder);

            // A list can only set this flag. It is lowered by clearBounceFlags or connectionLost.
            if (epoch == bounceEpoch && bounces.isValid() && anyNodeInState (bounces, bouncingState))
                bounceRunning = true;
        }, true);
    }
}

void CFSMgr::handleProperty (const ClientAudio::msg_audio_file_property& msg)
{
    // Each text is read up to its first zero byte. The path and value are converted only for a
    // property we keep; an ASCII property name and numeric value are read as bytes.
    const auto* rawProperty = msg.property().c_str();
    int index = -1;

    if (isAscii (rawProperty))
    {
        index = serverPropertyIndex (rawProperty);

        if (index < 0)
        {
            if (admitServerLogLine())
                logIgnoredProperty (rawProperty);

            return;
        }
    }
    else
    {
        const auto property = juce::String::fromUTF8 (rawProperty);
        index = serverProperties().indexOf (property);

        if (index < 0 || ! juce::Identifier::isValidIdentifier (property))
        {
            logServerFault (" cfs mgr, ignored property: " + sanitiseForLog (property, 100));
            return;
        }
    }

    const auto path = juce::String::fromUTF8 (msg.file_name().c_str());
    const auto* rawValue = msg.value().c_str();
    const auto& id = serverPropertyId (index);
    // Only ASCII numbers are read straight from the bytes; other values go through juce::String
    // first.
    const auto typed = isNumericProperty (id) && isAscii (rawValue) ? numericValue (id, juce::CharPointer_UTF8 (rawValue))
                                                                   : typedValue (id, juce::String::fromUTF8 (rawValue));
    const auto bouncing = id == stateId && typed.toString() == bouncingState && path.startsWith ("Bounces/");
    const juce::ScopedLock sl (lock);

    postTreeEdit ([this, path, id, typed, bouncing, epoch = bounceEpoch] (juce::ValueTree& tree)
    {
        auto node = findNodeByPath (tree, path);

        // An empty path would find the root and set the property there.
        if (! node.isValid() || path.isEmpty())
            return;

        node.setProperty (id, typed, nullptr);

        // Reached only if the node exists, and ignored if the bounce flags were cleared after the
        // message came.
        if (bouncing && epoch == bounceEpoch)
            bounceRunning = true;
    }, true);
}

void CFSMgr::handlePeaks (const ClientAudio::msg_base& msg)
{
    const auto& p = msg.audio_file_peaks();
    const auto path = juce::String::fromUTF8 (p.file_name().data(), (int) p.file_name().size());
    const auto numPoints = (juce::int64) p.num_points();
    const auto numChannels = (juce::int64) p.num_channels();

    // Computed in 64 bits so the product does not overflow: 200 points in 2 channels need 200 * 2
    // * 2 = 800 values, a low and a high for each.
    if (numPoints < 0 || numChannels < 1 || numChannels > PeaksFileFormat::maxChannels
        || numPoints * numChannels * 2 != (juce::int64) p.peaks_size())
    {
        logServerFault (" cfs mgr, inconsistent peaks ignored: " + sanitiseForLog (path, 300));
        return;
    }

    std::vector<PeakList> lists ((size_t) numChannels, PeakList ((size_t) numPoints));

    for (juce::int64 point = 0; point < numPoints; ++point)
        for (juce::int64 c = 0; c < numChannels; ++c)
        {
            // Values run point by point, then by channel, low before high. Point 3 of channel 1 in
            // a stereo file is at (3 * 2 + 1) * 2 = 14, with its high at 15.
            const auto index = (int) ((point * numChannels + c) * 2);
            const auto lo = p.peaks (index), hi = p.peaks (index + 1);
            lists[(size_t) c][(size_t) point] = { std::isfinite (lo) ? lo : 0.0f, std::isfinite (hi) ? hi : 0.0f };
        }

    const juce::ScopedLock sl (lock);
    // Replaces earlier peaks of the path as a whole. The path need not be in the tree yet.
    peaks[path] = std::move (lists);
}

void CFSMgr::connectionLost()
{
    const juce::ScopedLock sl (lock);

    if (download != nullptr && download->writer != nullptr)
        download->writer->abandon();

    // Transfers and queues go without reports or state edits, as the tree that showed them is
    // dropped below.
    download.reset();
    downloadQueue.clear();
    keepExistingFiles.clear();

    if (upload != nullptr)
        upload->stop();

    upload.reset();
    uploadQueue.clear();
    uploadQueuedAt.clear();
    downloadTargets.clear();
    downloadBatchQueued = downloadBatchFinished = 0;
    uploadBatchSize = uploadBatchDone = 0;
    peaks.clear();
    bounceRequested = bounceRunning = false;
    ++bounceEpoch;
    // A new, invalid tree takes the place of the old one. Callers still holding the old tree keep
    // it, but no further edits reach it from here.
    root = juce::ValueTree();
    // Makes the edits already posted do nothing when they run, so they cannot touch the tree of
    // the next connection.
    ++generation;
    nextUploadId = 0;
    refreshBouncing();
}
