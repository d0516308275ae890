#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/*  The outside web pages that buttons of the panels and the first-run tour open. Fixed
    https addresses, built in: never taken from a setting or from the server, so nothing
    from outside can choose what the browser opens.
*/
namespace WebPages
{
    inline constexpr auto stereoCompressorLinkTips = "https://www.example.com/units/stereo-compressor/link-tips";
    inline constexpr auto opticalCompressorShop    = "https://www.example.com/units/optical-compressor";
    inline constexpr auto passiveEqualiserShop     = "https://www.example.com/units/passive-equaliser";
}

/** Opens web pages in the user's browser, through one replaceable launcher (by default
    juce::URL::launchInDefaultBrowser), so that tests can see what would open. Message thread. */
namespace WebLauncher
{
    using Launch = std::function<void (const juce::URL&)>;

    /** Hands the address to the launcher. Only "https://" addresses are opened. */
    void open (const juce::String& address);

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
