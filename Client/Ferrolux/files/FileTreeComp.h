#pragma once

#include "files/FileTreeItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

/** The server's file store as a tree on the SOURCE tab's FILES page. It never changes the
    store: every operation goes to the owner through the callbacks below (skipped when unset).
    The store's tree listener only sets flags, which the owner's 250 ms refresh applies by
    rebuild() or a repaint; folders' openness, the selection and the scroll position survive
    every rebuild and, through loadOpenness / saveOpenness, a closed editor. Message thread. */
class FileTreeComp : public juce::Component,
                     private juce::ValueTree::Listener
{
public:
    FileTreeComp();
    ~FileTreeComp() override;

    std::function<void (const juce::String& source, const juce::String& destFolder)> onMove;
    std::function<void (const juce::String& path)> onDelete;
    std::function<void (const juce::String& path, const juce::String& newName)> onRename;
    std::function<void (juce::TreeViewItem* item)> onRenameRequest;
    std::function<void (const juce::String& localPath, const juce::String& destFolder)> onUploadLocalFile;
    std::function<void (const juce::String& parent, const juce::String& name)> onNewFolder;
    std::function<void (const juce::String& path)> onDownload;
    std::function<void (const juce::String& path, bool altHeld)> onFileChosen;
    std::function<void (const juce::String& path)> onDuplicate;
    std::function<bool (const juce::String& path)> isInUse;
    std::function<void (const juce::String& destFolder)> onUpload;
    std::function<void (const juce::String& path)> onCancelUpload;
    std::function<void (const juce::StringArray& paths)> onDeleteMany;
    std::function<void (const juce::StringArray& paths)> onDownloadMany;
    std::function<juce::Component*()> getDialogParent;
    std::function<juce::String()> loadOpenness;
    std::function<void (const juce::String& state)> saveOpenness;

    /** The tree view, with local-file drops. An entry dragged within the tree goes into the
        folder under the pointer (a file row stands for its folder, the space below the rows for
        the root), whether that folder is open or closed. */
    class FileTreeView : public juce::TreeView
    {
    public:
        std::function<bool (const juce::StringArray& files)> acceptFiles;
        std::function<void (const juce::StringArray& files, int x, int y)> onFilesDropped;
        juce::Rectangle<int> dropHighlight;

        /** The folder entry a drop at y (view coordinates) goes into; null without a tree. */
        FileTreeItem* folderItemAt (int y) const;

        bool isInterestedInFileDrag (const juce::StringArray& files) override;
        void fileDragEnter (const juce::StringArray& files, int x, int y) override;
        void fileDragMove (const juce::StringArray& files, int x, int y) override;
        void fileDragExit (const juce::StringArray& files) override;
        void filesDropped (const juce::StringArray& files, int x, int y) override;

        bool isInterestedInDragSource (const SourceDetails& details) override;
        void itemDragEnter (const SourceDetails& details) override;
        void itemDragMove (const SourceDetails& details) override;
        void itemDragExit (const SourceDetails& details) override;
        void itemDropped (const SourceDetails& details) override;

        void paintOverChildren (juce::Graphics& g) override;

    private:
        void setDropHighlight (juce::Rectangle<int> area);
    };

    FileTreeView view;
    juce::ValueTree tree;
    std::unique_ptr<FileTreeItem> rootItem;
    std::unique_ptr<juce::TextEditor> renameEditor;
    juce::String renamePath, renameOldName;
    std::atomic<bool> needsRebuild { false }, needsRepaint { false };
    bool renameClosing = false, renameIsFile = false;

    /** Takes the store's current tree; a different object than the one shown sets needsRebuild. */
    void setTree (const juce::ValueTree& newTree);

    /** Recreates every item from the store, carrying the openness state over. */
    void rebuild();

    /** The node of the first selected item in tree order; invalid when none. */
    juce::ValueTree getSelectedNode() const;

    /** The selected entries' paths and items, in tree order. */
    juce::Array<FileTreeItem*> getSelectedItems() const;

    /** The folder a local-file drop at y (view coordinates) goes into. */
    juce::String dropFolderAt (int y) const;

    /** The component confirmation dialogs open over. */
    juce::Component* dialogParent();

    void beginRename (juce::TreeViewItem* item);
    void commitRename();
    void finishRename();
    void closeRenameEditor();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { needsRebuild = true; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { needsRebuild = true; }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { needsRebuild = true; }
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree&) override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileTreeComp)
};
