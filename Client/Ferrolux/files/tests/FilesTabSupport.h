#pragma once

#include "ClientAudioIntf.pb.h"
#include "files/CaptureStatus.h"
#include "files/FileTreeRules.h"
#include "files/SourceComp.h"
#include "panels/framework/OverlayDialog.h"
#include "plugin/MainProcessor.h"
#include "session/Session.h"
#include "testing/RecordingSink.h"
#include "testing/SessionTestAccess.h"

#include <gtest/gtest.h>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace filestab
{
    /** Folder for screenshots that people look at. */
    inline juce::File artefactFolder()
    {
        juce::File folder (FERROLUX_TEST_ARTEFACT_DIR);
        folder.createDirectory();
        return folder;
    }

    /** Paints a component and its children into an image; no display needed. A tab has no
        background of its own, so screenshots give it the editor's dark one. */
    inline juce::Image renderComponent (juce::Component& c, juce::Colour background = juce::Colours::transparentBlack)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        juce::Graphics g (image);
        g.fillAll (background);
        c.paintEntireComponent (g, true);
        return image;
    }

    inline void savePng (const juce::Image& image, const juce::String& name)
    {
        auto file = artefactFolder().getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    /** Delivers pending messages (broadcasts, posted calls) on the calling thread. */
    inline void pump()
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
    }

    /** A folder in the temporary folder, removed with everything in it. */
    struct TempDir
    {
        juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("files_tab_test-" + juce::Uuid().toString());
        TempDir() { dir.createDirectory(); }
        ~TempDir() { dir.deleteRecursively(); }
    };

    /** A real processor whose session records its messages instead of using a socket, with the
        store's tree changes run at once; the wrapper type decides plug-in or standalone. */
    struct TabFixture
    {
        explicit TabFixture (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST3, int sourcePort = 0)
        {
            SessionOptions o;
            o.userDataDir = temp.dir.getChildFile ("user");
            o.commonDataDir = temp.dir.getChildFile ("common");
            o.userDataDir.createDirectory();
            o.commonDataDir.createDirectory();
            o.fetchServerListAtStart = false;
            o.sink = sink;
            o.sourcePort = sourcePort;
            o.wrapperType = wrapper;
            o.treeExecutor = [] (std::function<void()> f) { f(); };
            processor = std::make_unique<MainProcessor> (o);
            SessionTestAccess (session()).forceConnectionState (2);
        }

        Session& session() { return processor->getSession(); }

        /** Gives the store a tree as the server's file list would. */
        void setStore (const juce::String& xml)
        {
            auto msg = std::make_shared<ClientAudio::msg_base>();
            msg->set_id (ClientAudio::msg_base::AUDIO_FILE_STATUS);
            msg->mutable_audio_file_status()->set_status (xml.toStdString());
            SessionTestAccess (session()).runOnSessionThread ([this, msg] { session().getCFSMgr().handleMessage (*msg); });
        }

        std::vector<std::shared_ptr<ClientAudio::msg_base>> sent (ClientAudio::msg_base::id_e id) const
        {
            std::vector<std::shared_ptr<ClientAudio::msg_base>> out;

            for (auto& r : sink->withId (id))
                out.push_back (r.msg);

            return out;
        }

        TempDir temp;
        std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
        std::unique_ptr<MainProcessor> processor;
    };

    /** A store with a stereo and a mono file, a folder and the two special folders. */
    inline const char* basicStore()
    {
        return "<dir name=\"root\">"
               "<file name=\"mix.wav\" num_channels=\"2\" duration_ms=\"10000\" sample_rate=\"48000\" bit_depth=\"24\" size=\"5760000\"/>"
               "<file name=\"kick.wav\" num_channels=\"1\" duration_ms=\"20000\" sample_rate=\"48000\" bit_depth=\"24\" size=\"2880000\"/>"
               "<dir name=\"Drums\"><file name=\"snare.wav\" num_channels=\"1\" duration_ms=\"5000\" sample_rate=\"48000\" size=\"480000\"/></dir>"
               "<dir name=\"Bounces\"/><dir name=\"File Sets\"/>"
               "</dir>";
    }
}
