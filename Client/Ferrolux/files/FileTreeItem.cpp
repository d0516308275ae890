/*
 * Draws one store entry as a tree row and turns clicks, menu choices and drags on it into calls on
 * the owning FileTreeComp. Names, states and progress are read from the ValueTree node on each
 * use, so a repaint shows new values. Child items exist only while a folder is open. The menu
 * passes through menuRows, itemClicked and runMenuChoice, and the first and last must sort entries
 * into the same cases. Menus and dialogs answer later, when a rebuild may have deleted the item,
 * so their callbacks hold copies of paths and functions instead of the item.
 */
#include "files/FileTreeItem.h"

#include "files/FileTreeComp.h"
#include "files/FileTreeRules.h"
#include "panels/framework/OverlayDialog.h"
#include "panels/framework/PopupMenuSupport.h"

namespace
{
    const juce::Identifier nameId ("name"), stateId ("state"), progressId ("progress");

    // The values start at 1 because a PopupMenu reports 0 when it is dismissed without a choice.
    enum MenuId
    {
        renameId = 1, deleteId = 2, newFolderId = 3, downloadId = 4, newFileSetId = 5,
        duplicateId = 6, uploadId = 7, cancelId = 8, downloadManyId = 11, deleteManyId = 12
    };

    // "a/b/c.wav" gives "a/b" and "c.wav" gives an empty string. The test for a slash is needed
    // because upToLastOccurrenceOf returns the whole text when it finds none.
    juce::String folderOf (const juce::String& path)
    {
        return path.containsChar ('/') ? path.upToLastOccurrenceOf ("/", false, false) : juce::String();
    }

    // FileTreeComp::beginRename places its editor with the same 20 pixels, so the two have to
    // change together.
    constexpr int rowHeight = 20;

    /** Sits over an entry's row and starts its drag once the pointer has moved 5 pixels. */
    class DragHandle : public juce::Component
    {
    public:
        explicit DragHandle (FileTreeItem& i) : item (i)
        {
            setOpaque (false);
        }

        void mouseDown (const juce::MouseEvent&) override { dragStarted = false; }

        void mouseDrag (const juce::MouseEvent& e) override
        {
            // Small movements stay clicks, and a press meant for the context menu does not begin a
            // drag.
            if (dragStarted || e.mouseWasClicked() || e.getDistanceFromDragStart() < 5 || e.mods.isPopupMenu())
                return;

            // Set before the checks below, so an entry that refuses to be dragged is asked once
            // per press and not on every mouse move.
            dragStarted = true;
            auto* view = item.getOwnerView();
            const auto description = item.getDragSourceDescription();

            // A void description is how getDragSourceDescription refuses folders, busy entries and
            // files in use.
            if (view == nullptr || description.isVoid())
                return;

            if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
            {
                // The image keeps the row's place under the pointer.
                const auto offset = -e.getMouseDownPosition();
                // The view is named as the source because FileTreeView::isInterestedInDragSource
                // compares against it. The offset is the negated press position: a press at (30,
                // 8) in the row places the image at (-30, -8) from the pointer.
                container->startDragging (description, view, item.createDragImage(), true, &offset, &e.source);
            }
        }

    private:
        FileTreeItem& item;
        bool dragStarted = false;
    };
}

// Copying a ValueTree shares its data, so the node follows later changes in the store. The owner
// is a plain pointer that is not owned here and is tested for null before most uses.
FileTreeItem::FileTreeItem (const juce::ValueTree& n, FileTreeComp* o) : node (n), owner (o)
{
}

juce::String FileTreeItem::getPath() const
{
    return FileTreeRules::pathOf (node);
}

bool FileTreeItem::isFolder() const
{
    return FileTreeRules::isFolder (node);
}

bool FileTreeItem::mightContainSubItems()
{
    return isFolder();
}

// The view uses this name to match items when it saves and restores openness, so it has to be the
// same after a rebuild and differ between siblings.
juce::String FileTreeItem::getUniqueName() const
{
    return node[nameId].toString();
}

