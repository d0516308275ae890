// The SOURCE tab's views: the local file browser, a channel strip's mouse and typed gains,
// the waveform and playhead drawing, the file tree's menus and drops, and the source list.

#include "files/tests/FilesTabSupport.h"
#include "files/DrawPeaks.h"
#include "infra/Paths.h"
#include "panels/framework/MyLookAndFeel.h"

using namespace filestab;

namespace
{
    // Tests the tab's views one by one, without a server: events are built with mouseAt and handed
    // straight to a component's handlers, and its callbacks record into local lists that the test
    // compares. Components get fixed sizes, so expected positions can be worked out from pixels.
    // Drawing is checked by painting into images and reading pixels back. Some state is shared by
    // the whole process, namely the home folder variable, the default look-and-feel and the open
    // dialogs, so a test that changes the first two puts them back.
    juce::MouseEvent mouseAt (juce::Component& c, int x, int y, bool right = false, int clicks = 1)
    {
        const auto mods = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        const juce::Point<float> p ((float) x, (float) y);
        const auto now = juce::Time::getCurrentTime();
        // The same point serves as current and as press position, so an event never reports a drag
        // distance itself. A component has to remember where its own mouseDown was, which the drag
        // tests rely on.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys (mods), 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, clicks, false);
    }

    juce::StringArray names (const juce::Array<juce::File>& files)
    {
        juce::StringArray out;

        for (auto& f : files)
            out.add (f.getFileName());

        return out;
    }

    /** Columns of an image with any opaque pixel. */
    int paintedColumns (const juce::Image& image)
    {
        // A column counts once, at its first pixel with any alpha above zero, so faint edge pixels
        // count as painted too. The break leaves the inner loop only.
        int n = 0;

        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    ++n;
                    break;
                }

        return n;
    }
}

TEST (FilesTabBrowser, ListsFoldersThenAudioFilesAndHidesDotNames)
{
    TempDir temp;
    temp.dir.getChildFile ("Z").createDirectory();
    temp.dir.getChildFile ("a").createDirectory();
    temp.dir.getChildFile (".hidden").createDirectory();

    for (auto* name : { "b.wav", "A.WAV", "d.Aif", "c.aiff", "notes.txt", ".y.wav" })
        temp.dir.getChildFile (name).replaceWithText ("x");

    // Folders and files are each sorted without regard to case, so "a" comes before "Z".
    // Extensions ignore case too, but "c.aiff" is not listed: only the three-letter form is
    // accepted.
    EXPECT_EQ (names (LocalFileBrowserComp::listFolder (temp.dir, false)).joinIntoString (","), "a,Z,A.WAV,b.wav,d.Aif");
    EXPECT_EQ (names (LocalFileBrowserComp::listFolder (temp.dir, true)).joinIntoString (","), "a,Z");
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE (LocalFileBrowserComp::listFolder (temp.dir.getChildFile ("missing"), false).isEmpty());

    const juce::File home ("/home/ann");
    EXPECT_EQ (LocalFileBrowserComp::displayPath ("/home/ann", home), "~");
    EXPECT_EQ (LocalFileBrowserComp::displayPath ("/home/ann/Music", home), "~/Music");
    // The home prefix counts only at a path boundary: a sibling folder whose name merely begins
    // like the home folder's is shown in full.
    EXPECT_EQ (LocalFileBrowserComp::displayPath ("/home/ann2", home), "/home/ann2");
    EXPECT_EQ (LocalFileBrowserComp::displayPath ("/tmp", home), "/tmp");
}

