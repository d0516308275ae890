#pragma once

#include "plugin/MainProcessor.h"

#include "StandinFileStore.h"
#include "StandinServer.h"
#include "StandinWebsite.h"

/** A Ferrolux instance whose folders lie in `folder`, logged in as the stand-in website's test
    user and pointed at the stand-in `server`; nothing is fetched at start and the track-source
    server takes a free port. adjust, when given, changes the options last (e.g. the wrapper type). */
inline std::unique_ptr<MainProcessor> makeStandinProcessor (const juce::File& folder,
                                                           const StandinWebsite& website,
                                                           const StandinServer& server,
                                                           const std::function<void (SessionOptions&)>& adjust = {})
{
    SessionOptions o;
    o.userDataDir = folder.getChildFile ("user");
    o.commonDataDir = folder.getChildFile ("common");
    o.userDataDir.createDirectory();
    o.commonDataDir.createDirectory();
    o.fetchServerListAtStart = false;
    o.websiteBase = website.getBaseUrl();
    o.websiteCredential = "tester:secret";
    o.hostDescription = "Test Host";
    o.sourcePort = 0;

    if (adjust)
        adjust (o);

    auto processor = std::make_unique<MainProcessor> (o);

    auto& settings = processor->getSession().getUserSettings();
    settings.setValue ("email", "user@example.org");
    settings.setValue ("password", "cGFzcw==");
    settings.setValue ("setServerAddr", "yes");
    settings.setValue ("serverAddr", "127.0.0.1");
    settings.setValue ("serverPort", server.getPort());
    return processor;
}

/** The stand-in website (credential "tester:secret", as makeStandinProcessor signs in with) and
    server, the server's file store holding its default fixture. */
struct StandinServices
{
    StandinServices()
    {
        store.loadDefaultFixture();
        attachFileStore (server, store);
    }

    ~StandinServices()
    {
        server.stop();   // its thread calls into the store, which goes first
    }

    StandinWebsite website { "tester:secret" };
    StandinServer server;
    StandinFileStore store { [this] (std::shared_ptr<ClientAudio::msg_base> m) { server.send (*m); } };
};
