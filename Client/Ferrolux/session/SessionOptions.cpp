/*
 * Fills a session's options from the environment and the support folders; ports, sink and executor
 * keep their declared defaults.
 */
#include "session/SessionOptions.h"

#include "infra/Paths.h"
#include "infra/WebsiteClient.h"

SessionOptions SessionOptions::fromEnvironment()
{
    SessionOptions o;
    // Must be set before the website lookup below, which takes this folder.
    o.userDataDir = Paths::userSupportDir();
    o.commonDataDir = Paths::commonSupportDir();

    // The credential comes only from the environment or the user's website.json.
    const auto web = WebsiteConfig::fromEnvironment (o.userDataDir);
    // Passing false leaves query parameters out of the base.
    o.websiteBase = web.base.toString (false);
    o.websiteCredential = web.credential;
    o.connectAtStart = juce::SystemStats::getEnvironmentVariable ("FERROLUX_CONNECT_AT_START", {}) == "1";
    return o;
}
