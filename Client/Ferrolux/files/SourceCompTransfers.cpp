// The SOURCE tab's transfers (uploads, downloads, deletions and their questions), its periodic
// refresh, and captures of live sources into the server's file store.

#include "files/SourceComp.h"

#include "files/CaptureStatus.h"
#include "files/FileDetails.h"
#include "filestore/FileTransfers.h"
#include "panels/framework/OverlayDialog.h"
#include "session/Session.h"

// Handles two update types: 2 only follows the DAW playhead, while 1 first advances captures and
// then redraws the tab from the file manager's tree. Transfers run from a path check, through a
// question where something would be overwritten or converted, to the manager's queue; Cancel
// queues nothing. A capture run begins in startCaptureRun, which notes the files to load
// afterwards. Later type 1 passes check finished paths against the server tree and, once none is
// left waiting, load them into channels. The tree and session.finishedCaptures each have their own
// lock, and pendingCaptureLoads ties the capture methods together.
void SourceComp::update (int type)
{
    if (type == 2)
    {
        syncToDawPlayhead();
        return;
    }

    if (type != 1)
        return;

    updateCaptures();

    auto& files = session.getCFSMgr();
    int total = 0, done = 0;
    {
        const juce::ScopedLock sl (files.getLock());
        total = files.uploadBatchSize;
        done = files.uploadBatchDone;
    }

    if (total > 1)
    {
        // The file in progress is one past those done, capped at the total: with 3 files, done = 1
        // reads "2 of 3", and done = 3 stays at "3 of 3" instead of reading 4. A single upload
        // gets no line.
        uploadStatusLabel.setText ("Uploading file " + juce::String (juce::jmin (total, done + 1)) + " of " + juce::String (total),
                                   juce::dontSendNotification);
        uploadStatusLabel.setVisible (true);
    }
    else if (uploadStatusLabel.isVisible())
    {
        uploadStatusLabel.setVisible (false);
    }

    markChannelsOutsideRack();
    fileTree.setTree (files.getTree());
    juce::int64 size = 0;
    {
        // Copies of a ValueTree share the same nodes, so the lock is held for the whole sum and
        // not just while the handle is fetched.
        const juce::ScopedLock sl (files.getLock());
        const auto tree = files.getTree();
        size = tree.isValid() ? CFSMgr::totalSize (tree) : 0;
    }
    storageLabel.setText (formatStoreSize (size), juce::dontSendNotification);

    // The flag is cleared before the rebuild, so a request raised while rebuilding survives to the
    // next pass.
    if (fileTree.needsRebuild.exchange (false))
        fileTree.rebuild();

    if (fileTree.needsRepaint.exchange (false))
        fileTree.view.repaint();

    sourceList.refresh();

    for (auto* c : channels)
        c->tryLoadPeaks();

    refreshChannelLabels();

    const auto selected = fileTree.getSelectedNode();

    // Details are shown for a selected file only once it has left the "uploading" state; a folder,
    // or no selection, blanks the label.
    if (selected.isValid() && selected.getType().toString() == "file" && selected["state"].toString() != "uploading")
        fileInfoLabel.setText (fileDetailsText (selected), juce::dontSendNotification);
    else
        fileInfoLabel.setText ({}, juce::dontSendNotification);
}

// Runs once per type 1 pass, and the order sets the pace. Loading waits for finishedCaptures to be
// empty, and confirmFinishedCaptures is what empties it here, so a capture confirmed in this pass
// is loaded in the next one at the earliest.
void SourceComp::updateCaptures()
{
    loadFinishedCaptures();
    const auto running = session.getStreamSends();
    confirmFinishedCaptures();
    refreshCaptureStatus (running);
}

