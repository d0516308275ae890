/*
 * Builds the factory program lists and the value-label lists once, as constants, and turns knob
 * values and program codes into the bytes the unit takes. A program id is split into two indices,
 * which findM5000Algorithm and findM5000Program check against the lists before they hand out a
 * pointer. Position carries meaning throughout: a program's place in its list gives its id, and a
 * label's place gives the value it stands for. The message builders keep no state and do not read
 * the lists, so a caller looks a program up first and passes its values and code on.
 */
#include "panels/units/reverbs/TcM5000Programs.h"

#include <cstdlib>

namespace
{
    // An entry's place, not its code, makes its id: "Ambience" is entry 23 of the second list, so
    // its id is (1 << 8) | 23 = 279 while its code is 39. Inserting, removing or reordering
    // entries shifts the ids that follow, and an id already held in "Factory Preset" would then
    // name another program. The 6 bits of the entry index leave room for 64 entries in a list.
    std::vector<M5000Algorithm> makePrograms()
    {
        // Values in knob order (see M5000Program::values). "Vocal Wet" holds
        // Mix 329, "Nuclear" Diffuse 27 and "Vocal 2" Diffuse 0, outside their
        // ranges: the unit's list has them so, and applying limits them.
        M5000Algorithm reverb1 { "Reverb 1: ", {
            { "Invalid Preset ", 1, { 20, 100, 100, 20, 120, 60, 11, 3, 12, 14, 884, 22, 100, 12, 25, 92, 100, 100, 0, 0, 0, 66, 23 } },   // id 0
            { "Church 1      ", 1, { 25, 100, 100, 42, 70, 18, 11, 1, 15, 300, 0, 14, 40, 8, 26, 100, 100, 100, 0, 0, 0, 66, 23 } },   // id 1
            { "Church 2      ", 2, { 20, 100, 100, 20, 120, 60, 11, 3, 12, 270, 500, 22, 100, 12, 25, 92, 100, 100, 0, 0, 0, 66, 23 } },   // id 2
            { "480 Hall      ", 3, { 20, 100, 100, 35, 100, 45, 13, 1, 13, 300, 200, 25, 97, 11, 26, 100, 96, 100, 0, 0, 0, 66, 23 } },   // id 3
            { "Vocal Dry      ", 4, { 30, 100, 100, 6, 100, 40, 6, 0, 10, 180, 150, 21, 88, 11, 26, 100, 75, 75, 0, 0, 0, 66, 23 } },   // id 4
            { "Vocal Wet      ", 5, { 329, 100, 100, 12, 60, 60, 11, 3, 12, 0, 500, 22, 84, 14, 25, 92, 100, 100, 0, 0, 0, 66, 23 } },   // id 5
            { "Manin Box      ", 6, { 40, 100, 100, 3, 20, 150, 6, 0, 7, 200, 260, 23, 88, 11, 26, 100, 70, 70, 0, 0, 0, 66, 23 } },   // id 6
            { "Locker         ", 7, { 25, 100, 100, 8, 90, 80, 6, 2, 10, 40, 0, 23, 52, 22, 22, 100, 88, 70, 0, 0, 0, 66, 23 } },   // id 7
            { "Dry House      ", 8, { 25, 100, 100, 5, 100, 40, 6, 0, 12, 220, 0, 25, 88, 11, 26, 100, 80, 20, 0, 0, 0, 66, 23 } },   // id 8
            { "Wet House      ", 9, { 30, 100, 100, 14, 100, 40, 8, 0, 12, 220, 0, 25, 88, 11, 26, 100, 80, 20, 0, 0, 0, 66, 23 } },   // id 9
            { "Stage          ", 10, { 20, 100, 100, 20, 100, 38, 7, 0, 12, 220, 750, 21, 60, 11, 26, 100, 100, 85, 0, 0, 0, 66, 23 } },   // id 10
            { "Rattle         ", 11, { 25, 100, 100, 14, 100, 40, 1, 3, 18, 180, 180, 23, 88, 11, 26, 100, 80, 100, 0, 0, 0, 66, 23 } },   // id 11
            { "Short Cut      ", 12, { 30, 100, 100, 3, 100, 100, 6, 3, 12, 70, 400, 24, 50, 11, 24, 90, 100, 70, 0, 0, 0, 66, 23 } },   // id 12
            { "Slap Hall      ", 13, { 30, 100, 100, 10, 100, 45, 6, 0, 9, 1200, 728, 25, 88, 11, 26, 100, 100, 90, 0, 0, 0, 66, 23 } },   // id 13
            { "Ugly 1         ", 14, { 30, 100, 100, 10, 65, 45, 5, 2, 15, 100, 428, 16, 40, 16, 16, 100, 94, 70, 0, 0, 0, 66, 23 } },   // id 14
            { "Ugly 2         ", 15, { 30, 100, 100, 10, 100, 10, 5, 0, 15, 100, 428, 16, 40, 16, 26, 100, 94, 60, 0, 0, 0, 66, 23 } },   // id 15
        } };

        // The codes run on from the first list but the entry index starts again at 0, so "Wood
        // Fir" has code 16 and id 256.
        M5000Algorithm reverb2 { "Reverb 2: ", {
            { "Wood Fir       ", 16, { 25, 100, 100, 6, 60, 144, 8, 2, 14, 139, 72, 30, 100, 10, 30, 94, 80, 100, 0, 0, 12, 94, 94 } },   // id 256
            { "Stone Wall     ", 17, { 25, 100, 100, 10, 30, 100, 5, 2, 3, 500, 170, 30, 100, 17, 26, 99, 93, 63, 0, 0, 0, 100, 100 } },   // id 257
            { "Hard Room      ", 18, { 25, 100, 100, 5, 9, 116, 10, 2, 3, 120, 170, 30, 100, 17, 26, 99, 93, 63, 0, 0, 0, 100, 100 } },   // id 258
            { "Soft 1         ", 19, { 30, 100, 100, 3, 100, 90, 1, 0, 4, 0, 0, 20, 89, 11, 20, 90, 80, 80, 0, 0, 0, 100, 80 } },   // id 259
            { "Soft 2         ", 20, { 40, 100, 100, 5, 100, 90, 1, 0, 4, 0, 0, 20, 89, 11, 20, 90, 80, 100, 0, 0, 0, 100, 80 } },   // id 260
            { "Water          ", 21, { 60, 100, 100, 32, 250, 100, 16, 1, 20, 1872, 130, 15, 40, 7, 8, 100, 100, 100, 0, 0, 0, 100, 100 } },   // id 261
            { "Nuclear        ", 22, { 80, 100, 100, 428, 250, 100, 27, 3, 20, 1999, 998, 15, 40, 7, 7, 1, 100, 100, 0, 0, 0, 100, 100 } },   // id 262
            { "Tunnel         ", 23, { 25, 100, 100, 26, 100, 100, 16, 2, 20, 1600, 94, 30, 95, 0, 22, 99, 100, 13, 0, 0, 0, 100, 100 } },   // id 263
            { "Concrete 1     ", 24, { 60, 100, 100, 19, 90, 200, 11, 2, 16, 200, 0, 20, 90, 11, 29, 100, 91, 100, 0, 0, 38, 88, 88 } },   // id 264
            { "Concrete 2     ", 25, { 30, 100, 100, 19, 90, 200, 8, 2, 16, 200, 0, 20, 90, 11, 29, 100, 93, 100, 0, 0, 38, 88, 88 } },   // id 265
            { "Big Lead       ", 26, { 35, 100, 100, 31, 67, 142, 7, 3, 18, 660, 70, 25, 89, 10, 20, 95, 83, 84, 0, 0, 10, 20, 20 } },   // id 266
            { "Auto Park      ", 27, { 30, 100, 100, 34, 130, 115, 14, 1, 16, 1350, 100, 27, 99, 11, 27, 50, 96, 100, 0, 0, 90, 79, 80 } },   // id 267
            { "Vocal 1        ", 28, { 34, 100, 100, 15, 119, 70, 11, 3, 12, 270, 700, 22, 100, 12, 25, 92, 100, 100, 0, 0, 0, 100, 100 } },   // id 268
            { "Vocal 2        ", 29, { 34, 100, 100, 24, 119, 65, 0, 3, 12, 270, 700, 19, 100, 12, 25, 92, 100, 100, 0, 0, 0, 100, 100 } },   // id 269
            { "Vocal 3        ", 30, { 34, 100, 100, 15, 120, 80, 16, 2, 17, 200, 700, 27, 88, 14, 27, 100, 100, 100, 0, 0, 0, 100, 100 } },   // id 270
            { "Egg Cups       ", 31, { 25, 100, 100, 3, 200, 200, 16, 1, 20, 680, 269, 29, 61, 21, 24, 7, 100, 33, 0, 0, 0, 100, 100 } },   // id 271
            { "Peter Gun      ", 32, { 44, 100, 100, 7, 74, 50, 16, 2, 12, 82, 400, 23, 61, 0, 10, 0, 100, 50, 0, 0, 0, 100, 100 } },   // id 272
            { "Bright         ", 33, { 13, 100, 100, 32, 128, 64, 9, 1, 13, 1015, 400, 24, 66, 17, 26, 100, 100, 90, 0, 0, 0, 100, 100 } },   // id 273
            { "Warm           ", 34, { 15, 100, 100, 46, 93, 30, 12, 0, 12, 742, 448, 21, 50, 11, 22, 100, 96, 93, 0, 0, 0, 100, 100 } },   // id 274
            { "Cold           ", 35, { 17, 100, 100, 23, 90, 58, 6, 2, 14, 1000, 0, 30, 100, 20, 27, 100, 86, 75, 0, 0, 0, 100, 100 } },   // id 275
            { "Percussoin 1   ", 36, { 45, 100, 100, 8, 100, 100, 16, 1, 11, 100, 354, 19, 88, 10, 23, 100, 100, 75, 0, 0, 0, 100, 100 } },   // id 276
            { "Crisp          ", 37, { 16, 100, 100, 32, 69, 100, 10, 1, 16, 928, 0, 26, 84, 8, 26, 100, 100, 100, 0, 0, 0, 100, 100 } },   // id 277
            { "Taj Mahal      ", 38, { 20, 100, 100, 428, 100, 9, 16, 3, 16, 909, 408, 29, 40, 30, 15, 100, 100, 56, 0, 0, 0, 100, 100 } },   // id 278
            { "Ambience       ", 39, { 40, 100, 100, 5, 100, 87, 1, 4, 12, 0, 0, 20, 85, 8, 22, 98, 92, 100, 0, 0, 88, 80, 92 } },   // id 279
        } };

        // The order here fixes the algorithm index in every id, and index 1 is also what makes
        // makeM5000ResendMessages send the last four knobs.
        return { reverb1, reverb2 };
    }

