// standin-server: the stand-in audio server on 127.0.0.1 for manual runs.
//
//   standin-server [--port N] [--refuse "reason"] [--never] [--name "server name"]
//                  [--empty-rack-gain G] [--file-store]
//
// Prints its port, each connection request with the answer it got, the server files of each
// channel configuration, every other message except audio, pings and queue sizes, and once a
// second the AUDIO packets received and returned while they change;
// stops on Ctrl-C. The audio echo multiplies the audio by G (0 to 16, default 1) while the rack
// names no unit, so a run can tell audio that went through the server from audio the client
// passed on by itself. --file-store serves the file-store fixture (folders, files, bounces) and
// "demo tone.wav", a generated 30 s tone.
// Channels that the client gives a server file, or nothing, carry what the server plays: the
// file while playing, else silence; the packets back count them too.

#include "StandinAudioEcho.h"
#include "StandinFilePlayer.h"
#include "StandinFileStore.h"
#include "StandinServer.h"
#include "MessageIds.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace
{
    volatile std::sig_atomic_t stopRequested = 0;

    /** A gain from the command line: a plain finite number from 0 to 16, else nothing. */
    bool parseGain (const char* text, double& gain)
    {
        char* end = nullptr;
        const auto value = std::strtod (text, &end);

        if (end == text || *end != 0 || ! std::isfinite (value) || value < 0.0 || value > 16.0)
            return false;

        gain = value;
        return true;
    }

    void onSignal (int)
    {
        stopRequested = 1;
    }

    /** A client's text for one log line: control characters shown as '?', at most 120 bytes. */
    std::string printable (const std::string& text)
    {
        auto out = text.substr (0, 120);

        for (auto& c : out)
            if ((unsigned char) c < 0x20 || c == 0x7F)
                c = '?';

        return text.size() > out.size() ? out + "..." : out;
    }

    /** A client's time for one log line (a number that is not finite shows as 0). */
    long long wholeMs (double ms)
    {
        return std::isfinite (ms) ? std::llround (std::clamp (ms, -1.0e12, 1.0e12)) : 0;
    }

    /** "CHANNEL_CONFIG: ch1 mix.wav, ch2 mix.wav": the channels, numbered from 1, that have a
        server file. */
    std::string describeChannelFiles (const ClientAudio::msg_base& m)
    {
        std::string line;
        const auto& list = m.channel_config().channel_sources();

        for (int i = 0; i < std::min (list.size(), StandinFilePlayer::numChannels); ++i)
            if (list.Get (i).source_type() == ClientAudio::msg_channel_source::FILE)
                line += (line.empty() ? "" : ", ") + std::string ("ch") + std::to_string (i + 1) + " " + printable (list.Get (i).file_name());

        return "CHANNEL_CONFIG: " + (line.empty() ? std::string ("no server files") : line);
    }
}

int main (int argc, char** argv)
{
    int port = 0;
    StandinServer::Answer answer = StandinServer::Answer::grant;
    std::string reason, name;
    double emptyRackGain = 1.0;
    bool withFileStore = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string option (argv[i]);
        const bool hasValue = i + 1 < argc;

        if (option == "--port" && hasValue)         port = std::atoi (argv[++i]);
        else if (option == "--refuse" && hasValue)  { answer = StandinServer::Answer::refuse; reason = argv[++i]; }
        else if (option == "--never")               answer = StandinServer::Answer::never;
        else if (option == "--name" && hasValue)    name = argv[++i];
        else if (option == "--empty-rack-gain" && hasValue && parseGain (argv[i + 1], emptyRackGain)) ++i;
        else if (option == "--file-store")          withFileStore = true;
        else
        {
            std::cerr << "usage: standin-server [--port N] [--refuse reason] [--never] [--name server]"
                         " [--empty-rack-gain G (0 to 16)] [--file-store]\n";
            return 2;
        }
    }

    try
    {
        StandinServer server (port);
        StandinAudioEcho echo (server, emptyRackGain);   // the rack's audio: decoded, the gains applied, returned
        server.setAnswer (answer, reason);

        if (! name.empty())
            server.setServerName (name);

        StandinFileStore store ([&server] (std::shared_ptr<ClientAudio::msg_base> m) { server.send (*m); });

        if (withFileStore)
        {
            store.loadDefaultFixture();
            // A file long enough to be still playing when a demo run takes its screenshot; it
            // comes first in the tree (files sort by name, after ordinary folders).
            store.addFile ("demo tone.wav", StandinFileStore::makeTone (2, 48000, 24, 30 * 48000));
            attachFileStore (server, store);
        }

        StandinFilePlayer player (server, echo, store);

        std::cout << "stand-in audio server on 127.0.0.1:" << server.getPort() << ", "
                  << StandinServer::defaultEquipment().size() << " units"
                  << (withFileStore ? ", file store" : "") << std::endl;
        std::signal (SIGINT, onSignal);
        std::signal (SIGTERM, onSignal);

        int64_t audioIn = 0, shownIn = 0, shownBack = 0;
        auto nextSummary = std::chrono::steady_clock::now() + std::chrono::seconds (1);

        while (stopRequested == 0)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));

            // Taken, not copied: a stream of hours keeps no growing list of packets here.
            for (const auto& r : server.takeMessages())
            {
                const auto id = (int) r.msg.id();

                if (id == ClientAudio::msg_base::AUDIO)
                    ++audioIn;
                else if (id == ClientAudio::msg_base::CONN_REQ)
                    std::cout << "CONN_REQ from " << r.msg.conn_req().email() << " (" << r.msg.conn_req().host() << "): "
                              << (answer == StandinServer::Answer::grant ? "granted"
                                  : answer == StandinServer::Answer::refuse ? "refused" : "not answered") << "\n";
                else if (id == ClientAudio::msg_base::CHANNEL_CONFIG)
                    std::cout << describeChannelFiles (r.msg) << "\n";
                else if (id == ClientAudio::msg_base::AUDIO_CMD)
                    std::cout << "AUDIO_CMD " << (int) r.msg.audio_cmd().cmd() << "\n";
                else if (id == ClientAudio::msg_base::START_PLAYBACK)
                    std::cout << "START_PLAYBACK at " << wholeMs (r.msg.start_playback().start_ms()) << " ms\n";
                else if (id != ClientAudio::msg_base::PING_REQ && id != ClientAudio::msg_base::PING_RSP
                         && id != ClientAudio::msg_base::QUEUE_SIZE)   // 30 a second, the summary says enough
                    std::cout << messageIdName (id) << " (" << r.raw.size() << " bytes)\n";
            }

            if (std::chrono::steady_clock::now() >= nextSummary)
            {
                nextSummary += std::chrono::seconds (1);
                const auto back = echo.getPacketsReturned() + player.getPacketsSent();

                if (audioIn != shownIn || back != shownBack)
                    std::cout << "AUDIO: " << audioIn << " packets in, " << back << " back\n";

                shownIn = audioIn;
                shownBack = back;
            }

            std::cout.flush();
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }

    return 0;
}