//==============================================================================
void SourceComp::showTransferFailure (const CFSMgr::TransferFailure& failure)
{
    using Kind = CFSMgr::TransferFailure::Kind;
    const auto quoted = "\"" + failure.name + "\"";
    // Shared by the two download cases, where a local file of the same name may already exist; the
    // upload cases state their own outcome.
    const juce::String unchanged ("Nothing was saved; an earlier file of that name is unchanged.");
    juce::String title, text;

    switch (failure.kind)
    {
        case Kind::uploadUnreadable:
            title = "Unable to Read File";
            text = "Unable to read " + quoted + ": the file is gone or is not audio. Nothing was uploaded.";
            break;

        case Kind::uploadCut:
            title = "Unable to Read File";
            text = "Unable to read " + quoted + " to its end: the file holds less audio than its header says, or it "
                   "changed during the upload. Nothing was stored on the server.";
            break;

        case Kind::refusedName:
            title = "Unable to Save File";
            text = quoted + " cannot be saved on this computer: its name is not allowed here. Rename it on the server, "
                   "then download it again.";
            break;

        case Kind::downloadIncomplete:
            title = "Download Incomplete";
            text = "The server ended the download of " + quoted + " before all of its audio arrived. " + unchanged;
            break;

        case Kind::downloadStalled:
            title = "Download Incomplete";
            // The cast drops part seconds: a limit of 2500 ms would be shown as 2 seconds.
            text = "The server sent nothing more of " + quoted + " for "
                   + juce::String ((int) (CFSMgr::stalledDownloadMs / 1000.0)) + " seconds and the download was given up. "
                   + unchanged;
            break;
    }

    // Taller than the tab's other messages: these carry a file name and a reason.
    OverlayDialog::showMessage (dialogParent(), title, text, nullptr, 190);
}

//==============================================================================
void SourceComp::uploadLocalFile (const juce::String& localPath, const juce::String& destFolder)
{
    const juce::File file (localPath);
    const auto fileName = file.getFileName();
    juce::AudioFormatManager formats;
    registerTransferFormats (formats);
    // A missing path is never handed to the format manager. A null reader therefore covers both a
    // file that is gone and one that no registered format can open.
    std::unique_ptr<juce::AudioFormatReader> reader (file.existsAsFile() ? formats.createReaderFor (file) : nullptr);

    if (reader == nullptr)
    {
        OverlayDialog::showMessage (dialogParent(), "Unable to Read File", "Unable to read \"" + fileName + "\".", nullptr, 160);
        return;
    }

    // The bit depth is copied out first because the reader is released here, closing its hold on
    // the file before the upload is queued or a question is left open.
    const auto bits = reader->bitsPerSample;
    reader.reset();

    // The extension is compared without its dot and ignoring case, so "Take.AIF" counts. A 24-bit
    // AIFF passes straight on; only deeper samples need the question.
    if (juce::StringArray ({ "aif", "aiff", "aifc" }).contains (file.getFileExtension().trimCharactersAtStart ("."), true)
        && bits > 24)
    {
        // Only the server name changes: "take.aif" is stored as "take.wav", while localPath still
        // points at the AIFF on disk.
        const auto wavName = file.getFileNameWithoutExtension() + ".wav";
        const auto serverPath = joinServerPath (destFolder, wavName);
        // The dialog may be answered after this component has gone; the SafePointer then reads as
        // null, where a captured "this" would dangle.
        juce::Component::SafePointer<SourceComp> safe (this);
        OverlayDialog::showConfirm (dialogParent(), "32-bit AIFF Not Supported",
                                    "32-bit AIFF is not supported. Should \"" + fileName + "\" be uploaded as a 32-bit WAV file (\""
                                        + wavName + "\")?",
                                    "Upload WAV", "Cancel",
                                    [safe, localPath, serverPath] (bool confirmed)
                                    {
                                        if (! confirmed)
                                            return;

                                        // confirmServerOverwrite may open a question of its own,
                                        // so it is posted to run after this dialog's callback has
                                        // returned. The pointer is tested inside the posted call
                                        // because the component can be deleted in between.
                                        juce::MessageManager::callAsync ([safe, localPath, serverPath]
                                        {
                                            if (safe != nullptr)
                                                safe->confirmServerOverwrite (localPath, serverPath);
                                        });
                                    },
                                    400, 160);
        return;
    }

    confirmServerOverwrite (localPath, joinServerPath (destFolder, fileName));
}