    // A level in half decibels, written with one decimal and " dB".
    juce::String halfDecibels (int halfDb)
    {
        // The sign is written separately because integer division loses it for -1: -1 / 2 is 0, so
        // row 99 would read "0.5 dB" instead of "-0.5 dB". The remainder tells whether a half is
        // left over: 79 gives 39 and ".5".
        const auto magnitude = std::abs (halfDb);
        return (halfDb < 0 ? "-" : "") + juce::String (magnitude / 2) + (magnitude % 2 != 0 ? ".5" : ".0") + " dB";
    }

    // Blank labels get a row of their own too. Leaving one out would move each later label to a
    // value one too low.
    std::vector<ValueLabel> rows (const juce::StringArray& labels)
    {
        std::vector<ValueLabel> result;

        for (int i = 0; i < labels.size(); ++i)
            result.push_back ({ labels[i], i });

        return result;
    }

    // Row 0 "Off"; rows 1-20 in steps of 3 dB up to -40 dB; rows 20-100 in
    // half decibels up to 0 dB.
    juce::String levelLabel (int row)
    {
        // The formula below would turn row 0 into "-100.0 dB".
        if (row == 0)
            return "Off";

        // The factor 2 converts whole decibels to the half decibels halfDecibels expects: row 1
        // gives 2 * -97 = -194, "-97.0 dB". Row 20 gives -80, "-40.0 dB", just what the last line
        // would give for it, so the two scales meet without a jump.
        if (row <= 20)
            return halfDecibels (2 * (-100 + 3 * row));

        // Row 21 gives -79, "-39.5 dB", and row 100 gives 0, "0.0 dB" without a minus sign.
        return halfDecibels (row - 100);
    }

