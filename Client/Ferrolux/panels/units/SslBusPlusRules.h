#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <span>

/*  The bus compressor's mode rules as one pure function: from the states of its switches,
    Mode and the two Dist Mode buttons to what the front enables, shows and lights, and the
    log lines the rules write. The panel (SSL_BUSPLUS) applies the result to its widgets.

    Elements are numbered by control index (0 to 52); the image buttons and the two Dist
    labels, which are bound to no control, follow from 55 on.
*/
struct SslBusPlusRules
{
    // Control indices the rules read or set.
    static constexpr int lfDeqL = 15, hfDeqL = 17, ch1In = 18, midSolo = 19, hfBandL = 20, hfFastL = 21,
                         hfFastAutoL = 22, lfFastL = 23, lfFastAutoL = 24, mode = 25, ch2In = 26, sideSolo = 27,
                         hfBandR = 28, hfFastR = 29, hfFastAutoR = 30, lfFastR = 31, lfFastAutoR = 32,
                         lfDeqR = 34, hfDeqR = 36, gSeriesL = 13, gSeriesR = 39, distL = 51, distR = 52,
                         distModeLControl = 53, distModeRControl = 54;

    // Elements bound to no control.
    static constexpr int modeButton = 55, distModeL = 56, distMinusL = 57, distPlusL = 58,
                         distModeR = 59, distMinusR = 60, distPlusR = 61, distLabelL = 62, distLabelR = 63;
    static constexpr int numElements = 64;

    /** One placed element: what it is and the top-left corner of its 40 x 40 box. */
    struct Placement
    {
        int element;
        int x;
        int y;
    };

    // The placement lists, in placing order; the first three are also the enable sets.
    static const std::span<const Placement> topControls;
    static const std::span<const Placement> leftChanControls;
    static const std::span<const Placement> rightChanControls;
    static const std::span<const Placement> soloDistControls;

    /** What the rules read: the widgets' current states. */
    struct Inputs
    {
        double mode = 0.0;  // the Mode display's value
        bool ch1In = true, ch2In = true;
        bool lfDeqL = false, hfDeqL = false, hfFastAutoL = false, lfFastAutoL = false;
        bool lfDeqR = false, hfDeqR = false, hfFastAutoR = false, lfFastAutoR = false;
        bool distModeL = false, distModeR = false;
        bool midSolo = false, sideSolo = false;
    };

    /** What the rules set. An element the rules leave alone has no enabled state here. */
    struct Result
    {
        std::array<std::optional<bool>, numElements> enabled {};
        bool solosVisible = false;  // Mid Solo and Side Solo
        bool modeLamp = false;
        juce::StringArray log;      // in the order the rules write them

        std::optional<bool> isEnabled (int element) const noexcept
        {
            return juce::isPositiveAndBelow (element, numElements) ? enabled[(size_t) element] : std::nullopt;
        }
    };

    static Result evaluate (const Inputs& in);

    /** Whether Mode links the right channel to the left (modes 0 and 1). */
    static bool isLinkedMode (double modeValue) noexcept { return modeValue == 0.0 || modeValue == 1.0; }

    /** The right partners of the left switches that the linked modes copy, or -1. */
    static int copyPartnerOf (int leftControl) noexcept;
};
