/*
 * Works out which elements are enabled, whether the solos show and whether the mode lamp is lit,
 * without touching a widget. evaluate() first sets whole groups from the channel switches, then
 * narrows single elements, then lets Dist Mode and the solos override the outcome. Since a later
 * write replaces an earlier one, the order of the steps is itself part of the rules. The placement
 * tables double as the groups, and a separate table pairs left switches with right ones.
 */
#include "panels/units/SslBusPlusRules.h"

#include "panels/framework/FrameMaths.h"

namespace
{
    using R = SslBusPlusRules;

    constexpr R::Placement top[] = { { 18, 415, 15 }, { R::modeButton, 458, 15 }, { 26, 495, 15 } };

    // Adding an element here also makes it follow the left channel switch and go dark under
    // enableAllInputs(), because the enabling steps walk this same list.
    constexpr R::Placement left[] = {
        { 0, 14, 27 }, { 1, 14, 95 }, { 2, 15, 182 }, { 3, 54, 27 }, { 4, 94, 27 }, { R::distModeL, 40, 250 },
        { 5, 87, 94 }, { 6, 87, 182 }, { 8, 145, 27 }, { 9, 185, 27 }, { 7, 159, 95 }, { 10, 160, 182 },
        { 11, 230, 95 }, { 13, 237, 245 }, { 12, 230, 182 }, { 14, 307, 188 }, { 15, 305, 245 },
        { 16, 370, 188 }, { 17, 370, 245 }, { 20, 423, 86 }, { 21, 423, 130 }, { 23, 423, 214 },
        { 22, 423, 166 }, { 24, 423, 250 }, { R::distLabelL, 161, 245 },
    };

    constexpr R::Placement right[] = {
        { 28, 487, 86 }, { 29, 487, 130 }, { 31, 487, 214 }, { 30, 487, 166 }, { 32, 487, 250 },
        { 33, 538, 188 }, { 34, 537, 245 }, { 35, 602, 188 }, { 36, 601, 245 }, { 37, 665, 95 },
        { 39, 670, 245 }, { 41, 720, 27 }, { 42, 760, 27 }, { 40, 737, 95 }, { 43, 739, 183 },
        { 44, 813, 27 }, { R::distModeR, 868, 250 }, { 45, 808, 94 }, { 46, 808, 182 }, { 47, 853, 27 },
        { 48, 893, 27 }, { 49, 883, 95 }, { 50, 883, 182 }, { R::distLabelR, 741, 245 }, { 38, 664, 185 },
    };

    // These six are in none of the three enable groups, so group steps pass them by and evaluate()
    // has to set each one by name.
    constexpr R::Placement soloDist[] = {
        { 19, 250, 27 }, { 27, 650, 27 }, { R::distMinusL, 80, 250 }, { R::distPlusL, 120, 250 },
        { R::distMinusR, 788, 250 }, { R::distPlusR, 828, 250 },
    };

    // Left index first, right index second. The distance varies, 0 to 48 but 24 to 32, so a
    // partner cannot be computed.
    constexpr std::pair<int, int> copyTable[] = {
        { 18, 26 }, { 0, 48 }, { 3, 47 }, { 4, 44 }, { 8, 41 }, { 9, 42 }, { 13, 39 },
        { 15, 34 }, { 17, 36 }, { 20, 28 }, { 21, 29 }, { 22, 30 }, { 23, 31 }, { 24, 32 },
    };

    juce::String flag (bool on) { return on ? "1" : "0"; }

    /** The rules' small steps, each writing its log line first as the panel's calls do. */
    struct Run
    {
        R::Result result;

        // The index is not checked, so an element must lie in 0 to numElements - 1. An element
        // never set keeps an empty optional, which is distinct from disabled.
        void set (int element, bool on) { result.enabled[(size_t) element] = on; }

        void setAll (std::span<const R::Placement> list, bool on)
        {
            for (const auto& p : list)
                set (p.element, on);
        }

        // Despite its name this disables all three groups, the channel switches and the Mode
        // button included. Callers then enable again the few elements that must stay usable.
        void enableAllInputs()
        {
            result.log.add ("EnableAllInputs: 0 ");
            setAll (R::leftChanControls, false);
            setAll (R::rightChanControls, false);
            setAll (R::topControls, false);
        }

        void enableLeftChan (bool on)  { result.log.add ("EnableLeftChan: " + flag (on) + " ");  setAll (R::leftChanControls, on); }
        void enableRightChan (bool on) { result.log.add ("EnableRightChan: " + flag (on) + " "); setAll (R::rightChanControls, on); }
        void enableControl()           { result.log.add ("EnableControl: 1 ");                  setAll (R::topControls, true); }