    std::vector<ValueLabel> makeLevelLabels()
    {
        juce::StringArray labels;

        for (int row = 0; row <= 100; ++row)
            labels.add (levelLabel (row));

        return rows (labels);
    }

    std::vector<ValueLabel> makeAttackLabels()
    {
        juce::StringArray labels;

        // The blank rows keep the numbering of the level labels, so a value from 20 up reads the
        // same in both lists: 20 is "-40.0 dB" in each.
        for (int row = 0; row <= 100; ++row)
            labels.add (row < 20 ? juce::String() : levelLabel (row));

        return rows (labels);
    }

    std::vector<ValueLabel> makeHiCutLabels()
    {
        juce::StringArray labels;

        // 14 blanks and the 17 labels below make 31 rows, which line up with the crossover list:
        // row 14 is "500 Hz", row 22 "3.15 kHz" and row 30 "Flat" in both.
        for (int row = 0; row < 14; ++row)
            labels.add ({});

        labels.addArray ({ "500 Hz", "630 Hz", "800 Hz", "1.00 kHz", "1.25 kHz", "1.60 kHz", "2.00 kHz", "2.50 kHz",
                           "3.15 kHz", "4.00 kHz", "5.00 kHz", "6.30 kHz", "8.00 kHz", "10.0 kHz", "12.5 kHz", "16.0 kHz",
                           "Flat" });
        return rows (labels);
    }
}

// The lists in this file are built from top to bottom and none reads another, so their order is
// free. Static initialisers in other source files have no fixed order relative to these and must
// not read them.
const std::vector<M5000Algorithm> m5000Programs = makePrograms();