TEST (FilesTabBrowser, OpensAtHomeClimbsToTheRootsAndReportsChoices)
{
    TempDir temp;
    temp.dir.getChildFile ("Sub").createDirectory();
    temp.dir.getChildFile ("take.wav").replaceWithText ("x");
    const auto* previousHome = std::getenv ("FERROLUX_HOME_DIR");
    // Copied before setenv, which may invalidate the pointer that getenv returned. The pointer
    // itself is used later only to tell whether the variable was set.
    const std::string savedHome = previousHome != nullptr ? previousHome : "";
    ::setenv ("FERROLUX_HOME_DIR", temp.dir.getFullPathName().toRawUTF8(), 1);

    LocalFileBrowserComp browser;
    browser.setSize (470, 605);
    // A remembered folder may have disappeared, so the browser falls back to the home folder,
    // which is the temporary one here.
    browser.open (juce::File ("/no/such/folder"));
    EXPECT_TRUE (browser.isVisible());
    EXPECT_EQ (browser.pathLabel.getText(), "~");
    EXPECT_EQ (browser.currentFolder, Paths::homeDir().getFullPathName());

    juce::String chosen;
    browser.onFileChosen = [&chosen] (const juce::String& p) { chosen = p; };
    // Row 0 is the folder, since folders come first. Double-clicking it navigates and keeps the
    // browser open, while a file reports its full path and closes it.
    browser.listBoxItemDoubleClicked (0, mouseAt (browser, 0, 0));   // the folder "Sub"
    EXPECT_EQ (browser.pathLabel.getText(), "~/Sub");
    browser.goUp();
    browser.listBoxItemDoubleClicked (1, mouseAt (browser, 0, 0));   // take.wav
    EXPECT_EQ (chosen, temp.dir.getChildFile ("take.wav").getFullPathName());
    EXPECT_FALSE (browser.isVisible());

    browser.showFolder (juce::File ("/"));
    // Above the file system's root lies the list of drives, and going up from there changes
    // nothing.
    browser.goUp();
    EXPECT_TRUE (browser.showingDrives);
    EXPECT_EQ (browser.pathLabel.getText(), "Computer");
    // A machine may report no roots at all, so an empty list is accepted as well.
    EXPECT_TRUE (names (browser.entries).isEmpty() || browser.entries.contains (juce::File ("/")));
    EXPECT_EQ (LocalFileBrowserComp::driveDisplayName (juce::File ("/")), "/");
    browser.goUp();
    EXPECT_TRUE (browser.showingDrives);

    // In folder mode the select button reports the folder shown, and nothing from the roots.
    LocalFileBrowserComp folders;
    folders.folderMode = true;
    juce::StringArray reported;
    folders.onFolderChosen = [&reported] (const juce::String& p) { reported.add (p); };
    folders.open (temp.dir);
    folders.selectFolderButton.onClick();
    // Opened again for a second attempt. The list of drives is no folder, so the click there must
    // add nothing and the one earlier report remains.
    folders.open (temp.dir);
    folders.showDrives();
    folders.selectFolderButton.onClick();
    EXPECT_EQ (reported, juce::StringArray (temp.dir.getFullPathName()));

    // Restores the variable, or removes it if it was not set, so that later tests in this process
    // see the original home folder.
    if (previousHome != nullptr)
        ::setenv ("FERROLUX_HOME_DIR", savedHome.c_str(), 1);
    else
        ::unsetenv ("FERROLUX_HOME_DIR");
}

