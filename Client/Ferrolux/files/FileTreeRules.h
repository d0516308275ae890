#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The server file tree's rules that need no view: entry kinds, paths, sort order, new names
    and renames. Pure functions on the store's nodes. */
namespace FileTreeRules
{
    inline constexpr auto bounces = "Bounces";
    inline constexpr auto fileSets = "File Sets";

    bool isFolder (const juce::ValueTree& node);
    /** "Bounces" or "File Sets", compared without regard to case. */
    bool isSpecial (const juce::String& name);
    /** "uploading", "downloading" or "bouncing". */
    bool isBusy (const juce::ValueTree& node);

    /** Names from below the root down to the node, joined by "/"; empty for the root. */
    juce::String pathOf (const juce::ValueTree& node);

    /** The order of two children of folder (see the tree's sort rules). */
    bool entryComesBefore (const juce::ValueTree& folder, const juce::ValueTree& a, const juce::ValueTree& b);

    /** The folder's children in display order. */
    juce::Array<juce::ValueTree> sortedChildren (const juce::ValueTree& folder);

    /** "New Folder", "New Folder 2", ... the first name no direct child has (exact compare). */
    juce::String newFolderName (const juce::ValueTree& folder);
    /** "File Set 1", "File Set 2", ... */
    juce::String newFileSetName (const juce::ValueTree& folder);

    /** What a typed rename sends: empty when nothing is to be sent (empty text, the old name, or
        a name that cannot be a file name). With keepExtension the old name's extension (from its
        last ".") is appended when the typed name lacks it. */
    juce::String renamedName (const juce::String& oldName, const juce::String& typed, bool keepExtension);

    /** Local files a drop on the tree uploads: names ending in ".wav" or ".aif" (any case). */
    bool isUploadableName (const juce::String& path);
}
