/*
 * Turns credits, costs, times, settings and key presses into the texts, colours and answers an
 * editor needs. Each function works from its arguments alone and keeps no state, so calls may come
 * in any order. The caller brings the current time and the connection flag itself.
 */
#include "editor/EditorStatus.h"

namespace EditorStatus
{
    juce::Colour creditsColour (float credits) noexcept
    {
        // The tests run from the highest limit down and exclude the limit itself: 20.0 is already
        // amber and 5.0 already light red.
        if (credits > 20.0f)
            return juce::Colour (0xffffffff);

        if (credits > 5.0f)
            return juce::Colour (0xfffdc714);

        return juce::Colour (0xffff7c7c);
    }

    juce::String creditsText (float credits, bool connected)
    {
        return connected ? "Credits:  " + juce::String (credits, 2) + " cr" : juce::String ("Credits:  0.00");
    }

    juce::String costText (float costPerHour, bool connected)
    {
        return connected ? "Cost:  " + juce::String (costPerHour, 2) + " cr/hr" : juce::String ("Cost:  0.00");
    }

    std::optional<juce::String> countdownText (int64_t resetTime, int64_t nowSeconds, bool connected)
    {
        const auto remaining = std::max<int64_t> (0, resetTime - nowSeconds);

        if (! connected || remaining >= 3600)
            return std::nullopt;

        // A reset at 1000 seen at 875 leaves 125 seconds, shown as 02:05. The longest time shown
        // is 59:59, since 3600 seconds already returns nothing.
        return juce::String::formatted ("Server briefly offline: %02d:%02d", (int) (remaining / 60), (int) (remaining % 60));
    }

    juce::String ftrtLogLine (bool causeHostOffline)
    {
        return juce::String (" FTRT detected (") + (causeHostOffline ? "host offline flag" : "rate check")
             + "): the DAW is processing audio faster than real time, outputting silence";
    }

    std::optional<float> scaleForUiSize (int uiSize) noexcept
    {
        switch (uiSize)
        {
            case 1:  return 0.8f;
            case 2:  return 1.0f;
            case 3:  return 1.2f;
            default: return std::nullopt;
        }
    }

    bool spaceTogglesPlayback (const juce::KeyPress& key, bool isStandalone, bool connected, bool bounceLocked) noexcept
    {
        const auto mods = key.getModifiers();
        return isStandalone && connected && ! bounceLocked && key.getKeyCode() == juce::KeyPress::spaceKey
            && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    }

    juce::String versionText (int packedVersion)
    {
        // Each byte is printed in decimal, so 0x0a0c01 reads "v10.12.1". Bits above the lowest 24
        // are ignored.
        return "v" + juce::String ((packedVersion >> 16) & 0xff) + "." + juce::String ((packedVersion >> 8) & 0xff)
             + "." + juce::String (packedVersion & 0xff);
    }
}