TEST (FilesTabStrip, MouseSeeksDragsLoopsAndTurnsTheGain)
{
    // The number given here counts from one, while callbacks count from zero: strip 3 reports
    // channel 2.
    ChannelComp strip (3);
    strip.setSize (600, 52);
    strip.setSourceName ("DAW.L", false);
    std::vector<std::pair<float, float>> drags, sets;
    std::vector<float> seeks;
    int gainChanges = 0, mutes = 0;
    strip.onSeek = [&] (float x) { seeks.push_back (x); };
    strip.onLoopDrag = [&] (float a, float b) { drags.push_back ({ a, b }); };
    strip.onLoopSet = [&] (float a, float b) { sets.push_back ({ a, b }); };
    strip.onGainChanged = [&] (int ch) { EXPECT_EQ (ch, 2); ++gainChanges; };
    strip.onMute = [&] (int) { ++mutes; };

    // Waveform area 64..530: a press at 297 is the middle; 5 pixels do not start a loop, 6 do.
    strip.mouseDown (mouseAt (strip, 297, 20));
    // The waveform is 530 - 64 = 466 pixels wide, so a press at 297 gives (297 - 64) / 466 = 0.5.
    // The seek happens on the press, before it is known whether a drag follows.
    ASSERT_EQ (seeks.size(), 1u);
    EXPECT_NEAR (seeks[0], 0.5f, 1e-3f);
    strip.mouseDrag (mouseAt (strip, 292, 20));
    EXPECT_TRUE (drags.empty());
    strip.mouseDrag (mouseAt (strip, 291, 20));
    ASSERT_EQ (drags.size(), 1u);
    // The drag went left of the press, yet the range arrives with its smaller end first.
    EXPECT_LT (drags[0].first, drags[0].second);
    strip.mouseUp (mouseAt (strip, 100, 20));
    ASSERT_EQ (sets.size(), 1u);
    // The release point counts even without a drag event there: (100 - 64) / 466 is about 0.077.
    // The press at the middle remains the other end.
    EXPECT_NEAR (sets[0].first, 36.0f / 466.0f, 1e-4f);
    EXPECT_NEAR (sets[0].second, 0.5f, 1e-3f);

    // Left of the waveform is position 0.
    strip.mouseDown (mouseAt (strip, 30, 20));
    EXPECT_FLOAT_EQ (seeks.back(), 0.0f);

    // Mute button, knob drag to the limit, double click back to 0 dB.
    const auto geo = strip.getGeometry();
    strip.mouseDown (mouseAt (strip, geo.mute.getCentreX(), geo.mute.getCentreY()));
    EXPECT_TRUE (strip.muted);
    EXPECT_EQ (mutes, 1);
    strip.mouseDown (mouseAt (strip, geo.knob.getCentreX(), geo.knob.getCentreY()));
    // 200 pixels upwards go beyond the knob's range, so the gain stops at 20 dB. The label follows
    // while the drag is still under way.
    strip.mouseDrag (mouseAt (strip, geo.knob.getCentreX(), geo.knob.getCentreY() - 200));
    EXPECT_FLOAT_EQ (strip.gainDb, 20.0f);
    EXPECT_EQ (strip.gainLabel.getText(), "20.0");
    strip.mouseUp (mouseAt (strip, geo.knob.getCentreX(), 0));
    strip.mouseDoubleClick (mouseAt (strip, geo.knob.getCentreX(), geo.knob.getCentreY(), false, 2));
    EXPECT_FLOAT_EQ (strip.gainDb, 0.0f);

    // Typed gains.
    const int before = gainChanges;
    // The notification is synchronous, so the gain is final when setText returns. The sign and the
    // unit are accepted, and 3.46 is rounded to one decimal, 3.5.
    strip.gainLabel.setText ("+3.46 dB", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (strip.gainDb, 3.5f);
    // Text without a number means 0 dB, not the previous gain. It is reported as a change like the
    // other one, hence two in total.
    strip.gainLabel.setText ("loud", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (strip.gainDb, 0.0f);
    EXPECT_EQ (gainChanges, before + 2);

    // A narrow strip has no controls and hides the gain label.
    strip.setSize (150, 52);
    EXPECT_FALSE (strip.gainLabel.isVisible());
}

TEST (FilesTabStrip, PeaksLoadWhenKnownAndShortListsStretch)
{
    ChannelComp strip (1);
    strip.setSize (600, 52);
    std::vector<PeakList> lists;
    // The lambda reads the list at each call, so changing it later imitates peaks that arrive
    // after the file was assigned.
    strip.getPeaks = [&lists] (const juce::String&) { return lists; };
    // The second argument picks the file's channel from zero, so this strip needs the second list.
    strip.setFile ("Bounces/mix.wav", 1, juce::Colours::orange, true);
    EXPECT_TRUE (strip.peaks.empty());

    lists = { PeakList { { -0.5f, 0.5f } } };   // one channel only: the strip shows channel 1
    // With a single list, index 1 is still missing and the strip stays empty instead of showing
    // the wrong channel. Once the second list is there, the same call succeeds.
    strip.tryLoadPeaks();
    EXPECT_TRUE (strip.peaks.empty());
    lists.push_back (PeakList { { -1.0f, 1.0f } });
    strip.tryLoadPeaks();
    ASSERT_EQ (strip.peaks.size(), 1u);

    juce::Image image (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (image);
        drawPeaks (g, { 0, 0, 200, 40 }, strip.peaks, juce::Colours::white, 0.5f, 0.25f);
    }
    // The file covers half of the 200 pixels, so its single peak has to be stretched over 100
    // columns without gaps.
    EXPECT_EQ (paintedColumns (image), 100);
    juce::Image tiny (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (tiny);
        drawPeaks (g, { 0, 0, 200, 40 }, strip.peaks, juce::Colours::white, 0.004f, 0.0f);
    }
    // 0.004 of 200 pixels is 0.8, less than one whole column, so nothing is drawn.
    EXPECT_EQ (paintedColumns (tiny), 0);
}

TEST (FilesTabStrip, PlayheadRepaintsOnlyTheBandItMoves)
{
    PlayheadComp playhead;
    playhead.leftInset = 64;
    playhead.rightInset = 70;
    // The insets add up to 134 pixels, more than the width of 100, so no pixel range is left to
    // map to. The position is still stored, but nothing is repainted.
    playhead.setSize (100, 300);   // narrower than its insets
    playhead.setPosition (0.5f);
    EXPECT_FLOAT_EQ (playhead.position, 0.5f);
    EXPECT_TRUE (playhead.lastRepaint.isEmpty());

    playhead.setSize (534, 300);   // 400 pixels mapped
    // 0.0001 of 400 pixels is 0.04, so the line stays on the pixel it already had.
    playhead.setPosition (0.5f + 0.0001f);
    EXPECT_TRUE (playhead.lastRepaint.isEmpty());   // same pixel
    playhead.setPosition (0.75f);
    // The line moves from 64 + 200 = 264 to 64 + 300 = 364. The band adds a margin of 6 pixels
    // before and 7 after, which gives 258 to 371, a width of 113.
    EXPECT_EQ (playhead.lastRepaint, juce::Rectangle<int> (258, 0, 113, 300));
}

TEST (FilesTabTreeView, MenusFollowTheEntryAndTheSelection)
{
    FileTreeComp tree;
    tree.setSize (270, 400);
    auto root = juce::ValueTree::fromXml ("<dir name=\"root\"><dir name=\"Uploads\"><file name=\"u.wav\"/></dir>"
                                          "<file name=\"a.wav\"/><file name=\"b.wav\"/><file name=\"up.wav\" state=\"uploading\"/>"
                                          "<file name=\"down.wav\" state=\"downloading\"/><dir name=\"Bounces\"/><dir name=\"File Sets\"/></dir>");
    // setTree only hands over the data; rebuild creates the items that the lookups below need.
    tree.setTree (root);
    tree.rebuild();
    juce::StringArray inUse { "b.wav" };
    // The list is captured by reference, so clearing it later changes the menus without setting
    // the callback again.
    tree.isInUse = [&inUse] (const juce::String& p) { return inUse.contains (p); };

    // Builds the menu anew at each call, since it depends on the selection and on the files in use
    // at that moment. Disabled rows are marked "(off)". The name has to exist in the tree, because
    // the result is dereferenced unchecked.
    const auto menu = [&tree] (const juce::String& name)
    {
        std::function<FileTreeItem* (FileTreeItem*)> find = [&] (FileTreeItem* i) -> FileTreeItem*
        {
            if (i->getUniqueName() == name)
                return i;

            for (int k = 0; k < i->getNumSubItems(); ++k)
                if (auto* f = find (static_cast<FileTreeItem*> (i->getSubItem (k))))
                    return f;

            return nullptr;
        };

        auto* item = find (tree.rootItem.get());
        juce::StringArray paths, rows;

        for (auto& r : item->menuRows (paths))
            rows.add (r.text + (r.enabled ? "" : "(off)"));

        return std::make_pair (item, rows.joinIntoString (","));
    };

    EXPECT_EQ (menu ("root").second, "New Folder,Upload");
    EXPECT_EQ (menu ("a.wav").second, "Download,Duplicate,Rename,Delete");
    // A file in use can still be read, so Download and Duplicate stay enabled, while Rename and
    // Delete are shown but switched off.
    EXPECT_EQ (menu ("b.wav").second, "Download,Duplicate,Rename(off),Delete(off)");
    EXPECT_EQ (menu ("Uploads").second, "New Folder,Upload,Rename,Delete");
    // During a transfer the normal rows disappear: an upload can be cancelled, and a download
    // offers nothing.
    EXPECT_EQ (menu ("up.wav").second, "Cancel");
    EXPECT_EQ (menu ("down.wav").second, "");
    EXPECT_EQ (menu ("Bounces").second, "New Folder");
    EXPECT_EQ (menu ("File Sets").second, "Create New File Set");

    // Two files selected: the selection's menu on either; a folder among them gives the ordinary menu.
    inUse.clear();
    // The first call replaces the selection and the second adds to it.
    menu ("a.wav").first->setSelected (true, true);
    menu ("u.wav").first->setSelected (true, false);
    EXPECT_EQ (menu ("a.wav").second, "Download 2 files,Delete 2 files");
    // An entry outside the selection gets its own menu, even though two other files are selected.
    EXPECT_EQ (menu ("b.wav").second, "Download,Duplicate,Rename,Delete");
    menu ("Uploads").first->setSelected (true, false);
    EXPECT_EQ (menu ("a.wav").second, "Download,Duplicate,Rename,Delete");

    // The selection's paths in tree order reach the callbacks.
    menu ("Uploads").first->setSelected (false, false);
    // "a.wav" was selected first but comes second in the result: the order follows the tree, not
    // the clicks.
    juce::StringArray downloaded;
    tree.onDownloadMany = [&downloaded] (const juce::StringArray& p) { downloaded = p; };
    juce::StringArray paths;
    auto* a = menu ("a.wav").first;
    // Fills paths with the selection. runMenuChoice works on the list it is given, so the rows
    // have to be built first.
    a->menuRows (paths);
    a->runMenuChoice (11, paths);
    EXPECT_EQ (downloaded.joinIntoString (","), "Uploads/u.wav,a.wav");

    // New names.
    juce::StringArray folders;
    tree.onNewFolder = [&folders] (const juce::String& parent, const juce::String& name) { folders.add (parent + "|" + name); };
    // A new folder gets a default name at once, and in "File Sets" that name is a numbered one.
    menu ("Bounces").first->runMenuChoice (3, {});
    menu ("File Sets").first->runMenuChoice (5, {});
    EXPECT_EQ (folders.joinIntoString (","), "Bounces|New Folder,File Sets|File Set 1");
}

TEST (FilesTabTreeView, AnEntrysMenuOpensAtThePointer)
{
    juce::Component window;
    // The menu is expected to open as a child of this top component, which is why the tree is not
    // tested on its own.
    window.setSize (800, 700);
    FileTreeComp tree;
    tree.setBounds (20, 30, 270, 600);
    window.addAndMakeVisible (tree);

    juce::String xml ("<dir name=\"root\">");

    // Twelve rows let the test click well down the list. A menu opened at the tree's corner would
    // then miss the tolerance below.
    for (int i = 0; i < 12; ++i)
        xml << "<file name=\"take " << i << ".wav\"/>";

    tree.setTree (juce::ValueTree::fromXml (xml + "</dir>"));
    tree.rebuild();
    pump();   // the view lays out its rows

    auto* item = tree.rootItem->getSubItem (10);
    auto* content = tree.view.getViewport()->getViewedComponent();
    // A point inside row 10, in the coordinates of the scrolled content, since that is the
    // component receiving the click.
    const auto click = item->getItemPosition (false).getPosition() + juce::Point<int> (40, 8);
    const auto pointer = content->localPointToGlobal (click);
    // The pointer is moved to the same place as the click, so the menu's position is right whether
    // it is taken from the event or from the pointer.
    juce::Desktop::setMousePosition (pointer);

    content->mouseDown (mouseAt (*content, click.x, click.y, true));
    content->mouseUp (mouseAt (*content, click.x, click.y, true));

    juce::Component* menu = nullptr;

    // Whatever the window holds besides the tree has to be the menu; if nothing opened, the
    // pointer stays null.
    for (auto* child : window.getChildren())
        if (child != &tree)
            menu = child;

    ASSERT_NE (menu, nullptr);
    // The pointer's screen position is converted into the window's coordinates, the same space as
    // the menu's bounds. Up to 24 pixels of difference are allowed on each axis.
    const auto at = window.getLocalPoint (nullptr, pointer);
    EXPECT_LE (std::abs (menu->getX() - at.x), 24) << menu->getBounds().toString() << " for the pointer at " << at.toString();
    EXPECT_LE (std::abs (menu->getY() - at.y), 24) << menu->getBounds().toString() << " for the pointer at " << at.toString();
    // Closed and pumped here so that the menu is gone before its parent window is destroyed.
    juce::PopupMenu::dismissAllActiveMenus();
    pump();
}

TEST (FilesTabTreeView, ADraggedEntryShowsItsNameInTheLookAndFeelsColours)
{
    MyLookAndFeel laf;
    // The inner scope destroys the tree while the look-and-feel still exists, and the default is
    // cleared before the look-and-feel itself goes.
    juce::LookAndFeel::setDefaultLookAndFeel (&laf);
    {
        FileTreeComp tree;
        tree.setSize (270, 200);
        tree.setTree (juce::ValueTree::fromXml ("<dir name=\"root\"><file name=\"Vocal take 3.wav\"/></dir>"));
        tree.rebuild();
        auto* item = static_cast<FileTreeItem*> (tree.rootItem->getSubItem (0));
        item->setSelected (true, true);

        const auto drag = item->createDragImage();
        const auto& image = drag.getImage();
        savePng (image, "file_tree_drag_image.png");

        const auto background = laf.findColour (juce::ListBox::backgroundColourId);
        const auto text = laf.findColour (juce::ListBox::textColourId).withAlpha (1.0f);
        // Six pixels from the right edge at half height lies beyond the end of the short name, so
        // it shows the background alone.
        const auto middle = image.getPixelAt (image.getWidth() - 6, image.getHeight() / 2);
        EXPECT_LT (std::abs (middle.getBrightness() - background.getBrightness()), 0.05f) << "the list's own background";
        EXPECT_GT (middle.getAlpha(), 200);

        // The name is drawn: some pixels are near the text colour.
        int textPixels = 0;

        // Counts pixels nearly as bright as the text colour, leaving out the left quarter. This
        // works only while the text is clearly brighter than the background.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = image.getWidth() / 4; x < image.getWidth(); ++x)
                textPixels += image.getPixelAt (x, y).getBrightness() > text.getBrightness() - 0.1f ? 1 : 0;

        EXPECT_GT (textPixels, 50);
        EXPECT_NE (item->createItemComponent(), nullptr) << "the row's own handle starts the drag with this image";
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (FilesTabTreeView, DragsDropsAndRenames)
{
    FileTreeComp tree;
    tree.setSize (270, 400);
    auto root = juce::ValueTree::fromXml ("<dir name=\"root\"><dir name=\"Uploads\"><file name=\"u.wav\"/></dir>"
                                          "<dir name=\"Other\"><file name=\"a.wav\"/></dir><file name=\"a.wav\"/><file name=\"busy.wav\" state=\"bouncing\"/></dir>");
    tree.setTree (root);
    tree.rebuild();
    auto* other = static_cast<FileTreeItem*> (tree.rootItem->getSubItem (0));   // folders first, by name
    auto* uploads = static_cast<FileTreeItem*> (tree.rootItem->getSubItem (1));
    auto* file = static_cast<FileTreeItem*> (tree.rootItem->getSubItem (2));
    auto* busy = static_cast<FileTreeItem*> (tree.rootItem->getSubItem (3));
    ASSERT_EQ (file->getPath(), "a.wav");

    EXPECT_EQ (file->getDragSourceDescription().toString(), "a.wav");
    // A void description means that no drag starts. This holds for a file that is being bounced
    // and for folders.
    EXPECT_TRUE (busy->getDragSourceDescription().isVoid());
    EXPECT_TRUE (uploads->getDragSourceDescription().isVoid());

    const auto details = [] (const juce::String& d) { return juce::DragAndDropTarget::SourceDetails (d, nullptr, {}); };
    // A folder accepts a file from elsewhere but not one it already contains, and a file is never
    // a target itself.
    EXPECT_TRUE (uploads->isInterestedInDragSource (details ("a.wav")));
    EXPECT_FALSE (uploads->isInterestedInDragSource (details ("Uploads/u.wav")));
    EXPECT_FALSE (file->isInterestedInDragSource (details ("Uploads/u.wav")));

    juce::StringArray moves;
    tree.onMove = [&moves] (const juce::String& s, const juce::String& d) { moves.add (s + ">" + d); };
    uploads->itemDropped (details ("a.wav"), 0);
    EXPECT_EQ (moves, juce::StringArray ("a.wav>Uploads"));
    other->itemDropped (details ("a.wav"), 0);   // a file of that name is there: asked first
    EXPECT_EQ (moves.size(), 1);
    ASSERT_FALSE (OverlayDialog::openDialogs.isEmpty());
    auto* question = OverlayDialog::openDialogs.getLast();
    // Button 0 confirms. Until then the move is held back, which is why the count above stays at
    // one.
    question->buttonClicked (question->getButton (0));
    pump();
    EXPECT_EQ (moves[moves.size() - 1], "a.wav>Other");

    // Local files dropped on a file inside Uploads go into Uploads, in order, audio only.
    juce::StringArray uploaded;
    tree.onUploadLocalFile = [&uploaded] (const juce::String& local, const juce::String& folder) { uploaded.add (local + ">" + folder); };
    const juce::StringArray dropped { "/x/a.wav", "/x/b.txt", "/x/c.AIF" };
    // One acceptable file is enough for the drop to be taken; the others are sorted out when it
    // happens. A drop with ".aiff" alone is refused, as in the browser's listing.
    EXPECT_TRUE (tree.view.isInterestedInFileDrag (dropped));
    EXPECT_FALSE (tree.view.isInterestedInFileDrag ({ "/x/c.aiff" }));
    // Positions are taken relative to the view, because that is what a drop event delivers.
    const int uY = uploads->getSubItem (0)->getItemPosition (true).getCentreY();
    tree.view.filesDropped (dropped, 10, uY);
    EXPECT_EQ (uploaded.joinIntoString (","), "/x/a.wav>Uploads,/x/c.AIF>Uploads");
    EXPECT_EQ (tree.dropFolderAt (10000), "");

    // An entry dragged within the tree goes into the folder under the pointer, open or not: a
    // folder's row, a row inside it, and the space below the rows for the root.
    const struct { const char* where; const char* source; int y; const char* moved; } drops[] = {
        { "on the open folder's row", "Other/a.wav", uploads->getItemPosition (true).getY() + 4, "Other/a.wav>Uploads" },
        { "on a file inside it", "Other/a.wav", uploads->getSubItem (0)->getItemPosition (true).getCentreY(), "Other/a.wav>Uploads" },
        { "below the rows", "Uploads/u.wav", 380, "Uploads/u.wav>" },
    };

    for (auto& d : drops)
    {
        SCOPED_TRACE (d.where);
        // onMove only records here, so the tree does not change between cases and the positions
        // worked out in the table stay valid.
        moves.clear();
        const juce::DragAndDropTarget::SourceDetails drag (d.source, &tree.view, { 30, d.y });
        ASSERT_TRUE (tree.view.isInterestedInDragSource (drag));
        tree.view.itemDragMove (drag);
        // The highlight appears while the pointer moves over a valid target, and the drop has to
        // remove it again.
        EXPECT_FALSE (tree.view.dropHighlight.isEmpty());

        // True for the first case only, so one picture is written.
        if (&d == drops)
            savePng (renderComponent (tree, juce::Colour (0xff1e1e1e)), "file_tree_drop_into_open_folder.png");

        tree.view.itemDropped (drag);
        // An empty target after ">" stands for the root.
        EXPECT_EQ (moves, juce::StringArray (d.moved));
        EXPECT_TRUE (tree.view.dropHighlight.isEmpty());
    }

    // Into the folder it already lies in: nothing, and nothing is highlighted.
    moves.clear();
    const juce::DragAndDropTarget::SourceDetails home ("Uploads/u.wav", &tree.view, { 30, uploads->getItemPosition (true).getY() + 4 });
    tree.view.itemDragMove (home);
    EXPECT_TRUE (tree.view.dropHighlight.isEmpty());
    tree.view.itemDropped (home);
    EXPECT_TRUE (moves.isEmpty());
    EXPECT_FALSE (tree.view.isInterestedInDragSource ({ "src://daw", nullptr, { 30, 30 } })) << "only the tree's own entries move";

    // Rename in place: Return commits once, a later click commits nothing more.
    juce::StringArray renames;
    tree.onRename = [&renames] (const juce::String& p, const juce::String& n) { renames.add (p + ">" + n); };
    tree.beginRename (file);
    ASSERT_NE (tree.renameEditor, nullptr);
    EXPECT_EQ (tree.renameEditor->getText(), "a.wav");
    // Typed without an extension: the file's ".wav" is added back, giving "mix.wav".
    tree.renameEditor->setText ("mix");
    tree.finishRename();
    tree.finishRename();
    EXPECT_EQ (renames, juce::StringArray ("a.wav>mix.wav"));
    // The editor is removed by a posted message, not inside finishRename, so the pointer is null
    // only after pumping.
    pump();
    EXPECT_EQ (tree.renameEditor, nullptr);

    tree.beginRename (file);
    tree.renameEditor->setText ("../up");
    // A name that would lead out of the folder is dropped without a callback, so the count stays
    // at one.
    tree.finishRename();
    EXPECT_EQ (renames.size(), 1);
}

TEST (FilesTabSourceList, RowsHintAndChannelTexts)
{
    EXPECT_EQ (SourceListComp::channelText (2), "L/R");
    EXPECT_EQ (SourceListComp::channelText (1), "M");
    EXPECT_EQ (SourceListComp::channelText (3), "3ch");
    // The limit is 3000 ms and is included: 4000 - 1000 is busy, 3999 - 1000 = 2999 is not. A true
    // second argument or a port of 0 is never busy, however long it lasts.
    EXPECT_TRUE (SourceListComp::isPortBusy (47400, false, 1000, 4000));
    EXPECT_FALSE (SourceListComp::isPortBusy (47400, false, 1000, 3999));
    EXPECT_FALSE (SourceListComp::isPortBusy (47400, true, 1000, 9000));
    EXPECT_FALSE (SourceListComp::isPortBusy (0, false, 1000, 9000));
    // Unsigned subtraction carries over the wrap: 256 ms up to the overflow plus 3000 after it
    // make 3256, which is over the limit.
    EXPECT_TRUE (SourceListComp::isPortBusy (47400, false, 0xFFFFFF00u, 3000));   // across the counter's wrap

    // Without a session the list has no rows, not even the one for the DAW.
    SourceListComp empty (nullptr);
    EXPECT_TRUE (empty.rows.empty());

    TabFixture f;
    SourceListComp list (&f.session());
    ASSERT_EQ (list.rows.size(), 1u);
    EXPECT_EQ (list.rows[0].uri, "src://daw");
    // With nothing selected the description is an empty string.
    EXPECT_EQ (list.getDragSourceDescription (juce::SparseSet<int>()).toString(), "");
    juce::SparseSet<int> first;
    // The range excludes its end, so it holds row 0 only.
    first.addRange ({ 0, 1 });
    EXPECT_EQ (list.getDragSourceDescription (first).toString(), "src://daw");

    juce::String chosen;
    bool alt = false;
    list.onRowDoubleClicked = [&] (const juce::String& uri, bool a) { chosen = uri; alt = a; };
    auto e = mouseAt (list, 5, 5).withNewPosition (juce::Point<float> (5.0f, 5.0f));
    list.listBoxItemDoubleClicked (0, e);
    EXPECT_EQ (chosen, "src://daw");
    EXPECT_FALSE (alt);

    auto same = list.rows;
    EXPECT_TRUE (SourceListComp::sameRows (same, list.rows));
    // A copy compares equal until one field differs. The channel count takes part in the
    // comparison, so a source that only changes its channels still makes the rows differ.
    same[0].channels = 1;
    EXPECT_FALSE (SourceListComp::sameRows (same, list.rows));
}
