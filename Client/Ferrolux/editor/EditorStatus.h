#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>

/*  The main editor's status rules as plain functions of their inputs, so the bottom bar's
    texts and colours can be checked without an editor. Any thread.
*/
namespace EditorStatus
{
    /** White above 20 credits, amber above 5 up to 20, light red at 5 or less. */
    juce::Colour creditsColour (float credits) noexcept;

    /** "Credits:  3.14 cr"; "Credits:  0.00" while disconnected. */
    juce::String creditsText (float credits, bool connected);

    /** "Cost:  1.50 cr/hr"; "Cost:  0.00" while disconnected. */
    juce::String costText (float costPerHour, bool connected);

    /** The countdown to a pending server restart at resetTime (seconds since the epoch, not 0):
        "Server briefly offline: mm:ss" while connected and less than an hour remains (a time
        in the past counts as 0), otherwise nothing. */
    std::optional<juce::String> countdownText (int64_t resetTime, int64_t nowSeconds, bool connected);

    /** The log line of a faster-than-real-time detection (leading blank included). */
    juce::String ftrtLogLine (bool causeHostOffline);

    /** The desktop scale for a "uiSize" value: 1 = 0.8, 2 = 1.0, 3 = 1.2; anything else none. */
    std::optional<float> scaleForUiSize (int uiSize) noexcept;

    /** True when the key toggles standalone playback: the bare space bar in the standalone
        program while connected and not locked by a bounce. */
    bool spaceTogglesPlayback (const juce::KeyPress& key, bool isStandalone, bool connected, bool bounceLocked) noexcept;

    /** "v8.3.7" from the packed 0xMMmmpp version. */
    juce::String versionText (int packedVersion);
}
