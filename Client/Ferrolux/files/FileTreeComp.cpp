/*
 * Shows the store's ValueTree as rows and turns drops, drags and inline renames into calls on the
 * owner's callbacks. setTree and the tree listener raise flags; rebuild() then makes a new root
 * item, and FileTreeItem adds the entries below it as folders open. Because a rebuild destroys the
 * items, what must outlast one is kept as data of its own: the openness state as XML, the entry
 * being renamed as a path and a name. The nested view works out the target folder from the
 * pointer's height and keeps one highlight rectangle for both kinds of drag.
 */
#include "files/FileTreeComp.h"

#include "files/FileTreeRules.h"
#include "infra/SafeNames.h"

FileTreeComp::FileTreeComp()
{
    addAndMakeVisible (view);
    view.setColour (juce::TreeView::backgroundColourId, juce::Colour (0x00000000));
    view.setColour (juce::TreeView::linesColourId, juce::Colour (0x4c808080));
    view.setDefaultOpenness (true);
    view.setRootItemVisible (true);
    view.setMultiSelectEnabled (true);

    // One uploadable name is enough to accept the whole drag; the drop handler below tests each
    // name again and skips the others.
    view.acceptFiles = [] (const juce::StringArray& files)
    {
        for (auto& f : files)
            if (FileTreeRules::isUploadableName (f))
                return true;

        return false;
    };

    view.onFilesDropped = [this] (const juce::StringArray& files, int, int y)
    {
        if (onUploadLocalFile == nullptr)
            return;

        // Looked up once before the first callback, so the files of one drop share a folder even
        // if a callback changes the tree.
        const auto destination = dropFolderAt (y);

        for (auto& f : files)
            if (FileTreeRules::isUploadableName (f))
                onUploadLocalFile (f, destination);
    };

    // The default answer to an item's Rename choice; an owner that assigns its own function
    // replaces the inline editor.
    onRenameRequest = [this] (juce::TreeViewItem* item) { beginRename (item); };
}

// The order matters: openness is read while the items still exist, and the view lets go of the
// root before it is deleted, since a TreeView does not own its root item.
FileTreeComp::~FileTreeComp()
{
    closeRenameEditor();

    if (saveOpenness != nullptr && rootItem != nullptr)
        if (auto state = view.getOpennessState (true))
            saveOpenness (state->toString());

    if (tree.isValid())
        tree.removeListener (this);

    view.setRootItem (nullptr);
    rootItem.reset();
}

void FileTreeComp::setTree (const juce::ValueTree& newTree)
{
    // ValueTree's == asks whether both refer to the same shared data, not whether their contents
    // match, so an equal copy still counts as a new tree.
    if (newTree == tree)
        return;

    if (tree.isValid())
        tree.removeListener (this);

    tree = newTree;
    needsRebuild = true;

    if (tree.isValid())
        tree.addListener (this);
}

void FileTreeComp::rebuild()
{
    closeRenameEditor();

    if (! tree.isValid())
    {
        view.setRootItem (nullptr);
        rootItem.reset();
        return;
    }

    std::unique_ptr<juce::XmlElement> state;

    // With items on screen the view itself holds the latest state; the saved text is read only
    // when there are none, on the first build or after the tree was invalid.
    if (rootItem != nullptr)
    {
        state = view.getOpennessState (true);

        if (state != nullptr && saveOpenness != nullptr)
            saveOpenness (state->toString());
    }
    else if (loadOpenness != nullptr)
    {
        const auto text = loadOpenness();

        if (text.isNotEmpty())
            state = parseXmlSafely (text);
    }

    // The view must drop its pointer first, because the assignment below deletes the old root and
    // its sub-items.
    view.setRootItem (nullptr);
    rootItem = std::make_unique<FileTreeItem> (tree, this);
    view.setRootItem (rootItem.get());

    if (state != nullptr)
    {
        view.restoreOpennessState (*state, true);

        // The view applies the scroll position on its next asynchronous layout; take it now as
        // well, so a second rebuild before that layout does not capture the top.
        if (state->hasAttribute ("scrollPos"))
            view.getViewport()->setViewPosition (view.getViewport()->getViewPositionX(), state->getIntAttribute ("scrollPos"));
    }
}

