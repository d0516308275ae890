/*
 * Walks the local disk one folder at a time and reports a choice through a callback. showFolder
 * and showDrives are the two ways to fill the list: each sets the view flag, the current path, the
 * entries and the label, then calls listed() to bring the list box up to date. Going up, opening a
 * row and opening the panel all end in one of them, so these values change together. The panel is
 * its own list's model, and rows are indices into entries. A choice hides the panel and does not
 * destroy it.
 */
#include "files/LocalFileBrowserComp.h"

#include "infra/Paths.h"

namespace
{
    bool isHidden (const juce::File& f)
    {
        // The name is tested as well, because a leading dot does not mark a file as hidden on
        // every platform.
        return f.getFileName().startsWithChar ('.') || f.isHidden();
    }

    bool isListedAudio (const juce::File& f)
    {
        const auto name = f.getFileName();
        // Only the part from the last dot counts: "Take.1.WAV" gives ".WAV" and is listed, and a
        // name without a dot has no extension.
        const auto ext = name.containsChar ('.') ? name.fromLastOccurrenceOf (".", true, false) : juce::String();
        return ext.equalsIgnoreCase (".wav") || ext.equalsIgnoreCase (".aif");
    }

    void sortByName (juce::Array<juce::File>& files)
    {
        std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
        {
            return a.getFileName().compareIgnoreCase (b.getFileName()) < 0;
        });
    }
}

LocalFileBrowserComp::LocalFileBrowserComp()
{
    listBox.setModel (this);
    listBox.setRowHeight (22);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xD9000000));
    addAndMakeVisible (listBox);

    pathLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFF));
    pathLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xFF3C3C3C));
    pathLabel.setFont (juce::Font (14.0f));
    pathLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (pathLabel);

    for (auto* b : { &upButton, &drivesButton, &closeButton, &selectFolderButton })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0x4C808080));
        b->setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFFFFFFF));
    }

    upButton.onClick = [this] { goUp(); };
    drivesButton.onClick = [this] { showDrives(); };
    closeButton.onClick = [this] { setVisible (false); };
    selectFolderButton.onClick = [this]
    {
        // In the drives view currentFolder is empty, so nothing is reported there. The folder may
        // also have gone since it was listed, hence the check on disk. The panel closes either
        // way.
        if (onFolderChosen != nullptr && currentFolder.isNotEmpty() && juce::File (currentFolder).isDirectory())
            onFolderChosen (currentFolder);

        setVisible (false);
    };

    addAndMakeVisible (upButton);
    addAndMakeVisible (drivesButton);
    addAndMakeVisible (closeButton);
    addChildComponent (selectFolderButton);
    shadower.setOwner (this);
}

LocalFileBrowserComp::~LocalFileBrowserComp()
{
    // The list box is a member that calls back into this object, so it is detached before
    // destruction goes further.
    listBox.setModel (nullptr);
}

void LocalFileBrowserComp::open (const juce::File& startFolder)
{
    showFolder (startFolder.isDirectory() ? startFolder : Paths::homeDir());
    setVisible (true);
    toFront (true);
}

juce::Array<juce::File> LocalFileBrowserComp::listFolder (const juce::File& folder, bool folderMode)
{
    juce::Array<juce::File> folders, files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories
                                                                                 | juce::File::ignoreHiddenFiles))
    {
        const auto f = entry.getFile();

        if (isHidden (f))
            continue;

        if (entry.isDirectory())
            folders.add (f);
        else if (! folderMode && isListedAudio (f))
            files.add (f);
    }

    // Sorted apart and then joined, so folders stay ahead of files whatever their names.
    sortByName (folders);
    sortByName (files);
    folders.addArray (files);
    return folders;
}

juce::Array<juce::File> LocalFileBrowserComp::listRoots()
{
    juce::Array<juce::File> roots, kept;
    juce::File::findFileSystemRoots (roots);
    juce::StringArray names;

    for (auto& r : roots)
    {
        const auto name = driveDisplayName (r);

        // The first root with a given display name is kept, and later ones with the same name are
        // dropped.
        if (! names.contains (name, true))
        {
            names.add (name);
            kept.add (r);
        }
    }

    std::stable_sort (kept.begin(), kept.end(), [] (const juce::File& a, const juce::File& b)
    {
        return driveDisplayName (a).compareIgnoreCase (driveDisplayName (b)) < 0;
    });
    return kept;
}

juce::String LocalFileBrowserComp::driveDisplayName (const juce::File& drive)
{
    return drive.getFullPathName();
}

juce::String LocalFileBrowserComp::displayPath (const juce::String& path, const juce::File& home)
{
    const auto homePath = home.getFullPathName();

    // With a home of "/" the test is skipped, or the root would show as "~". Otherwise a home of
    // "/home/ann" turns "/home/ann/loops" into "~/loops".
    if (homePath.isNotEmpty() && homePath != "/" && path.startsWith (homePath))
    {
        const auto rest = path.substring (homePath.length());

        // Only the home folder itself or what lies in it; "/home/ann2" is not below "/home/ann".
        if (rest.isEmpty() || rest.startsWithChar ('/'))
            return "~" + rest;
    }

    return path;
}

void LocalFileBrowserComp::showFolder (const juce::File& folder)
{
    showingDrives = false;
    currentFolder = folder.getFullPathName();
    entries = listFolder (folder, folderMode);
    pathLabel.setText (displayPath (currentFolder, Paths::homeDir()), juce::dontSendNotification);
    listed();
}

void LocalFileBrowserComp::showDrives()
{
    showingDrives = true;
    // No folder is current in this view, and the Select Folder button relies on the empty path to
    // report nothing.
    currentFolder.clear();
    entries = listRoots();
    pathLabel.setText ("Computer", juce::dontSendNotification);
    listed();
}

