// standin-server: the stand-in audio server on 127.0.0.1 for manual runs.
//
//   standin-server [--port N] [--refuse "reason"] [--never] [--name "server name"]
//
// Prints its port and every message it receives; stops on Ctrl-C.

#include "StandinServer.h"
#include "MessageIds.h"

#include <csignal>
#include <iostream>
#include <thread>

namespace
{
    volatile std::sig_atomic_t stopRequested = 0;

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

    for (int i = 1; i < argc; ++i)
    {
        const std::string option (argv[i]);
        const bool hasValue = i + 1 < argc;

        if (option == "--port" && hasValue)         port = std::atoi (argv[++i]);
        else if (option == "--refuse" && hasValue)  { answer = StandinServer::Answer::refuse; reason = argv[++i]; }
        else if (option == "--never")               answer = StandinServer::Answer::never;
        else if (option == "--name" && hasValue)    name = argv[++i];
        else
        {
            std::cerr << "usage: standin-server [--port N] [--refuse reason] [--never] [--name server]\n";
            return 2;
        }
    }

    try
    {
        StandinServer server (port);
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