// Last step of each upload path: queues at once when the server path is free, otherwise asks
// first. Any node at that path counts as existing, folder or file, as listed in the tree this
// client holds at that moment.
void SourceComp::confirmServerOverwrite (const juce::String& localPath, const juce::String& serverPath)
{
    auto& files = session.getCFSMgr();
    bool exists = false;
    {
        // Only the yes or no leaves the locked block, so the lock is not held while queueing or
        // while the dialog opens.
        const juce::ScopedLock sl (files.getLock());
        exists = CFSMgr::findNodeByPath (files.getTree(), serverPath).isValid();
    }

    if (! exists)
    {
        files.queueUpload (localPath, serverPath);
        return;
    }

    juce::Component::SafePointer<SourceComp> safe (this);
    OverlayDialog::showConfirm (dialogParent(), "Overwrite File",
                                "Are you sure you want to overwrite \"" + lastPathSegment (serverPath) + "\" on the server?",
                                "Overwrite", "Cancel",
                                [safe, localPath, serverPath] (bool confirmed)
                                {
                                    if (confirmed && safe != nullptr)
                                        safe->session.getCFSMgr().queueUpload (localPath, serverPath);
                                },
                                400, 160);
}

// Mirrors confirmServerOverwrite for the other direction, but tests the disk instead of the server
// tree. With no usable download folder the target stays an empty File, and the request goes to the
// queue without a question.
void SourceComp::confirmDownloadOverwrite (const juce::String& serverPath)
{
    const auto name = lastPathSegment (serverPath);
    const juce::File folder (session.getUserSettings().getValue ("recorderWavDir"));

    // The question looks where the download will be written; a name that can never become a
    // local file asks nothing (the manager refuses it and tells the user).
    const auto target = folder.isDirectory() ? safeDownloadTarget (folder, serverPath) : juce::File();

    if (target == juce::File() || ! target.existsAsFile())
    {
        session.getCFSMgr().queueDownload (serverPath);
        return;
    }

    juce::Component::SafePointer<SourceComp> safe (this);
    OverlayDialog::showConfirm (dialogParent(), "Overwrite File", "Are you sure you want to overwrite \"" + name + "\" locally?",
                                "Overwrite", "Cancel",
                                [safe, serverPath] (bool confirmed)
                                {
                                    if (confirmed && safe != nullptr)
                                        safe->session.getCFSMgr().queueDownload (serverPath);
                                },
                                400, 160);
}

// One answer covers the whole list. The paths are copied into the callback, so a selection changed
// while the dialog is open does not alter what gets deleted.
void SourceComp::confirmDeleteFiles (const juce::StringArray& paths)
{
    juce::Component::SafePointer<SourceComp> safe (this);
    OverlayDialog::showConfirm (dialogParent(), "Delete Files",
                                "Are you sure you want to delete " + juce::String (paths.size()) + " files?",
                                "Delete", "Cancel",
                                [safe, paths] (bool confirmed)
                                {
                                    if (! confirmed || safe == nullptr)
                                        return;

                                    for (auto& p : paths)
                                        safe->session.getCFSMgr().deleteEntry (p);
                                },
                                400, 160);
}

// True when a channel has this very file loaded or, if path is a folder, a file beneath it. The
// added slash keeps siblings apart: "Drums" matches "Drums/kick.wav" but not "Drums2/kick.wav".
bool SourceComp::isPathInUse (const juce::String& path) const
{
    for (int i = 0; i < ChannelSetup::numChannels; ++i)
    {
        if (! session.channelHasFile[(size_t) i].load())
            continue;

        const auto file = session.getChannelFile (i);

        if (file == path || file.startsWith (path + "/"))
            return true;
    }

    return false;
}

