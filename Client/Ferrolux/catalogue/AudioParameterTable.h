#pragma once

#include <array>
#include <cstdint>
#include <string_view>

/** The fixed list of the rack's equipment controls, as plain constant data.

    Rows are in the order in which the host sees the parameters, and the units are
    in the same order, each owning the next `numControls` rows. Saved host projects
    and automation refer to parameters by this order, id and normalised value, so a
    row must never move, change its name, kind or range, or disappear.
*/
namespace CatalogueTable
{
    enum class Kind : std::uint8_t
    {
        intParam,
        floatParam
    };

    struct Row
    {
        std::string_view displayName; // exact, blanks included; the id is derived from it
        Kind kind;
        float minimum;
        float maximum;
        float defaultValue;
        float step; // only for a float with its own range; 0 means the plain range (step 0.01)
    };

    struct Unit
    {
        std::string_view key; // the unit key, e.g. "AD_HAM2_1"
        std::uint16_t numControls;
    };

    inline constexpr std::size_t numUnits = 108;
    inline constexpr std::size_t numRows = 1795;

    extern const std::array<Unit, numUnits> units;
    extern const std::array<Row, numRows> rows;

    /** Models the client knows although they have no controls, in their fixed order. */
    inline constexpr std::array<std::string_view, 10> modelsWithoutControls {
        "AA_GAL", "AA_LOOP", "AA_ORION", "DOL_A361", "EU_LOOP",
        "FR_LOOP", "LYNX_LOOP", "MY_ADDA", "PAC_MICRO", "WAVES_L2"
    };

    /** Integer controls whose unit knows one step more than the row's range: the knob and
        the unit's program data reach it, the host's range (fixed by saved automation) does
        not. The parameter remembers that step while it stands at its maximum. */
    struct StepAboveRange
    {
        std::string_view displayName;
        int highestStep;
    };

    inline constexpr std::array<StepAboveRange, 2> stepsAboveRange { {
        { "BRIC_M7_1: Modulation", 11 },   // "High"
        { "BRIC_M7_1: Reverb Time", 136 }, // 30.00 s
    } };

    /** The highest step of a row's control: its entry above, or 0 when it has none (the
        range's maximum then is the highest). */
    constexpr int highestStepOf (std::string_view displayName) noexcept
    {
        for (const auto& s : stepsAboveRange)
            if (s.displayName == displayName)
                return s.highestStep;

        return 0;
    }

    /** The version hint every catalogue parameter carries (8.3.7). */
    inline constexpr int parameterVersionHint = 0x080307;
}