// Builds one level only; a child folder fills itself through itemOpennessChanged when it opens.
// addSubItem takes ownership of each new item, and clearSubItems deletes the earlier ones, so
// pointers to children do not survive this call.
void FileTreeItem::refreshSubItems()
{
    const bool had = getNumSubItems() > 0;
    clearSubItems();

    if (had && getOwnerView() != nullptr)
        treeHasChanged();

    for (auto& child : FileTreeRules::sortedChildren (node))
        addSubItem (new FileTreeItem (child, owner));
}

// Opening reads the children afresh from the node and closing deletes their items, so a search
// through the items reaches only what lies in open folders.
void FileTreeItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
    {
        refreshSubItems();
        return;
    }

    const bool had = getNumSubItems() > 0;
    clearSubItems();

    if (had && getOwnerView() != nullptr)
        treeHasChanged();
}

void FileTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    const bool busy = FileTreeRules::isBusy (node);

    if (isSelected())
    {
        g.setColour (juce::Colour (0x4cadd8e6));
        g.fillRect (0, 0, width, height);
    }

    if (busy)
    {
        // Keeps the bar inside the row: in a row 200 pixels wide, 0.25 fills 50 pixels and 1.5
        // fills 200. A missing value converts to 0 and draws no bar.
        const auto progress = juce::jlimit (0.0, 1.0, (double) node[progressId]);
        g.setColour (juce::Colour (0x8c5eafff));
        g.fillRect (0, 0, (int) ((double) width * progress), height);
    }

    paintIcon (g, (float) height, juce::Colour (0xccffffff));

    // For a 20 pixel row this is 23, just right of the icon. createDragImage and
    // FileTreeComp::beginRename repeat the formula and must stay in step.
    const int x = (int) (0.65f * (float) height + 10.0f);
    g.setFont (juce::Font (14.0f));
    g.setColour (juce::Colour (busy ? 0x99ffffffu : 0xffffffffu));
    g.drawText (node[nameId].toString(), x, 0, width - x, height, juce::Justification::centredLeft, true);
}

// Sizes follow the row height: at 20 the icon is 13 pixels square and starts 3.5 below the top.
// The colour argument applies to files only; folders keep their own.
void FileTreeItem::paintIcon (juce::Graphics& g, float height, juce::Colour fileColour) const
{
    const float e = 0.65f * height;
    const float f = (height - e) / 2.0f;

    if (isFolder())
    {
        const float o = 0.22f * e;
        g.setColour (juce::Colour (0xccadd8e6));
        g.fillRect (4.0f, f + o, e, e - o);
        // The tab reaches two pixels into the body, so no gap shows between the two rectangles.
        g.fillRect (4.0f, f, 0.45f * e, o + 2.0f);
        return;
    }

    // The top right corner is cut off by this amount, 3.64 pixels for a 13 pixel icon, and the
    // triangle added below fills the cut as a darker fold.
    const float o = 0.28f * e;
    juce::Path page;
    page.startNewSubPath (4.0f, f);
    page.lineTo (4.0f + e - o, f);
    page.lineTo (4.0f + e, f + o);
    page.lineTo (4.0f + e, f + e);
    page.lineTo (4.0f, f + e);
    page.closeSubPath();
    g.setColour (fileColour);
    g.fillPath (page);
    juce::Path corner;
    corner.addTriangle (4.0f + e - o, f, 4.0f + e - o, f + o, 4.0f + e, f + o);
    g.setColour (juce::Colour (0x40000000));
    g.fillPath (corner);
}