        // Changes visibility only; whether the solos are enabled is set separately.
        void enableMidSide (bool show)
        {
            result.log.add ("EnableMidSide: " + flag (show) + " ");
            result.solosVisible = show;
        }
    };
}

// The spans only view the constant arrays above, which last for the whole run, so nothing is
// copied or owned.
const std::span<const SslBusPlusRules::Placement> SslBusPlusRules::topControls { top };
const std::span<const SslBusPlusRules::Placement> SslBusPlusRules::leftChanControls { left };
const std::span<const SslBusPlusRules::Placement> SslBusPlusRules::rightChanControls { right };
const std::span<const SslBusPlusRules::Placement> SslBusPlusRules::soloDistControls { soloDist };

// The lookup goes one way: 18 gives 26, but 26 gives -1, as does a left control without a partner
// such as 1.
int SslBusPlusRules::copyPartnerOf (int leftControl) noexcept
{
    for (const auto& [l, r] : copyTable)
        if (l == leftControl)
            return r;

    return -1;
}

SslBusPlusRules::Result SslBusPlusRules::evaluate (const Inputs& in)
{
    Run run;
    const auto modeNumber = saturatingInt (in.mode);
    run.result.log.add ("Refresh UI - current mode: " + juce::String (modeNumber) + " ");

    const auto c1 = in.ch1In;
    // The top group is enabled whatever the channel state, so a channel that is switched off can
    // be switched on again.
    run.enableControl();
    run.enableLeftChan (c1);

    // These lines must follow enableLeftChan(), which has just given the whole group the value of
    // c1. With channel 1, lfDeqL and lfFastAutoL on, gSeriesL and lfFastAutoL stay enabled while
    // lfFastL is disabled, since auto takes its place.
    run.set (gSeriesL, in.lfDeqL && c1);
    run.set (hfBandL, in.hfDeqL && c1);
    run.set (hfFastL, ! in.hfFastAutoL && in.hfDeqL && c1);
    run.set (hfFastAutoL, in.hfDeqL && c1);
    run.set (lfFastL, ! in.lfFastAutoL && in.lfDeqL && c1);
    run.set (lfFastAutoL, in.lfDeqL && c1);
    run.set (distMinusL, in.distModeL && c1);
    run.set (distPlusL, in.distModeL && c1);
    run.set (distModeL, c1);
    run.set (midSolo, c1);

    if (modeNumber == 0 || modeNumber == 1)
    {
        // Has to come after enableControl(), which enabled this switch along with the top group.
        run.set (ch2In, false);
        run.enableMidSide (false);
        run.enableRightChan (false);
        run.set (distMinusR, false);
        run.set (distPlusR, false);
        run.result.modeLamp = true;
    }
    else
    {
        const auto c2 = in.ch2In;
        // Mode 2 frees the right channel as 3 does, but leaves the solos hidden.
        run.enableMidSide (modeNumber == 3);
        run.enableRightChan (c2);
        run.set (gSeriesR, in.lfDeqR && c2);
        run.set (hfBandR, in.hfDeqR && c2);
        run.set (hfFastR, ! in.hfFastAutoR && in.hfDeqR && c2);
        run.set (hfFastAutoR, in.hfDeqR && c2);
        run.set (lfFastR, ! in.lfFastAutoR && in.lfDeqR && c2);
        run.set (lfFastAutoR, in.lfDeqR && c2);
        run.set (distMinusR, in.distModeR && c2);
        run.set (distPlusR, in.distModeR && c2);
        run.set (distModeR, c2);
        run.set (sideSolo, c2);
        run.result.modeLamp = false;
    }

    // From here on, each block whose input is on wipes the groups and replaces what the mode rules
    // set, so a later block wins over an earlier one.
    if (in.distModeL)
    {
        run.enableAllInputs();
        run.set (midSolo, false);
        run.set (sideSolo, false);

        for (auto e : { distModeL, distLabelL, distMinusL, distPlusL })
            run.set (e, true);
    }

    if (in.distModeR)
    {
        run.enableAllInputs();
        run.set (midSolo, false);
        run.set (sideSolo, false);

        for (auto e : { distModeR, distLabelR, distMinusR, distPlusR })
            run.set (e, true);
    }

    if (in.midSolo)
    {
        run.enableAllInputs();
        run.set (sideSolo, false);
        run.set (midSolo, true);
    }

    // Tested last, so with both solos on sideSolo stays enabled and midSolo does not.
    if (in.sideSolo)
    {
        run.enableAllInputs();
        run.set (midSolo, false);
        run.set (sideSolo, true);
    }

    return run.result;
}