juce::Array<FileTreeItem*> FileTreeComp::getSelectedItems() const
{
    juce::Array<FileTreeItem*> items;

    for (int i = 0; i < view.getNumSelectedItems(); ++i)
        if (auto* item = dynamic_cast<FileTreeItem*> (view.getSelectedItem (i)))
            items.add (item);

    return items;
}

juce::ValueTree FileTreeComp::getSelectedNode() const
{
    if (rootItem == nullptr)
        return {};

    if (auto* item = dynamic_cast<FileTreeItem*> (view.getSelectedItem (0)))
        return item->node;

    return {};
}

juce::String FileTreeComp::dropFolderAt (int y) const
{
    auto* folder = view.folderItemAt (y);
    return folder != nullptr ? folder->getPath() : juce::String();
}

juce::Component* FileTreeComp::dialogParent()
{
    if (getDialogParent != nullptr)
        if (auto* c = getDialogParent())
            return c;

    return &view;
}

void FileTreeComp::beginRename (juce::TreeViewItem* item)
{
    closeRenameEditor();
    auto* entry = dynamic_cast<FileTreeItem*> (item);

    if (entry == nullptr)
        return;

    // Copied rather than read from the item later: the commit needs only these values, not the
    // item itself.
    renamePath = entry->getPath();
    renameOldName = entry->node["name"].toString();
    renameIsFile = ! entry->isFolder();
    renameClosing = false;

    // The text offset of FileTreeItem::paintItem for a 20 pixel row: 0.65 * 20 + 10 = 23, so the
    // editor starts where the name is drawn.
    const int t = (int) (0.65f * 20.0f + 10.0f);
    // The item's position is relative to the view, but the editor is a child of this component.
    // With the view at y = 10, a row at y = 40 puts the editor at y = 50.
    auto row = entry->getItemPosition (true).withHeight (20) + view.getPosition();
    row = row.withTrimmedLeft (t);

    renameEditor = std::make_unique<juce::TextEditor>();
    renameEditor->setFont (juce::Font (14.0f));
    renameEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff000000));
    renameEditor->setColour (juce::TextEditor::textColourId, juce::Colour (0xffffffff));
    renameEditor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xffadd8e6));
    renameEditor->setText (renameOldName, false);
    renameEditor->selectAll();
    renameEditor->onReturnKey = [this] { finishRename(); };
    renameEditor->setBounds (row);
    addAndMakeVisible (*renameEditor);
    renameEditor->grabKeyboardFocus();
    // Presses on other components reach mouseDown only through this listener; closeRenameEditor
    // removes it again.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

void FileTreeComp::mouseDown (const juce::MouseEvent& e)
{
    if (renameEditor == nullptr || renameClosing)
        return;

    // A press on a child inside the editor still belongs to it; without the isParentOf test,
    // placing the caret could end the rename.
    auto* pressed = e.eventComponent;

    if (pressed != renameEditor.get() && ! renameEditor->isParentOf (pressed))
        finishRename();
}

// Return and a press elsewhere both end here, and renameClosing lets just the first one commit.
// The editor is deleted in a later message because Return arrives from the editor's own callback,
// which must not destroy it while it runs. The SafePointer covers this component being deleted
// before that message.
void FileTreeComp::finishRename()
{
    if (renameClosing)
        return;

    renameClosing = true;
    commitRename();

    juce::Component::SafePointer<FileTreeComp> safe (this);
    juce::MessageManager::callAsync ([safe]
    {
        if (safe != nullptr)
            safe->closeRenameEditor();
    });
}

void FileTreeComp::commitRename()
{
    if (renameEditor == nullptr)
        return;

    // An empty result means there is nothing to rename, so the editor closes without a call to the
    // owner.
    const auto name = FileTreeRules::renamedName (renameOldName, renameEditor->getText(), renameIsFile);

    if (name.isNotEmpty() && onRename != nullptr)
        onRename (renamePath, name);
}

// Also called with no editor open; removing an unregistered listener and resetting a null pointer
// do nothing. The flag stays true until beginRename clears it.
void FileTreeComp::closeRenameEditor()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    renameClosing = true;
    renameEditor.reset();
}

void FileTreeComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void FileTreeComp::resized()
{
    view.setBounds (0, 10, getWidth(), juce::jmax (0, getHeight() - 10));
}

// The name is also what the view identifies an item by, so a new one needs new items. Values such
// as the progress are read from the node on each paint, and a repaint is enough for them.
void FileTreeComp::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == juce::Identifier ("name") || property == juce::Identifier ("created_at"))
        needsRebuild = true;
    else
        needsRepaint = true;
}

//==============================================================================
bool FileTreeComp::FileTreeView::isInterestedInFileDrag (const juce::StringArray& files)
{
    return acceptFiles != nullptr && acceptFiles (files);
}

void FileTreeComp::FileTreeView::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    fileDragMove (files, x, y);
}

void FileTreeComp::FileTreeView::fileDragMove (const juce::StringArray&, int, int y)
{
    auto* item = getItemAt (y);
    setDropHighlight (item != nullptr ? item->getItemPosition (true) : juce::Rectangle<int>());
}

void FileTreeComp::FileTreeView::fileDragExit (const juce::StringArray&)
{
    setDropHighlight ({});
}

void FileTreeComp::FileTreeView::filesDropped (const juce::StringArray& files, int x, int y)
{
    setDropHighlight ({});

    if (onFilesDropped != nullptr)
        onFilesDropped (files, x, y);
}

// Local files and dragged entries both resolve their target here. Casting a null item gives null,
// so a view without a root answers null and callers must check.
FileTreeItem* FileTreeComp::FileTreeView::folderItemAt (int y) const
{
    auto* item = dynamic_cast<FileTreeItem*> (getItemAt (y));

    if (item == nullptr)
        return dynamic_cast<FileTreeItem*> (getRootItem());

    return item->isFolder() ? item : dynamic_cast<FileTreeItem*> (item->getParentItem());
}

// DragHandle passes the view, not itself, as the source component; that is what this comparison
// relies on.
bool FileTreeComp::FileTreeView::isInterestedInDragSource (const SourceDetails& details)
{
    // Only the tree's own entries move within it.
    return details.sourceComponent == this && details.description.isString();
}

void FileTreeComp::FileTreeView::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void FileTreeComp::FileTreeView::itemDragMove (const SourceDetails& details)
{
    // Scrolls when the pointer is within 20 pixels of an edge, by at most 10 pixels a step. It
    // comes before the lookup so the folder is found among the rows as they lie after scrolling.
    getViewport()->autoScroll (details.localPosition.x, details.localPosition.y, 20, 10);
    auto* folder = folderItemAt (details.localPosition.y);
    // A folder that would refuse the entry is not marked: dragging "Drums/kick.wav" over "Drums"
    // clears the highlight, as the file is already there.
    setDropHighlight (folder != nullptr && folder->isInterestedInDragSource (details) ? folder->getItemPosition (true)
                                                                                       : juce::Rectangle<int>());
}

void FileTreeComp::FileTreeView::itemDragExit (const SourceDetails&)
{
    setDropHighlight ({});
}

void FileTreeComp::FileTreeView::itemDropped (const SourceDetails& details)
{
    setDropHighlight ({});

    // The folder is asked again because isInterestedInDragSource above accepts the drag for the
    // view as a whole, not for one folder.
    if (auto* folder = folderItemAt (details.localPosition.y))
        if (folder->isInterestedInDragSource (details))
            folder->itemDropped (details, 0);
}

void FileTreeComp::FileTreeView::setDropHighlight (juce::Rectangle<int> area)
{
    // Drag moves arrive in quick succession, so the view repaints only when the marked row
    // changes.
    if (area == dropHighlight)
        return;

    dropHighlight = area;
    repaint();
}

// Drawn after the children so the rows cannot cover it. A row at y = 40 with height 20 gets its
// line at y = 59, across the full width of the view.
void FileTreeComp::FileTreeView::paintOverChildren (juce::Graphics& g)
{
    if (dropHighlight.getWidth() < 1 || dropHighlight.getHeight() < 1)
        return;

    g.setColour (juce::Colour (0x26ffffff));
    g.fillRect (dropHighlight);
    g.setColour (juce::Colour (0xffffffff));
    g.fillRect (0, dropHighlight.getBottom() - 1, getWidth(), 1);
}