juce::ScaledImage FileTreeItem::createDragImage() const
{
    auto* view = getOwnerView();
    // An item that is not in a view still gets valid colours from the default look and feel.
    auto& laf = view != nullptr ? view->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    const auto background = laf.findColour (juce::ListBox::backgroundColourId).withAlpha (0.9f);
    const auto text = laf.findColour (juce::ListBox::textColourId).withAlpha (1.0f);
    const auto outline = laf.findColour (juce::ScrollBar::thumbColourId).withAlpha (1.0f);

    const juce::Font font (14.0f);
    const auto name = node[nameId].toString();
    const int textX = (int) (0.65f * (float) rowHeight + 10.0f);
    // Text offset, name and an 8 pixel margin, held between 40 and 400: a name 100 pixels wide
    // gives 131, and one of 500 gives 400 with the name shortened by an ellipsis.
    const int width = juce::jlimit (40, 400, textX + font.getStringWidth (name) + 8);
    constexpr float scale = 2.0f;

    // Twice the logical size, for sharp text on dense displays: 131 by 20 becomes 262 by 40
    // pixels. The transform lets the drawing below use logical units, and the scale returned with
    // the image brings it back to row size on screen.
    juce::Image image (juce::Image::ARGB, (int) ((float) width * scale), (int) ((float) rowHeight * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) rowHeight);
    g.setColour (background);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (area.reduced (0.5f), 3.0f, 1.0f);

    paintIcon (g, (float) rowHeight, text);
    g.setFont (font);
    g.setColour (text);
    g.drawText (name, textX, 0, width - textX - 4, rowHeight, juce::Justification::centredLeft, true);
    return { image, scale };
}

std::unique_ptr<juce::Component> FileTreeItem::createItemComponent()
{
    return std::make_unique<DragHandle> (*this);
}

void FileTreeItem::paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour, bool isMouseOver)
{
    // The inset is 30 percent of the width on each side, so a 20 by 20 area leaves an 8 by 8
    // triangle in its centre.
    const auto r = area.reduced (0.3f * area.getWidth());
    juce::Path p;

    if (isOpen())
        p.addTriangle (r.getTopLeft(), r.getTopRight(), { r.getCentreX(), r.getBottom() });
    else
        p.addTriangle (r.getTopLeft(), { r.getRight(), r.getCentreY() }, r.getBottomLeft());

    // The casts choose the withAlpha overload that takes 0 to 255; the float one expects 0 to 1.
    g.setColour (juce::Colours::white.withAlpha (isMouseOver ? (juce::uint8) 255 : (juce::uint8) 0xb2));
    g.fillPath (p);
}

// Without an owner or a callback to ask, the entry counts as not in use.
bool FileTreeItem::inUse() const
{
    return owner != nullptr && owner->isInUse != nullptr && owner->isInUse (getPath());
}

// The first matching case wins: a fitting multiple selection, the two special names, a running
// transfer, then the ordinary entry. selectionPaths is filled only in the first case, and an empty
// result means that no menu opens.
std::vector<FileTreeItem::MenuRow> FileTreeItem::menuRows (juce::StringArray& selectionPaths) const
{
    selectionPaths.clear();
    std::vector<MenuRow> rows;
    const auto name = node[nameId].toString();
    const auto state = node[stateId].toString();

    if (owner != nullptr && isSelected())
    {
        const auto selected = owner->getSelectedItems();

        if (selected.size() >= 2)
        {
            bool allFit = true;

            // One folder, root, busy entry or file in use among the selected rules out the group
            // menu, and the clicked entry then gets its own menu as if it were selected alone.
            for (auto* item : selected)
                allFit = allFit && ! item->isFolder() && item->node.getParent().isValid()
                         && ! FileTreeRules::isBusy (item->node) && ! item->inUse();

            if (allFit)
            {
                for (auto* item : selected)
                    selectionPaths.add (item->getPath());

                const auto n = juce::String (selected.size());
                rows.push_back ({ downloadManyId, "Download " + n + " files", true });
                rows.push_back ({ deleteManyId, "Delete " + n + " files", true });
                return rows;
            }
        }
    }

    // The name alone decides here, without regard to case or depth, so such an entry is offered
    // neither Rename nor Delete.
    if (name.equalsIgnoreCase (FileTreeRules::bounces))
        return { { newFolderId, "New Folder", true } };

    if (name.equalsIgnoreCase (FileTreeRules::fileSets))
        return { { newFileSetId, "Create New File Set", true } };

    if (state == "uploading")
        return { { cancelId, "Cancel", true } };

    if (state == "downloading" || state == "bouncing")
        return {};

    if (isFolder())
    {
        rows.push_back ({ newFolderId, "New Folder", true });
        rows.push_back ({ uploadId, "Upload", true });
    }

    // The root has no parent and therefore stops at New Folder and Upload.
    if (node.getParent().isValid())
    {
        if (! isFolder())
        {
            rows.push_back ({ downloadId, "Download", true });
            rows.push_back ({ duplicateId, "Duplicate", true });
        }

        // Rename and Delete stay visible but disabled while the entry is in use.
        const bool free = ! inUse();
        rows.push_back ({ renameId, "Rename", free });
        rows.push_back ({ deleteId, "Delete", free });
    }

    return rows;
}

