#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FileTreeComp;

/** One entry of the server file tree: a node of the store's tree. Its operations end in the
    owner's callbacks (none when the owner is null). Message thread. */
class FileTreeItem : public juce::TreeViewItem
{
public:
    FileTreeItem (const juce::ValueTree& node, FileTreeComp* owner);

    juce::ValueTree node;
    FileTreeComp* owner;

    /** Names from below the store's root down to this entry, joined by "/". */
    juce::String getPath() const;
    bool isFolder() const;

    /** Drops the sub-items and adds one per child of the node, in display order. */
    void refreshSubItems();

    void handleMenuResult (int itemId);
    void newFolder (int itemId);
    void newFileSet (int itemId);

    /** The menu for a right click, as (id, text, enabled) rows; empty: no menu. The paths of a
        multiple selection are taken here. */
    struct MenuRow
    {
        int id;
        juce::String text;
        bool enabled;
    };
    std::vector<MenuRow> menuRows (juce::StringArray& selectionPaths) const;
    /** Runs a chosen menu row (what the asynchronous menu calls back with). */
    void runMenuChoice (int itemId, const juce::StringArray& selectionPaths);

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    void paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour backgroundColour, bool isMouseOver) override;
    void itemClicked (const juce::MouseEvent& e) override;
    void itemDoubleClicked (const juce::MouseEvent& e) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex) override;

    /** What a drag of this entry shows under the pointer: its icon and name on the look and
        feel's list colours, at twice the row's resolution. */
    juce::ScaledImage createDragImage() const;

    /** A transparent handle over the row that starts the entry's drag with createDragImage()
        (the tree view's own drag would show a snapshot of the row); clicks still reach the tree. */
    std::unique_ptr<juce::Component> createItemComponent() override;
    bool customComponentUsesTreeViewMouseHandler() const override { return true; }

private:
    bool inUse() const;
    void paintIcon (juce::Graphics& g, float height, juce::Colour fileColour) const;
    void confirmDelete();
    void moveHere (const juce::String& source);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileTreeItem)
};
