#include "files/FileTreeRules.h"

#include "files/FileDetails.h"
#include "infra/SafeNames.h"

#include <algorithm>
#include <limits>

namespace FileTreeRules
{
    bool isFolder (const juce::ValueTree& node)
    {
        return node.getType().toString() == "dir";
    }

    bool isSpecial (const juce::String& name)
    {
        return name.equalsIgnoreCase (bounces) || name.equalsIgnoreCase (fileSets);
    }

    bool isBusy (const juce::ValueTree& node)
    {
        const auto state = node["state"].toString();
        return state == "uploading" || state == "downloading" || state == "bouncing";
    }

    juce::String pathOf (const juce::ValueTree& node)
    {
        juce::StringArray names;

        for (auto n = node; n.isValid() && n.getParent().isValid(); n = n.getParent())
            names.insert (0, n["name"].toString());

        return names.joinIntoString ("/");
    }

    bool entryComesBefore (const juce::ValueTree& folder, const juce::ValueTree& a, const juce::ValueTree& b)
    {
        const auto nameA = a["name"].toString(), nameB = b["name"].toString();
        const bool folderA = isFolder (a), folderB = isFolder (b);

        if (folder["name"].toString().equalsIgnoreCase (bounces))
        {
            if (folderA != folderB)
                return ! folderA;

            if (folderA)
                return nameA.compareIgnoreCase (nameB) < 0;

            const auto stamp = [] (const juce::ValueTree& n)
            {
                const auto v = nodeInt64 (n, "created_at");
                return v == 0 ? std::numeric_limits<juce::int64>::max() : v;
            };

            const auto sa = stamp (a), sb = stamp (b);

            if (sa != sb)
                return sa > sb;

            return nameA.compareIgnoreCase (nameB) < 0;
        }

        const bool specialA = isSpecial (nameA), specialB = isSpecial (nameB);

        if (specialA != specialB)
            return specialB;

        if (folderA != folderB)
            return folderA;

        return nameA.compareIgnoreCase (nameB) < 0;
    }

    juce::Array<juce::ValueTree> sortedChildren (const juce::ValueTree& folder)
    {
        std::vector<juce::ValueTree> children;

        for (int i = 0; i < folder.getNumChildren(); ++i)
            children.push_back (folder.getChild (i));

        std::stable_sort (children.begin(), children.end(), [&folder] (const juce::ValueTree& a, const juce::ValueTree& b)
        {
            return entryComesBefore (folder, a, b);
        });

        juce::Array<juce::ValueTree> out;

        for (auto& c : children)
            out.add (c);

        return out;
    }

    namespace
    {
        bool hasChildNamed (const juce::ValueTree& folder, const juce::String& name)
        {
            for (int i = 0; i < folder.getNumChildren(); ++i)
                if (folder.getChild (i)["name"].toString() == name)
                    return true;

            return false;
        }
    }

    juce::String newFolderName (const juce::ValueTree& folder)
    {
        juce::String name ("New Folder");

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