void FileTreeItem::itemClicked (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;

    juce::StringArray paths;
    const auto rows = menuRows (paths);

    if (rows.empty())
        return;

    juce::PopupMenu menu;

    for (auto& r : rows)
        menu.addItem (r.id, r.text, r.enabled);

    // The menu returns at once and answers later. The callback therefore holds a SafePointer to
    // the owner and a copy of the path, and does not capture this item.
    juce::Component::SafePointer<FileTreeComp> owned (owner);
    const auto path = getPath();
    // At the pointer itself: the event the tree hands on is moved by the row's position.
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition()
                                                  .withParentComponent (getPopupMenuParent (getOwnerView())),
                        [owned, path, paths] (int result)
                        {
                            if (owned == nullptr || result == 0)
                                return;

                            // The tree may have been rebuilt while the menu was open: find the entry again.
                            if (auto* root = owned->rootItem.get())
                            {
                                // Searches depth first, parent before children. If the entry is
                                // gone or its folder has been closed meanwhile, nothing is found
                                // and the choice is dropped. A std::function is used because the
                                // lambda has to call itself.
                                std::function<FileTreeItem* (FileTreeItem*)> find = [&] (FileTreeItem* item) -> FileTreeItem*
                                {
                                    if (item->getPath() == path)
                                        return item;

                                    for (int i = 0; i < item->getNumSubItems(); ++i)
                                        if (auto* found = find (static_cast<FileTreeItem*> (item->getSubItem (i))))
                                            return found;

                                    return nullptr;
                                };

                                if (auto* item = find (root))
                                    item->runMenuChoice (result, paths);
                            }
                        });
}

// Repeats the order of menuRows: group choices first, then the special names, then the rest. The
// group choices use the paths gathered when the menu opened, so a selection changed since then
// does not alter what is downloaded or deleted.
void FileTreeItem::runMenuChoice (int itemId, const juce::StringArray& selectionPaths)
{
    if (owner == nullptr)
        return;

    const auto name = node[nameId].toString();

    if (itemId == downloadManyId && ! selectionPaths.isEmpty())
    {
        if (owner->onDownloadMany != nullptr)
            owner->onDownloadMany (selectionPaths);
    }
    else if (itemId == deleteManyId && ! selectionPaths.isEmpty())
    {
        if (owner->onDeleteMany != nullptr)
            owner->onDeleteMany (selectionPaths);
    }
    else if (name.equalsIgnoreCase (FileTreeRules::bounces))
    {
        newFolder (itemId);
    }
    else if (name.equalsIgnoreCase (FileTreeRules::fileSets))
    {
        newFileSet (itemId);
    }
    else
    {
        handleMenuResult (itemId);
    }
}

void FileTreeItem::newFolder (int itemId)
{
    if (itemId == newFolderId && owner != nullptr && owner->onNewFolder != nullptr)
        owner->onNewFolder (getPath(), FileTreeRules::newFolderName (node));
}

void FileTreeItem::newFileSet (int itemId)
{
    // A file set is created as a folder through the same callback as newFolder; only the rule for
    // its name differs.
    if (itemId == newFileSetId && owner != nullptr && owner->onNewFolder != nullptr)
        owner->onNewFolder (getPath(), FileTreeRules::newFileSetName (node));
}

