#include "panels/framework/WebLauncher.h"

namespace
{
    WebLauncher::Launch& currentLauncher()
    {
        static WebLauncher::Launch launch = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
        return launch;
    }
}

void WebLauncher::open (const juce::String& address)
{
    if (! address.startsWith ("https://"))
        return;

    if (auto& launch = currentLauncher())
        launch (juce::URL (address));
}

WebLauncher::ScopedLauncher::ScopedLauncher (Launch launch)
    : previous (std::exchange (currentLauncher(), std::move (launch)))
{
}

WebLauncher::ScopedLauncher::~ScopedLauncher()
{
    currentLauncher() = std::move (previous);
}
