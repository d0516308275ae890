// standin-server: the stand-in audio server on 127.0.0.1 for manual runs.
//
//   standin-server [--port N] [--refuse "reason"] [--never] [--name "server name"]
//                  [--empty-rack-gain G]
//
// Prints its port and every message it receives; stops on Ctrl-C. The audio echo multiplies the
// audio by G (0 to 16, default 1) while the rack names no unit, so a run can tell audio that went
// through the server from audio the client passed on by itself.

#include "StandinAudioEcho.h"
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
}

int main (int argc, char** argv)
{
    int port = 0;
    StandinServer::Answer answer = StandinServer::Answer::grant;
    std::string reason, name;
    double emptyRackGain = 1.0;

    for (int i = 1; i < argc; ++i)
    {
        const std::string option (argv[i]);
        const bool hasValue = i + 1 < argc;

        if (option == "--port" && hasValue)         port = std::atoi (argv[++i]);
        else if (option == "--refuse" && hasValue)  { answer = StandinServer::Answer::refuse; reason = argv[++i]; }
        else if (option == "--never")               answer = StandinServer::Answer::never;
        else if (option == "--name" && hasValue)    name = argv[++i];
        else if (option == "--empty-rack-gain" && hasValue && parseGain (argv[i + 1], emptyRackGain)) ++i;
        else
        {
            std::cerr << "usage: standin-server [--port N] [--refuse reason] [--never] [--name server]"
                         " [--empty-rack-gain G (0 to 16)]\n";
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

        std::cout << "stand-in audio server on 127.0.0.1:" << server.getPort() << std::endl;
        std::signal (SIGINT, onSignal);
        std::signal (SIGTERM, onSignal);

        size_t shown = 0;

        while (stopRequested == 0)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            const auto all = server.messages();

            for (; shown < all.size(); ++shown)
                std::cout << messageIdName ((int) all[shown].msg.id()) << " (" << all[shown].raw.size() << " bytes)\n";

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
