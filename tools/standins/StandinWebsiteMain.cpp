// standin-website: the stand-in website on 127.0.0.1 for manual runs.
//
//   standin-website [--port N] [--login reply.json] [--create reply.json] [--servers reply.json]
//
// The HTTP Basic credential ("user:secret") is read from FERROLUX_WEBSITE_CREDENTIAL; there is
// no built-in one. Point Ferrolux at the printed address with FERROLUX_WEBSITE_BASE. Prints one
// line per request: method, path, the account's e-mail when the form holds one, and the status.

#include "StandinWebsite.h"

#include <csignal>
#include <iostream>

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
    const auto credential = juce::SystemStats::getEnvironmentVariable ("FERROLUX_WEBSITE_CREDENTIAL", {});

    if (credential.isEmpty())
    {
        std::cerr << "set FERROLUX_WEBSITE_CREDENTIAL (user:secret) first\n";
        return 2;
    }

    int port = 0;
    std::map<StandinWebsite::Endpoint, juce::File> bodies;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]), value (argv[i + 1]);
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);

        if (option == "--port")
            port = value.getIntValue();
        else if (option == "--login")
            bodies[StandinWebsite::Endpoint::login] = file;
        else if (option == "--create")
            bodies[StandinWebsite::Endpoint::createAccount] = file;
        else if (option == "--servers")
            bodies[StandinWebsite::Endpoint::servers] = file;
        else
        {
            std::cerr << "unknown option " << option << "\n";
            return 2;
        }
    }

    try
    {
        StandinWebsite site (credential, port);

        for (const auto& [endpoint, file] : bodies)
            site.setBody (endpoint, file.loadFileAsString());

        site.setReplyObserver ([] (const StandinWebsite::Request& r, int status)
        {
            juce::String line;
            line << r.method << " /" << r.path;

            if (r.fields.containsKey ("email"))
                line << " (" << r.fields["email"] << ")";

            line << " -> " << status << "\n";
            std::cout << line << std::flush;
        });

        std::signal (SIGINT, onSignal);
        std::signal (SIGTERM, onSignal);

        std::cout << "stand-in website at " << site.getBaseUrl() << std::endl;

        while (stopRequested == 0)
            juce::Thread::sleep (100);

        std::cout << site.getRequests().size() << " requests served" << std::endl;
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }

    return 0;
}
