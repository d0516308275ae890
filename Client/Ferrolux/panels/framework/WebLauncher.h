#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/*  The web pages that buttons of the panels open: pages of the website the session signs in
    at, below its configured base address (never an address from a setting or from the
    server, so nothing from outside chooses what the browser opens).
*/
namespace WebPages
{
    inline constexpr auto stereoCompressorLinkTips = "units/stereo-compressor/link-tips";
    inline constexpr auto opticalCompressorShop    = "units/optical-compressor";
    inline constexpr auto passiveEqualiserShop     = "units/passive-equaliser";
}

/** Opens web pages in the user's browser, through one replaceable launcher (by default
    juce::URL::launchInDefaultBrowser), so that tests can see what would open. Message thread. */
namespace WebLauncher
{
    using Launch = std::function<void (const juce::URL&)>;

    /** Hands the address to the launcher. Only "https://" addresses are opened. */
    void open (const juce::String& address);

    /** Opens a page below the website's base address: one the website client would call
        (https, or http on this machine for the stand-in). Without such a base nothing opens. */
    void openOnWebsite (const juce::URL& base, const juce::String& page);

    /** Replaces the launcher for its lifetime, then restores the one before. */
    class ScopedLauncher
    {
    public:
        explicit ScopedLauncher (Launch launch);
        ~ScopedLauncher();

    private:
        Launch previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedLauncher)
    };
}
