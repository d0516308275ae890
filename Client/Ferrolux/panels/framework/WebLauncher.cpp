/*
 * Checks an address and passes it to one launcher function held in a static, which a scope object
 * can swap and later restore.
 */
#include "panels/framework/WebLauncher.h"

#include "infra/WebsiteClient.h"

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

    // An empty launcher is allowed and opens nothing.
    if (auto& launch = currentLauncher())
        launch (juce::URL (address));
}

void WebLauncher::openOnWebsite (const juce::URL& base, const juce::String& page)
{
    // The same rule the website client applies to its base address.
    if (! WebsiteConfig::fromStrings (base.toString (false), {}).isConfigured())
        return;

    if (auto& launch = currentLauncher())
        launch (base.getChildURL (page));
}

// Nested scopes must end in reverse order, or an older launcher comes back too early.
WebLauncher::ScopedLauncher::ScopedLauncher (Launch launch)
    : previous (std::exchange (currentLauncher(), std::move (launch)))
{
}

WebLauncher::ScopedLauncher::~ScopedLauncher()
{
    currentLauncher() = std::move (previous);
}