void LocalFileBrowserComp::goUp()
{
    if (showingDrives)
        return;

    const juce::File current (currentFolder);
    const auto parent = current.getParentDirectory();

    // The parent of a file-system root is that root itself, so an unchanged path means the top is
    // reached and the drive list is the next step up.
    if (parent.getFullPathName() != currentFolder)
        showFolder (parent);
    else
        showDrives();
}

void LocalFileBrowserComp::listed()
{
    // Must run after entries has changed: the list box asks getNumRows again here. Scrolling to
    // row 0 keeps a new folder from opening at the previous one's offset.
    listBox.updateContent();
    listBox.scrollToEnsureRowIsOnscreen (0);
    repaint();
}

int LocalFileBrowserComp::getNumRows()
{
    return entries.size();
}

void LocalFileBrowserComp::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    // A list box may ask for rows past the last entry, and getReference needs a valid index.
    if (! juce::isPositiveAndBelow (row, entries.size()))
        return;

    const auto& entry = entries.getReference (row);

    // Folder mode shows no highlight, since its button reports the folder being shown and not the
    // selected row.
    if (selected && ! folderMode)
    {
        g.setColour (juce::Colour (0x4CADD8E6));
        g.fillRect (0, 0, w, h);
    }

    // Icon side and top offset follow the row height: at 22 pixels s is 14.3 and t is 3.85, which
    // centres the icon vertically.
    const float s = 0.65f * (float) h;
    const float t = ((float) h - s) / 2.0f;

    if (showingDrives)
    {
        const float b = 0.7f * s;
        const float y0 = t + (s - b) / 2.0f;
        g.setColour (juce::Colour (0xFFC0C0C0));
        g.fillRoundedRectangle (4.0f, y0, s, b, 2.5f);
        g.setColour (juce::Colour (0x59000000));
        g.drawRoundedRectangle (4.0f, y0, s, b, 2.5f, 0.9f);
        g.setColour (juce::Colour (0x8C808080));
        g.drawLine (5.5f, y0 + 0.36f * b, s + 2.5f, y0 + 0.36f * b, 0.8f);
        const float k = 0.16f * s;
        g.setColour (juce::Colour (0xFF32CD32));
        g.fillEllipse (s + 2.0f - k, y0 + b - k - 2.5f, k, k);
    }
    else if (entry.isDirectory())
    {
        const float k = 0.22f * s;
        g.setColour (juce::Colour (0xCCADD8E6));
        g.fillRoundedRectangle (4.0f, t + k, s, s - k, 1.5f);
        g.fillRoundedRectangle (4.0f, t, 0.45f * s, k + 2.0f, 1.5f);
    }
    else
    {
        // The outline cuts the page's top right corner by c, and the darker triangle drawn after
        // it makes the cut look folded.
        const float c = 0.28f * s;
        juce::Path page;
        page.startNewSubPath (4.0f, t);
        page.lineTo (s + 4.0f - c, t);
        page.lineTo (s + 4.0f, t + c);
        page.lineTo (s + 4.0f, t + s);
        page.lineTo (4.0f, t + s);
        page.closeSubPath();
        g.setColour (juce::Colour (0xCCFFFFFF));
        g.fillPath (page);
        juce::Path corner;
        corner.addTriangle (s + 4.0f - c, t, s + 4.0f - c, t + c, s + 4.0f, t + c);
        g.setColour (juce::Colour (0x40000000));
        g.fillPath (corner);
    }

    // The icon starts at 4 and is s wide, so this leaves a gap of about 6 pixels: with s at 14.3
    // the text starts at 24.
    const int x = (int) (s + 10.0f);
    g.setColour (juce::Colour (0xFFFFFFFF));
    g.setFont (juce::Font (14.0f));
    g.drawText (showingDrives ? driveDisplayName (entry) : entry.getFileName(), x, 0, w - x - 4, h,
                juce::Justification::centredLeft, true);
}

void LocalFileBrowserComp::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (! juce::isPositiveAndBelow (row, entries.size()))
        return;

    // A copy, because showFolder replaces entries while this entry is still in use.
    const auto entry = entries[row];

    if (entry.isDirectory())
    {
        showFolder (entry);
        return;
    }

    // Without a callback the double click does nothing and the panel stays open.
    if (onFileChosen != nullptr)
    {
        onFileChosen (entry.getFullPathName());
        setVisible (false);
    }
}

void LocalFileBrowserComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xEB000000));
    g.setColour (juce::Colour (0x66FFFFFF));
    g.drawRect (getLocalBounds(), 1);
    g.setColour (juce::Colour (0xFFFFFFFF));
    g.setFont (juce::Font (14.0f));
    g.drawText (folderMode ? "Select download folder:" : "Select Local File:", 4, 4, 220, 20, juce::Justification::centredLeft, true);
}

void LocalFileBrowserComp::resized()
{
    // Each removeFrom call shrinks the area for those after it, so their order is the layout: rows
    // of 26 and 24 pixels, a gap of 7, then the list in what remains.
    auto area = getLocalBounds();
    auto top = area.removeFromTop (26);
    closeButton.setBounds (top.removeFromRight (26).reduced (2));
    drivesButton.setBounds (top.removeFromRight (62).reduced (2));
    auto second = area.removeFromTop (24);
    upButton.setBounds (second.removeFromLeft (24));
    pathLabel.setBounds (second.withTrimmedLeft (4).withTrimmedRight (4));

    if (folderMode)
    {
        area.removeFromBottom (5);
        selectFolderButton.setBounds (area.removeFromBottom (30).reduced (220, 3));
    }

    area.removeFromTop (7);
    listBox.setBounds (area.reduced (2));
}
