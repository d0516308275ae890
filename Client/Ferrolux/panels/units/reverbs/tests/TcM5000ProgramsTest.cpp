/*
 * Checks the TC_M5000 program table, the label lists and the message builders on their own,
 * without a panel or session. A program id leads to an algorithm and an entry in it; the entry's
 * values become one message per knob, and its code becomes a separate program message. The table
 * keeps stored values even where they exceed what a parameter accepts, so limiting them is left to
 * the panel.
 */
#include "panels/units/reverbs/TcM5000Programs.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    // Lets messages of different lengths, 8 bytes for a knob and 6 for a program, be compared with
    // one type of expected value.
    std::vector<std::uint8_t> asVector (const auto& message)
    {
        return { message.begin(), message.end() };
    }
}

TEST (TcM5000Programs, programIdsNameTheirEntries)
{
    ASSERT_EQ (m5000Programs.size(), 2u);
    EXPECT_EQ (m5000Programs[0].name, "Reverb 1: ");
    EXPECT_EQ (m5000Programs[1].name, "Reverb 2: ");
    EXPECT_EQ (m5000Programs[0].programs.size(), 16u);
    EXPECT_EQ (m5000Programs[1].programs.size(), 24u);

    struct Case { int id; const char* name; int code; };
    // Adding 64, 128 or 192 to an id still names the same entry, while adding 256 moves to the
    // next algorithm. 16 and 280 are one past the end of their algorithm, and 512 would need a
    // third one.
    const Case cases[] = {
        { 0, "Invalid Preset ", 1 },   { 64, "Invalid Preset ", 1 },   { 128, "Invalid Preset ", 1 },
        { 192, "Invalid Preset ", 1 }, { 1, "Church 1      ", 1 },     { 3, "480 Hall      ", 3 },
        { 15, "Ugly 2         ", 15 }, { 256, "Wood Fir       ", 16 }, { 257, "Stone Wall     ", 17 },
        { 276, "Percussoin 1   ", 36 }, { 279, "Ambience       ", 39 },
        { 16, nullptr, 0 },            { 280, nullptr, 0 },           { 512, nullptr, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto* program = findM5000Program (c.id);

        // A null name marks an id that must not be found.
        if (c.name == nullptr)
        {
            EXPECT_EQ (program, nullptr);
            continue;
        }

        ASSERT_NE (program, nullptr);
        EXPECT_EQ (program->name, juce::String (c.name));
        EXPECT_EQ (program->code, c.code);
    }

    // The algorithm lookup ignores the entry, so 280 still has an algorithm although it names no
    // program. Callers can't take a found algorithm as proof of a program.
    EXPECT_EQ (findM5000Algorithm (280), &m5000Programs[1]);
    EXPECT_EQ (findM5000Algorithm (512), nullptr);
}

TEST (TcM5000Programs, everyProgramHasItsCodeAndAPaddedName)
{
    // Codes run 1..39 in table order (the placeholder repeats code 1).
    int expectedCode = 1;
    std::set<int> shortNames;

    for (int algorithm = 0; algorithm < 2; ++algorithm)
    {
        const auto& programs = m5000Programs[(size_t) algorithm].programs;

        for (int entry = 0; entry < (int) programs.size(); ++entry)
        {
            const int id = m5000ProgramId (algorithm, entry);
            SCOPED_TRACE (id);
            const auto& program = programs[(size_t) entry];

            // Compares addresses, so the id built from algorithm and entry must lead back to this
            // very entry and not to an equal one.
            EXPECT_EQ (findM5000Program (id), &program);
            // The placeholder leaves the counter alone, so code 1 is expected again for id 1. The
            // other 15 + 24 entries then bring the counter to 40.
            EXPECT_EQ (program.code, id == 0 ? 1 : expectedCode++);
            // First-algorithm programs hold all 23 values too, although only 19 of them are sent.
            EXPECT_EQ (program.values.size(), 23u);
            EXPECT_EQ (program.name.getLastCharacter(), ' ');

            // Names are padded to 15 characters except for three that have 14. The panel shows the
            // padding as it is, so evening out these names would change the button text.
            if (program.name.length() != 15)
            {
                EXPECT_EQ (program.name.length(), 14);
                shortNames.insert (id);
            }
        }
    }

    EXPECT_EQ (expectedCode, 40);
    EXPECT_EQ (shortNames, (std::set<int> { 1, 2, 3 }));
}

TEST (TcM5000Programs, storedValuesAreKeptAsTheUnitListsThem)
{
    struct Case { int id; int knob; int value; };
    // Includes values beyond a parameter's range, such as the Mix of 329 in program 5. Correcting
    // them in the table would break this test; the panel limits them when the program is chosen.
    const Case cases[] = {
        { 0, 9, 14 },     { 1, 3, 42 },     { 5, 0, 329 },   { 13, 9, 1200 },
        { 256, 20, 12 },  { 256, 21, 94 },  { 262, 3, 428 }, { 262, 6, 27 },
        { 262, 9, 1999 }, { 269, 6, 0 },    { 279, 7, 4 },   { 279, 22, 92 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " knob " + juce::String (c.knob));
        // The lookup result is used without a null check, so each id listed above has to exist.
        EXPECT_EQ (findM5000Program (c.id)->values[(size_t) c.knob], c.value);
    }

    // The first algorithm's programs all leave the second algorithm's knobs at 0, 0, 66, 23.
    for (const auto& program : m5000Programs[0].programs)
    {
        SCOPED_TRACE (program.name);
        EXPECT_EQ (program.values[19], 0);
        EXPECT_EQ (program.values[20], 0);
        EXPECT_EQ (program.values[21], 66);
        EXPECT_EQ (program.values[22], 23);
    }
}

TEST (TcM5000Programs, valueListsShowTheUnitsTexts)
{
    struct Count { const char* name; const std::vector<ValueLabel>& list; size_t rows; };
    const Count counts[] = {
        { "level", m5000LevelLabels, 101 },  { "shape", m5000ShapeNames, 6 },   { "size", m5000SizeLabels, 21 },
        { "hi cut", m5000HiCutLabels, 31 },  { "xover", m5000XOverLabels, 31 }, { "attack", m5000AttackLabels, 101 },
        { "off/on", m5000OffOnLabels, 2 },
    };

    // Each row's value equals its index, which lets a knob value select its label directly. A
    // missing or swapped row would shift the texts after it.
    for (const auto& c : counts)
    {
        SCOPED_TRACE (c.name);
        // Stops the test on a wrong size, because the cases further down index the lists without a
        // check.
        ASSERT_EQ (c.list.size(), c.rows);

        for (size_t row = 0; row < c.list.size(); ++row)
            EXPECT_EQ (c.list[row].value, (int) row);
    }

    struct Case { const char* name; const std::vector<ValueLabel>& list; int row; const char* label; };
    // The level list changes its step at row 20: rows 1 to 20 climb by 3 dB from -97 to -40, then
    // by 0.5 dB, so row 100 is -40 + 80 * 0.5 = 0. Hi cut and attack begin with rows that have no
    // text, up to 13 and 19, which keep row and value equal.
    const Case cases[] = {
        { "level", m5000LevelLabels, 0, "Off" },       { "level", m5000LevelLabels, 1, "-97.0 dB" },
        { "level", m5000LevelLabels, 2, "-94.0 dB" },  { "level", m5000LevelLabels, 20, "-40.0 dB" },
        { "level", m5000LevelLabels, 21, "-39.5 dB" }, { "level", m5000LevelLabels, 22, "-39.0 dB" },
        { "level", m5000LevelLabels, 98, "-1.0 dB" },  { "level", m5000LevelLabels, 99, "-0.5 dB" },
        { "level", m5000LevelLabels, 100, "0.0 dB" },
        { "shape", m5000ShapeNames, 3, "Horseshoe" },  { "shape", m5000ShapeNames, 5, "Small" },
        { "size", m5000SizeLabels, 0, "0.040" },       { "size", m5000SizeLabels, 19, "3.160" },
        { "size", m5000SizeLabels, 20, "4.000" },
        { "hi cut", m5000HiCutLabels, 13, "" },        { "hi cut", m5000HiCutLabels, 14, "500 Hz" },
        { "hi cut", m5000HiCutLabels, 17, "1.00 kHz" }, { "hi cut", m5000HiCutLabels, 29, "16.0 kHz" },
        { "hi cut", m5000HiCutLabels, 30, "Flat" },
        { "xover", m5000XOverLabels, 4, "50  Hz" },    { "xover", m5000XOverLabels, 17, "1.00 kHz" },
        { "xover", m5000XOverLabels, 30, "Flat" },
        { "attack", m5000AttackLabels, 19, "" },       { "attack", m5000AttackLabels, 20, "-40.0 dB" },
        { "attack", m5000AttackLabels, 100, "0.0 dB" },
        { "off/on", m5000OffOnLabels, 1, "On" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " row " + juce::String (c.row));
        EXPECT_EQ (c.list[(size_t) c.row].label, juce::String (c.label));
    }
}

// A MIDI data byte has only seven usable bits, so the value is split into two groups, the high one
// first.
TEST (TcM5000Programs, parameterMessagesKeepEveryDataByteBelow0x80)
{
    struct Case { int knob; int value; std::vector<std::uint8_t> bytes; };
    // 127 and 128 sit on either side of the split: 127 still fits the low byte as 0x7F, while 128
    // carries into the high byte and leaves 0x00 below.
    const Case cases[] = {
        { 3, 600, { 0x33, 0x01, 0x01, 0x00, 0x20, 0x03, 0x04, 0x58 } },   // Decay
        { 9, 2000, { 0x33, 0x01, 0x01, 0x00, 0x20, 0x09, 0x0F, 0x50 } },  // Pre Delay
        { 0, 25, { 0x33, 0x01, 0x01, 0x00, 0x20, 0x00, 0x00, 0x19 } },    // Mix
        { 0, 127, { 0x33, 0x01, 0x01, 0x00, 0x20, 0x00, 0x00, 0x7F } },
        { 0, 128, { 0x33, 0x01, 0x01, 0x00, 0x20, 0x00, 0x01, 0x00 } },
        { 22, 100, { 0x33, 0x01, 0x01, 0x00, 0x20, 0x16, 0x00, 0x64 } },  // I Decay
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (asVector (makeM5000ParamMessage (m5000ParamNumberBase + c.knob, c.value)), c.bytes);
    }
}

TEST (TcM5000Programs, aProgramChoiceResendsItsAlgorithmsKnobsThenSelectsItsCode)
{
    struct Case { int id; size_t messages; std::vector<std::uint8_t> programMessage; };
    // The last byte is the program's code, not its id: id 257 has code 17, or 0x11, and id 279 has
    // code 39, or 0x27.
    const Case cases[] = {
        { 1, 19, { 0x33, 0x01, 0x01, 0x02, 0x20, 0x01 } },     // "Church 1", first algorithm
        { 257, 23, { 0x33, 0x01, 0x01, 0x02, 0x20, 0x11 } },   // "Stone Wall", second algorithm
        { 279, 23, { 0x33, 0x01, 0x01, 0x02, 0x20, 0x27 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto* program = findM5000Program (c.id);
        ASSERT_NE (program, nullptr);

        std::array<int, m5000KnobCount> values {};
        std::copy (program->values.begin(), program->values.end(), values.begin());

        const auto messages = makeM5000ResendMessages (m5000AlgorithmIndex (c.id), values);
        // The resend list holds knob messages alone; the program message is built by a separate
        // call, and the caller has to send it after them.
        ASSERT_EQ (messages.size(), c.messages);

        for (size_t knob = 0; knob < messages.size(); ++knob)
        {
            // The parameter number is written out here instead of taken from m5000ParamNumberBase,
            // so a change to that constant is noticed.
            EXPECT_EQ (messages[knob], makeM5000ParamMessage (0x2000 + (int) knob, values[knob]));

            for (auto byte : messages[knob])
                EXPECT_LT (byte, 0x80);
        }

        EXPECT_EQ (asVector (makeM5000ProgramMessage (program->code)), c.programMessage);
    }

    // Stone Wall's pre-delay of 500 goes out split in 7-bit groups.
    const auto* stoneWall = findM5000Program (257);
    std::array<int, m5000KnobCount> values {};
    std::copy (stoneWall->values.begin(), stoneWall->values.end(), values.begin());
    // Messages stand in knob order, so index 9 is the pre-delay: 500 is 3 * 128 + 116, giving 0x03
    // 0x74.
    EXPECT_EQ (asVector (makeM5000ResendMessages (1, values)[9]),
               (std::vector<std::uint8_t> { 0x33, 0x01, 0x01, 0x00, 0x20, 0x09, 0x03, 0x74 }));

    // An algorithm index the table does not have still resends the common knobs only.
    EXPECT_EQ (makeM5000ResendMessages (2, values).size(), 19u);
}