//==============================================================================
void SourceComp::startCaptureRun()
{
    // Armed channels that share a live source become one capture. Channels 0 and 1 on "DAW" and 4
    // on "Bass" give Bass:[4] and DAW:[0,1], sorted by name with channel indices ascending.
    std::map<juce::String, std::vector<int>> groups;

    for (int i = 0; i < channels.size(); ++i)
        if (channels[i]->armed)
        {
            const auto name = getLiveSourceName (i);

            // An armed channel with no live source is left out, so arming alone does not guarantee
            // a capture.
            if (name.isNotEmpty())
                groups[name].push_back (i);
        }

    // Returns before startCapture, leaving any earlier run and its pending loads untouched. The
    // deadline set here is what refreshCaptureStatus later passes on to decide when the message
    // goes.
    if (groups.empty())
    {
        statusLabel.setText (CaptureStatus::noSourcesArmed, juce::dontSendNotification);
        statusLabel.setVisible (true);
        statusHideAtMs = nowMs() + CaptureStatus::noSourcesShowMs;
        return;
    }

    std::vector<CaptureEntry> entries;
    const int dawRate = (int) session.dawSampleRate.load();
    std::vector<AudioSourceMgr::ConnectedSource> sources;

    if (auto* mgr = session.getAudioSourceMgr())
        sources = mgr->getConnectedSources();

    for (auto& [name, chans] : groups)
    {
        // The DAW's rate is the fallback for the DAW itself, for a name no longer among the
        // connected sources, and for every source when there is no source manager.
        int rate = dawRate;

        if (name != "DAW")
            for (auto& s : sources)
                if (s.name == name)
                {
                    // A source registered with rate 0 runs at the DAW's rate.
                    rate = s.sampleRate > 0.0 ? (int) s.sampleRate : dawRate;
                    break;
                }

        // The channel count is the number of armed channels in the group, not the number the
        // source offers.
        entries.push_back ({ name, (int) chans.size(), rate });
    }

    session.startCapture (entries);
    // Cleared before the toggle is looked at, so that with auto-load off no load from an earlier
    // run remains.
    pendingCaptureLoads.clear();

    if (! autoLoadToggle.getToggleState())
        return;

    // Read after startCapture because the server path of each new capture is taken from its
    // stream. A group without a stream gets no pending load.
    const auto running = session.getStreamSends();

    for (auto& [name, chans] : groups)
    {
        auto it = running.find (name);

        if (it != running.end() && it->second != nullptr)
            pendingCaptureLoads.push_back ({ name, it->second->path, chans, false });
    }
}

void SourceComp::cancelCaptureRun()
{
    // Deletes only captures that have a start position and are not finished. One still at a
    // negative position is skipped, and a finished one keeps its file. The paths come from the
    // streams, so this precedes clearCaptures.
    for (auto& [name, capture] : session.getStreamSends())
        if (capture != nullptr && capture->startPosition.load() >= 0 && ! capture->finished.load())
            session.getCFSMgr().deleteEntry (capture->path);

    session.clearCaptures();
    pendingCaptureLoads.clear();
}

// Settles each finished path against the server tree. It works on a copy of the map, so the
// session lock and the file lock are never held together in this method.
void SourceComp::confirmFinishedCaptures()
{
    std::map<juce::String, bool> finished;
    {
        const juce::ScopedLock sl (session.getSessionLock());
        finished = session.finishedCaptures;
    }

    if (finished.empty())
        return;

    auto& files = session.getCFSMgr();
    juce::StringArray seen, done;

    // There are four outcomes. A node with a size or duration is done; a node with both at 0 is
    // only marked seen. A missing node that was seen before counts as rejected, and a missing one
    // not yet seen keeps waiting for the server to list it.
    for (auto& [path, wasSeen] : finished)
    {
        juce::ValueTree node;
        juce::int64 size = 0, duration = 0;
        {
            const juce::ScopedLock sl (files.getLock());
            node = CFSMgr::findNodeByPath (files.getTree(), path);

            if (node.isValid())
            {
                size = nodeInt64 (node, "size");
                duration = nodeInt64 (node, "duration_ms");
            }
        }

        if (node.isValid())
        {
            seen.add (path);

            if (size > 0 || duration > 0)
                done.add (path);
        }
        else if (wasSeen)
        {
            juce::Logger::writeToLog (" capture upload removed by server (rejected): " + path);
            done.add (path);
            // A rejected file will not appear, so its load is dropped too. The path gets an alias
            // in the capture because C++17 lambdas cannot capture a structured binding by name.
            pendingCaptureLoads.erase (std::remove_if (pendingCaptureLoads.begin(), pendingCaptureLoads.end(),
                                                       [&removed = path] (const PendingCaptureLoad& l) { return l.capturePath == removed; }),
                                       pendingCaptureLoads.end());
        }
    }

    // The session's map may have changed since it was copied. Only the paths examined are updated
    // or erased, so newer entries survive, and the lookup avoids re-creating an entry that has
    // gone.
    const juce::ScopedLock sl (session.getSessionLock());

    for (auto& p : seen)
    {
        auto it = session.finishedCaptures.find (p);

        if (it != session.finishedCaptures.end())
            it->second = true;
    }

    for (auto& p : done)
        session.finishedCaptures.erase (p);

    // With nothing left to confirm, the baseline returns to 0, which also stops
    // refreshCaptureStatus from counting queued data.
    if (session.finishedCaptures.empty())
        session.captureDataBaseline = 0;
}

