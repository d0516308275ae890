#pragma once

#include "panels/units/ValueLabel.h"

#include <array>
#include <cstdint>
#include <vector>

/*  The TC_M5000 reverb: its two algorithms with their factory programs, the
    value-label lists of its knobs, and the MIDI messages that set it.
    The tables are built during static initialisation and only read
    afterwards, on the message thread; no lock.
*/

inline constexpr int m5000KnobCount = 23;

/** Knobs 19 to 22 (Rev Diff, Buildup, I Attack, I Decay) exist only in the
    second algorithm. */
inline constexpr int m5000FirstAlgorithm2Knob = 19;

/** A knob's parameter number is this base plus the knob index. */
inline constexpr int m5000ParamNumberBase = 0x2000;

/** One factory program of an algorithm. */
struct M5000Program
{
    /** Display name, filled with blanks to 15 characters (three have 14). */
    juce::String name;

    /** The unit's program code, 1 to 39. */
    int code;

    /** The knob values the program stands for, in knob order: Mix, In Level,
        Out Level, Decay, X Low, X High, Diffuse, Shape, X Size, Pre Delay,
        Rev Feed, Hi Cut, Att, Lo XOver, Hi XOver, Init Level, Rev Level,
        R Width, I-XFeed, Rev Diff, Buildup, I Attack, I Decay. A few lie
        outside their parameter's range; applying a program limits them. */
    std::array<std::uint16_t, m5000KnobCount> values;
};

struct M5000Algorithm
{
    /** "Reverb 1: " or "Reverb 2: ", shown in front of program names. */
    juce::String name;
    std::vector<M5000Program> programs;
};

/** The two algorithms: "Reverb 1: " with 16 entries (entry 0 is the
    placeholder "Invalid Preset ", so that no program has the id 0) and
    "Reverb 2: " with 24. */
extern const std::vector<M5000Algorithm> m5000Programs;

/** Program ids, as "TC_M5000_1: Factory Preset" and the program menu hold
    them: (algorithm index << 8) | entry index. Decoding keeps 5 bits of the
    algorithm and 6 of the entry. */
constexpr int m5000ProgramId (int algorithmIndex, int entryIndex) noexcept { return (algorithmIndex << 8) | entryIndex; }
constexpr int m5000AlgorithmIndex (int programId) noexcept { return (programId >> 8) & 0x1F; }
constexpr int m5000EntryIndex (int programId) noexcept { return programId & 0x3F; }

/** The algorithm or program a program id names, or nullptr when it names
    none (an index at or beyond its list's size). Any thread. */
const M5000Algorithm* findM5000Algorithm (int programId) noexcept;
const M5000Program* findM5000Program (int programId) noexcept;

/** Knob value-label lists; in each, row v has the value v. */
extern const std::vector<ValueLabel> m5000LevelLabels;    // 101: "Off", "-97.0 dB" .. "0.0 dB"
extern const std::vector<ValueLabel> m5000ShapeNames;     // 6
extern const std::vector<ValueLabel> m5000SizeLabels;     // 21
extern const std::vector<ValueLabel> m5000HiCutLabels;    // 31: rows below 14 empty
extern const std::vector<ValueLabel> m5000XOverLabels;    // 31
extern const std::vector<ValueLabel> m5000AttackLabels;   // 101: rows below 20 empty
extern const std::vector<ValueLabel> m5000OffOnLabels;    // 2

using M5000ParamMessage = std::array<std::uint8_t, 8>;
using M5000ProgramMessage = std::array<std::uint8_t, 6>;

/** The message that sets one knob: 33 01 01 00, the parameter number (high,
    low), then the value split into two 7-bit groups (bits 13-7, bits 6-0),
    so every data byte stays below 0x80 as MIDI requires.
    Any thread.
*/
M5000ParamMessage makeM5000ParamMessage (int paramNumber, int value) noexcept;

/** The message that selects a program: 33 01 01 02 20, the code's low byte.
    Any thread. */
M5000ProgramMessage makeM5000ProgramMessage (int code) noexcept;

/** The parameter messages of a full resend for a program of the given
    algorithm, from the 23 knob values in knob order: knobs 0 to 18 always,
    knobs 19 to 22 only for the second algorithm (index 1). Values go out in
    the same 7-bit split as a knob change: a plain 16-bit split would put
    values from 128 up into bytes with the top bit set.
    Any thread.
*/
std::vector<M5000ParamMessage> makeM5000ResendMessages (int algorithmIndex,
                                                        const std::array<int, m5000KnobCount>& values);
