/*
 * Answers questions about the store's value-tree nodes: what kind an entry is, where it lies, how
 * siblings sort and which names are free or acceptable. Sorting takes one path: a node is reduced
 * to a key, and a single comparison of two keys serves both entryComesBefore and sortedChildren,
 * so the two cannot disagree. The functions hold no state and change no node; applying a result is
 * left to the caller.
 */
#include "files/FileTreeRules.h"

#include "files/FileDetails.h"
#include "infra/SafeNames.h"

#include <algorithm>
#include <limits>

namespace FileTreeRules
{
    namespace
    {
        // Made once: an Identifier made from text looks the text up in JUCE's shared pool.
        const juce::Identifier nameId ("name"), stateId ("state"), createdAtId ("created_at"), dirType ("dir");

        /** What the sort order reads of one entry, read once per entry. */
        struct SortKey
        {
            juce::String upperName;   // compared as compareIgnoreCase compares, one character at a time
            bool folder = false, special = false;
            juce::int64 stamp = 0;    // "created_at", undated last
        };

        SortKey sortKey (const juce::ValueTree& node)
        {
            SortKey key;
            const auto name = node[nameId].toString();
            // Upper-cased here so that the sort does not convert the name again at each
            // comparison.
            key.upperName = name.toUpperCase();
            key.folder = isFolder (node);
            key.special = isSpecial (name);
            const auto created = nodeInt64 (node, createdAtId);
            // A created_at of 0 becomes the largest int64, so the newest-first compare in Bounces
            // puts such a file ahead of the dated ones.
            key.stamp = created == 0 ? std::numeric_limits<juce::int64>::max() : created;
            return key;
        }

        // Has to stay a strict ordering, because std::stable_sort relies on it: equal keys give
        // false both ways round.
        bool keyComesBefore (bool inBounces, const SortKey& a, const SortKey& b)
        {
            if (inBounces)
            {
                // In a Bounces folder files come first, newest on top. Folders skip the stamp and
                // go on to the name, as do files with equal stamps.
                if (a.folder != b.folder)
                    return ! a.folder;

                if (! a.folder && a.stamp != b.stamp)
                    return a.stamp > b.stamp;

                return a.upperName.compare (b.upperName) < 0;
            }

            // Elsewhere the special names go last: with a special and b not, b.special is false,
            // so b comes first.
            if (a.special != b.special)
                return b.special;

            if (a.folder != b.folder)
                return a.folder;

            return a.upperName.compare (b.upperName) < 0;
        }

        bool isBounces (const juce::ValueTree& folder)
        {
            return folder[nameId].toString().equalsIgnoreCase (bounces);
        }
    }

    bool isFolder (const juce::ValueTree& node)
    {
        return node.hasType (dirType);
    }

    bool isSpecial (const juce::String& name)
    {
        return name.equalsIgnoreCase (bounces) || name.equalsIgnoreCase (fileSets);
    }

    bool isBusy (const juce::ValueTree& node)
    {
        const auto state = node[stateId].toString();
        return state == "uploading" || state == "downloading" || state == "bouncing";
    }

    juce::String pathOf (const juce::ValueTree& node)
    {
        juce::StringArray names;

        // Walks up and prepends. The node without a parent ends the loop, so the root's own name
        // is left out and the root itself gives an empty path.
        for (auto n = node; n.isValid() && n.getParent().isValid(); n = n.getParent())
            names.insert (0, n[nameId].toString());

        return names.joinIntoString ("/");
    }

    bool entryComesBefore (const juce::ValueTree& folder, const juce::ValueTree& a, const juce::ValueTree& b)
    {
        return keyComesBefore (isBounces (folder), sortKey (a), sortKey (b));
    }

    juce::Array<juce::ValueTree> sortedChildren (const juce::ValueTree& folder)
    {
        const auto inBounces = isBounces (folder);
        const auto n = folder.getNumChildren();
        // Sorts indices instead of nodes, so the properties are read once per child and the
        // comparison uses ready keys. Children with equal keys keep their store order.
        std::vector<SortKey> keys;
        std::vector<int> order ((size_t) n);
        keys.reserve ((size_t) n);

        for (int i = 0; i < n; ++i)
        {
            keys.push_back (sortKey (folder.getChild (i)));
            order[(size_t) i] = i;
        }

        std::stable_sort (order.begin(), order.end(), [&] (int a, int b)
        {
            return keyComesBefore (inBounces, keys[(size_t) a], keys[(size_t) b]);
        });

        juce::Array<juce::ValueTree> out;
        out.ensureStorageAllocated (n);

        for (auto i : order)
            out.add (folder.getChild (i));

        return out;
    }

    namespace
    {
        bool hasChildNamed (const juce::ValueTree& folder, const juce::String& name)
        {
            for (int i = 0; i < folder.getNumChildren(); ++i)
                if (folder.getChild (i)[nameId].toString() == name)
                    return true;

            return false;
        }
    }

    juce::String newFolderName (const juce::ValueTree& folder)
    {
        juce::String name ("New Folder");

        // Counts from 2 because the plain name stands for the first: with "New Folder" and "New
        // Folder 2" taken, the result is "New Folder 3".
        for (int n = 2; hasChildNamed (folder, name); ++n)
            name = "New Folder " + juce::String (n);

        return name;
    }

    juce::String newFileSetName (const juce::ValueTree& folder)
    {
        for (int n = 1;; ++n)
            if (! hasChildNamed (folder, "File Set " + juce::String (n)))
                return "File Set " + juce::String (n);
    }

    juce::String renamedName (const juce::String& oldName, const juce::String& typed, bool keepExtension)
    {
        auto name = typed.trim();

        if (name.isEmpty() || name == oldName)
            return {};

        if (keepExtension && oldName.containsChar ('.'))
        {
            // The extension includes its dot: old "Kick.wav" and typed "Snare" give "Snare.wav",
            // while typed "Snare.WAV" stays as it is because case is ignored.
            const auto extension = oldName.fromLastOccurrenceOf (".", true, false);

            if (! name.endsWithIgnoreCase (extension))
                name += extension;
        }

        // The store refuses such names too; the entry keeps its name.
        return isSafeFileName (name) ? name : juce::String();
    }

    bool isUploadableName (const juce::String& path)
    {
        return path.endsWithIgnoreCase (".wav") || path.endsWithIgnoreCase (".aif");
    }
}