const std::vector<ValueLabel> m5000LevelLabels = makeLevelLabels();

const std::vector<ValueLabel> m5000ShapeNames = rows ({ "Hall", "Fan", "Prism", "Horseshoe", "Club", "Small" });

const std::vector<ValueLabel> m5000SizeLabels = rows ({ "0.040", "0.050", "0.063", "0.080", "0.100", "0.125", "0.160",
                                                        "0.200", "0.250", "0.316", "0.400", "0.500", "0.630", "0.800",
                                                        "1.000", "1.250", "1.600", "2.000", "2.500", "3.160", "4.000" });

const std::vector<ValueLabel> m5000HiCutLabels = makeHiCutLabels();

// The fifth label has two blanks before "Hz" on the unit.
const std::vector<ValueLabel> m5000XOverLabels = rows ({ "20 Hz", "25 Hz", "32 Hz", "40 Hz", "50  Hz", "63 Hz", "80 Hz", "100 Hz",
                                                         "125 Hz", "160 Hz", "200 Hz", "250 Hz", "315 Hz", "400 Hz", "500 Hz",
                                                         "630 Hz", "800 Hz", "1.00 kHz", "1.25 kHz", "1.60 kHz", "2.00 kHz",
                                                         "2.50 kHz", "3.15 kHz", "4.00 kHz", "5.00 kHz", "6.30 kHz", "8.00 kHz",
                                                         "10.0 kHz", "12.5 kHz", "16.0 kHz", "Flat" });

const std::vector<ValueLabel> m5000AttackLabels = makeAttackLabels();

const std::vector<ValueLabel> m5000OffOnLabels = rows ({ "Off", "On" });

// The pointer leads into the constant list, so it stays valid after the call and the caller does
// not own it.
const M5000Algorithm* findM5000Algorithm (int programId) noexcept
{
    const auto algorithm = m5000AlgorithmIndex (programId);

    // The mask in m5000AlgorithmIndex keeps the index between 0 and 31, so no test for negative
    // values is needed: the id -1 gives 31 and ends here.
    if (algorithm >= (int) m5000Programs.size())
        return nullptr;

    return &m5000Programs[(size_t) algorithm];
}

// Id 0 does not give nullptr but the placeholder entry, so a caller that takes 0 as "no choice"
// has to test for it before or after the lookup.
const M5000Program* findM5000Program (int programId) noexcept
{
    const auto* algorithm = findM5000Algorithm (programId);
    const auto entry = m5000EntryIndex (programId);

    // The null test has to come first, since the second test reads the algorithm's list. Id 16
    // asks for entry 16 of a list of 16 and id 280 for entry 24 of a list of 24; both give
    // nullptr.
    if (algorithm == nullptr || entry >= (int) algorithm->programs.size())
        return nullptr;

    return &algorithm->programs[(size_t) entry];
}

M5000ParamMessage makeM5000ParamMessage (int paramNumber, int value) noexcept
{
    // Value 1999 for knob 9 goes out as 20 09 0F 4F after the four fixed bytes, because 15 * 128 +
    // 79 = 1999. The number is split into 8-bit halves, which stay below 0x80 only because the
    // knobs end at 0x2016. Values are cut to 14 bits, not limited, so 16384 would arrive as 0.
    return { 0x33, 0x01, 0x01, 0x00,
             (std::uint8_t) ((paramNumber >> 8) & 0xFF),
             (std::uint8_t) (paramNumber & 0xFF),
             (std::uint8_t) ((value >> 7) & 0x7F),
             (std::uint8_t) (value & 0x7F) };
}

// Takes a program's code, not its id: the id 279 would be cut to 0x17, which is the code of
// "Tunnel", whereas the code 39 goes out as 0x27.
M5000ProgramMessage makeM5000ProgramMessage (int code) noexcept
{
    return { 0x33, 0x01, 0x01, 0x02, 0x20, (std::uint8_t) (code & 0xFF) };
}

// Builds no program message; that one is separate and comes from makeM5000ProgramMessage.
std::vector<M5000ParamMessage> makeM5000ResendMessages (int algorithmIndex,
                                                        const std::array<int, m5000KnobCount>& values)
{
    // An index other than 1 counts as the first algorithm, so 19 messages are the default and 23
    // the exception.
    const int knobs = algorithmIndex == 1 ? m5000KnobCount : m5000FirstAlgorithm2Knob;
    std::vector<M5000ParamMessage> messages;

    // The knob index serves both as offset to the parameter number and as index into the values,
    // so knob 18 goes out as 0x2012 and values must be in knob order.
    for (int knob = 0; knob < knobs; ++knob)
        messages.push_back (makeM5000ParamMessage (m5000ParamNumberBase + knob, values[(size_t) knob]));

    return messages;
}