// Loads nothing until the whole run has settled: no stream left and no finished path awaiting
// confirmation. Entries that are not ready stay in the list for a later pass.
void SourceComp::loadFinishedCaptures()
{
    if (pendingCaptureLoads.empty() || session.hasStreamSends())
        return;

    {
        const juce::ScopedLock sl (session.getSessionLock());

        if (! session.finishedCaptures.empty())
            return;
    }

    for (auto it = pendingCaptureLoads.begin(); it != pendingCaptureLoads.end();)
    {
        // startCaptureRun adds entries with this flag false; they are passed over until it is set.
        if (! it->finished)
        {
            ++it;
            continue;
        }

        if (it->channels.empty())
        {
            it = pendingCaptureLoads.erase (it);
            continue;
        }

        const auto node = session.getCFSMgr().getNode (it->capturePath);

        // A node can be listed before its audio is complete, so one still "uploading" is left for
        // the next pass.
        if (! node.isValid() || node["state"].toString() == "uploading")
        {
            ++it;
            continue;
        }

        // The entry is copied and removed before the channel update, and the position is kept as
        // an index because an iterator would dangle if that call reallocated the list. Erasing
        // entry 1 of 3 leaves index 1 on the former third entry.
        const auto load = *it;
        it = pendingCaptureLoads.erase (it);
        const auto index = std::distance (pendingCaptureLoads.begin(), it);
        // Groups are filled in ascending order, so front() is the lowest channel armed for this
        // source.
        updateChannelSources (load.channels.front(), load.capturePath);
        it = pendingCaptureLoads.begin() + index;
    }
}

// Gathers a snapshot, lets CaptureStatus::evaluate decide, then applies the answer; the rules for
// wording and timing are not here.
void SourceComp::refreshCaptureStatus (const std::map<juce::String, std::shared_ptr<AudioStreamSend>>& running)
{
    CaptureStatus::Input in;
    in.running = (int) running.size();

    // The first stream by name stands for the whole run. With no streams, or a null one, the
    // input's defaults remain.
    if (! running.empty() && running.begin()->second != nullptr)
    {
        in.firstFinished = running.begin()->second->finished.load();
        in.firstStart = running.begin()->second->startPosition.load();
    }

    {
        const juce::ScopedLock sl (session.getSessionLock());
        in.anyFinished = ! session.finishedCaptures.empty();
        in.baseline = session.captureDataBaseline;
    }

    // Queued data is counted only when streaming is over, a path still awaits confirmation and a
    // baseline exists to compare with. The session lock has been released by then.
    if (in.running == 0 && in.anyFinished && in.baseline > 0)
        in.queued = session.countQueuedFileData();

    in.labelVisible = statusLabel.isVisible();
    in.hideAtMs = statusHideAtMs;
    in.nowMs = nowMs();
    const auto out = CaptureStatus::evaluate (in);

    if (out.clearDeadline)
        statusHideAtMs = 0;

    // An empty caption means no change. In the same way, a line value other than show or hide
    // leaves the label as it is.
    if (out.button.isNotEmpty())
        captureButton.setButtonText (out.button);

    if (out.line == CaptureStatus::Output::Line::show)
    {
        statusLabel.setText (out.text, juce::dontSendNotification);
        statusLabel.setVisible (true);
    }
    else if (out.line == CaptureStatus::Output::Line::hide)
    {
        statusLabel.setVisible (false);
    }
}