void FileTreeItem::handleMenuResult (int itemId)
{
    if (owner == nullptr)
        return;

    const auto path = getPath();

    switch (itemId)
    {
        case renameId:
            // FileTreeComp's constructor sets this to its inline editor, which copies what it
            // needs from the item during the call.
            if (owner->onRenameRequest != nullptr)
                owner->onRenameRequest (this);
            break;

        case deleteId:
            confirmDelete();
            break;

        case newFolderId:
            newFolder (itemId);
            break;

        case downloadId:
            if (owner->onDownload != nullptr)
                owner->onDownload (path);
            break;

        case duplicateId:
            if (owner->onDuplicate != nullptr)
                owner->onDuplicate (path);
            break;

        case uploadId:
            if (owner->onUpload != nullptr)
                owner->onUpload (path);
            break;

        case cancelId:
            if (owner->onCancelUpload != nullptr)
                owner->onCancelUpload (path);
            break;

        // newFileSetId ends here too, since runMenuChoice sends it to newFileSet only for the
        // entry with the special name.
        default:
            break;
    }
}

// Needs a non-null owner, which handleMenuResult has checked. A file is deleted without a
// question; a folder asks first because its contents go with it.
void FileTreeItem::confirmDelete()
{
    if (owner->onDelete == nullptr)
        return;

    const auto path = getPath();

    if (! isFolder())
    {
        owner->onDelete (path);
        return;
    }

    auto name = node[nameId].toString();

    if (name.isEmpty())
        name = path.fromLastOccurrenceOf ("/", false, false);

    // The function and the path are copied into the callback, so the answer does not depend on
    // this item still existing.
    auto onDelete = owner->onDelete;
    OverlayDialog::showConfirm (owner->dialogParent(), "Delete Folder",
                                "Are you sure you want to delete \"" + name + "\" and all its contents?",
                                "Delete", "Cancel",
                                [onDelete, path] (bool confirmed) { if (confirmed) onDelete (path); }, 400, 160);
}

void FileTreeItem::itemDoubleClicked (const juce::MouseEvent& e)
{
    if (isFolder() || FileTreeRules::isBusy (node) || owner == nullptr || owner->onFileChosen == nullptr)
        return;

    // The state of the Alt key is passed on unchanged; its meaning is up to the owner.
    owner->onFileChosen (getPath(), e.mods.isAltDown());
}

juce::var FileTreeItem::getDragSourceDescription()
{
    if (isFolder() || FileTreeRules::isBusy (node) || inUse())
        return {};

    return getPath();
}

// Refuses an entry that already lies directly in this folder: "Drums/kick.wav" is refused by
// "Drums" but accepted by "Drums/Old". FileTreeView asks this both for the highlight and for the
// drop.
bool FileTreeItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    const auto description = details.description.toString();
    return isFolder() && description.isNotEmpty() && folderOf (description) != getPath();
}

void FileTreeItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    moveHere (details.description.toString());
}

void FileTreeItem::moveHere (const juce::String& source)
{
    if (owner == nullptr || owner->onMove == nullptr)
        return;

    const auto destination = getPath();
    auto moved = source.fromLastOccurrenceOf ("/", false, false);

    // A source without a slash, or one that ends in a slash and so leaves an empty name, is used
    // whole.
    if (! source.containsChar ('/') || moved.isEmpty())
        moved = source;

    auto onMove = owner->onMove;

    // Only direct children are compared, since a clash can arise only in the folder itself. The
    // owner gets the same onMove call with or without the question, and Cancel leaves the entry
    // where it is.
    if (node.getChildWithProperty (nameId, moved).isValid())
    {
        OverlayDialog::showConfirm (owner->dialogParent(), "Overwrite File", "Do you want to overwrite \"" + moved + "\"?",
                                    "Overwrite", "Cancel",
                                    [onMove, source, destination] (bool confirmed) { if (confirmed) onMove (source, destination); },
                                    400, 160);
        return;
    }

    onMove (source, destination);
}
