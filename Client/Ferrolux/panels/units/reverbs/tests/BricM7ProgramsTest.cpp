/*
 * Pins the table of factory programs against known bytes, names and menu positions. Four small
 * helpers turn an entry into something comparable: its whole dump as a vector, its name field as
 * text, or its displayed name without the bank word. The tests then work outwards from single
 * dumps, through the rules every dump keeps, to the bank lists and the menu ids that lead back to
 * an entry. One running index ties all of it together: entry n is the nth program counted through
 * the banks, and its menu id is n + 1. The tests change no shared state, so they can run in any
 * order.
 */
#include "panels/units/reverbs/BricM7Programs.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
    // Bytes written as hex pairs; "20*66" stands for 66 bytes of 0x20.
    std::vector<std::uint8_t> hexBytes (const juce::String& text)
    {
        std::vector<std::uint8_t> result;

        for (const auto& token : juce::StringArray::fromTokens (text, " ", ""))
        {
            const auto value = (std::uint8_t) token.upToFirstOccurrenceOf ("*", false, false).getHexValue32();
            // The value before the star is read as hex but the count after it as decimal, so
            // "20*66" gives 66 blanks, not 0x66. A token without a star counts once.
            const auto count = token.containsChar ('*') ? token.fromFirstOccurrenceOf ("*", false, false).getIntValue() : 1;
            result.insert (result.end(), (size_t) count, value);
        }

        return result;
    }

    std::vector<std::uint8_t> dumpOf (int index)
    {
        // Copied into the same vector type that hexBytes returns, so a comparison covers the
        // length as well as the contents.
        const auto& dump = bricFactoryPrograms[(size_t) index].dump;
        return { dump.begin(), dump.end() };
    }

    juce::String nameField (int index)
    {
        const auto& dump = bricFactoryPrograms[(size_t) index].dump;
        // The name field is 80 bytes from byte 8, filled up with blanks. The explicit length keeps
        // the read inside the field, and trimming only the end leaves inner blanks alone, as in
        // "Bass  XXL".
        return juce::String (reinterpret_cast<const char*> (dump.data() + 8), 80).trimEnd();
    }

    juce::String programPart (const juce::String& displayName)
    {
        // Cuts at the first colon and blank, so "Ambience: Bass  XXL " becomes "Bass  XXL". A name
        // without that separator would come out empty and fail the comparisons.
        return displayName.fromFirstOccurrenceOf (": ", false, false).trimEnd();
    }
}

TEST (BricM7Programs, threeProgramsMatchTheUnitsDumpsByteForByte)
{
    // The crc is also spelled out in the bytes, one nibble per byte with the highest first: 00 08
    // 01 06 before the closing F7 is 0x0816. In each case the name letters and the blank count add
    // up to 80, for example 14 + 66.
    struct Case { int index; const char* displayName; const char* bytes; std::uint16_t crc; };
    const Case cases[] = {
        { 0, "Ambience: Large Ambience ",
          "F0 00 62 63 70 08 01 00 4C 61 72 67 65 20 41 6D 62 69 65 6E 63 65 20*66 "
          "00 0B 00 00 00 00 08 00 00 00 00 00 00 0C 00 0F 00 05 00 03 00 03 00 00 01 0D 00 0D 01 04 00 0E "
          "00 0D 00 0A 01 0E 02 08 00 0C 00 02 00 00 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
          "00 08 01 06 F7", 0x0816 },
        { 37, "Halls: Large Hall ",
          "F0 00 62 63 70 08 01 00 4C 61 72 67 65 20 48 61 6C 6C 20*70 "
          "00 0B 00 00 00 00 08 00 00 00 00 00 02 08 01 0C 00 05 00 07 00 02 00 05 01 0B 00 0B 01 03 01 04 "
          "00 0D 00 08 00 07 02 09 00 0D 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
          "0B 06 02 03 F7", 0xB623 },
        { 97, "NonLin: Nonlin A ",
          "F0 00 62 63 70 08 01 00 4E 6F 6E 6C 69 6E 20 41 20*72 "
          "00 0B 00 00 00 00 08 00 00 00 00 00 00 00 00 07 00 00 00 00 00 00 00 00 01 0D 00 00 00 00 00 00 "
          "00 00 00 00 00 00 01 0D 00 00 02 02 00 00 00 00 00 0A 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
          "0C 04 0D 0F F7", 0xC4DF },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        const auto& entry = bricFactoryPrograms[(size_t) c.index];
        EXPECT_EQ (entry.displayName, juce::String (c.displayName));
        EXPECT_EQ (dumpOf (c.index), hexBytes (c.bytes));
        EXPECT_EQ (computeBricChecksum (entry.dump), c.crc);
        // These three entries hold settings of their own; the next test expects the flag to be set
        // on all the others.
        EXPECT_FALSE (entry.carriesDefaultSettings);
    }
}

TEST (BricM7Programs, everyDumpIsAWellFormedProgramWithItsOwnChecksum)
{
    // An assertion rather than an expectation, because the next line already reads entry 0.
    ASSERT_EQ (bricFactoryPrograms.size(), 236u);
    const auto& defaults = bricFactoryPrograms[0].dump;

    for (int i = 0; i < (int) bricFactoryPrograms.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& entry = bricFactoryPrograms[(size_t) i];
        const auto& dump = entry.dump;

        // 157 bytes are 8 of header, 80 of name, 64 of data, 4 of checksum and the end byte. The
        // fixed offsets below all rest on this split.
        ASSERT_EQ (dump.size(), 157u);
        EXPECT_TRUE (std::equal (bricProgramDumpHeader.begin(), bricProgramDumpHeader.end(), dump.begin()));
        EXPECT_EQ (dump[156], 0xF7);

        // MIDI reserves bytes with the top bit set for status, so between the opening F0 and the
        // closing F7 every byte has to stay below 0x80.
        for (std::size_t b = 1; b < 156; ++b)
            EXPECT_LT (dump[b], 0x80) << b;

        // The name field must be printable ASCII over its whole width, fill included.
        for (std::size_t b = 8; b < 88; ++b)
            EXPECT_TRUE (dump[b] >= 0x20 && dump[b] < 0x7F) << b;

        // Data and checksum travel as one nibble per byte, so nothing from byte 88 up to the end
        // byte may exceed 0x0F.
        for (std::size_t b = 88; b < 156; ++b)
            EXPECT_LE (dump[b], 0x0F) << b;

        EXPECT_EQ (storedBricChecksum (dump), computeBricChecksum (dump));

        // The unit's fixed values: 0x0B, 0, 0, 0x80, 0, 0, and 0 from value 26 on.
        const std::uint8_t fixedHead[] = { 0x00, 0x0B, 0, 0, 0, 0, 0x08, 0x00, 0, 0, 0, 0 };
        // Value n sits at bytes 88 + 2n and 89 + 2n, high nibble first. The pair 00 0B is
        // therefore value 0 = 0x0B, and 08 00 is value 3 = 0x80.
        EXPECT_TRUE (std::equal (std::begin (fixedHead), std::end (fixedHead), dump.begin() + 88));
        // Value 26 starts at 88 + 2 x 26 = 140, and 152 is where the checksum begins.
        EXPECT_TRUE (std::all_of (dump.begin() + 140, dump.begin() + 152, [] (auto b) { return b == 0; }));

        // Programs without settings of their own carry the first program's, under their own name.
        const bool ownSettings = i == 0 || i == 37 || i == 97;
        EXPECT_EQ (entry.carriesDefaultSettings, ! ownSettings);

        if (entry.carriesDefaultSettings)
        {
            // Only the 64 data bytes are compared. The name differs from program to program, and
            // the checksum with it.
            EXPECT_TRUE (std::equal (defaults.begin() + 88, defaults.begin() + 152, dump.begin() + 88));
        }
    }
}

TEST (BricM7Programs, nameFieldsAreTheDisplayedNamesSaveFiveLetters)
{
    const std::map<int, juce::String> differing = {
        { 115, "CD Plate B" }, { 159, "Large Q Room" }, { 203, "Bath House" }, { 231, "Ice House" }, { 232, "Ice Beads" },
    };

    for (int i = 0; i < (int) bricFactoryPrograms.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto name = nameField (i);
        const auto it = differing.find (i);

        EXPECT_EQ (name, it != differing.end() ? it->second : programPart (bricFactoryPrograms[(size_t) i].displayName));
        EXPECT_GE (name.length(), 5);
        EXPECT_LE (name.length(), 14);
    }

    EXPECT_EQ (nameField (13), "Bass  XXL");
}

TEST (BricM7Programs, displayNamesKeepTheirExactBankWordsAndTrailingBlanks)
{
    // Names are compared untrimmed, so a lost or added trailing blank fails. The bank word in a
    // displayed name does not decide its bank: entry 179 reads "Rooms:" but stands in the tenth
    // bank, "Rooms 2 ", which covers entries 175 to 196.
    struct Case { int index; const char* displayName; };
    const Case cases[] = {
        { 0, "Ambience: Large Ambience " },   { 3, "Ambience: Large & Dark   " },
        { 4, "Ambience: Medium & Dark  " },   { 13, "Ambience: Bass  XXL " },
        { 36, "Chambers: Echo Chamber   " },  { 41, "Halls: Medium & Near  " },
        { 43, "Halls: Large & Dark" },        { 82, "Halls 2: Koncert Piano  " },
        { 87, "Interior: Small Tunnel" },     { 115, "Plates: CD plate B " },
        { 159, "Rooms: Large Q room " },      { 168, "Room: Back Room " },
        { 179, "Rooms: Lg Wood Room  " },     { 184, "Rooms2: Tiled Room " },
        { 194, "Rooms2: Vocal Chamber " },    { 203, "Spaces: Bath house " },
        { 231, "Spaces 2: lce House " },      { 232, "Spaces 2: lce Beads " },
        { 235, "Spaces 2: Brick Chamber " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (bricFactoryPrograms[(size_t) c.index].displayName, juce::String (c.displayName));
    }

    // Across the whole table: one trailing blank in 225 names, two in 5,
    // three in 4, none in 2; and no two names alike.
    std::map<int, int> blanks;
    std::set<juce::String> seen;

    for (const auto& entry : bricFactoryPrograms)
    {
        ++blanks[entry.displayName.length() - entry.displayName.trimEnd().length()];
        seen.insert (entry.displayName);
    }

    // The four counts add up to 236, and comparing whole maps also rejects any name with another
    // number of blanks.
    EXPECT_EQ (blanks, (std::map<int, int> { { 0, 2 }, { 1, 225 }, { 2, 5 }, { 3, 4 } }));
    EXPECT_EQ (seen.size(), bricFactoryPrograms.size());
}

TEST (BricM7Programs, banksListTheTableInOrder)
{
    // Every bank name is filled with blanks to eight characters, and the comparison includes them.
    const juce::StringArray expectedBanks { "Ambience", "Chambers", "Halls   ", "Halls 2 ", "Interior", "NonLin  ",
                                            "Plates  ", "Plates 2", "Rooms   ", "Rooms 2 ", "Spaces  ", "Spaces 2" };
    EXPECT_EQ (bricBankNames, expectedBanks);

    // The sizes add up to 236, and their running sum gives each bank's first entry: 15 + 22 = 37
    // for the third bank, 37 + 32 = 69 for the fourth.
    const int sizes[] = { 15, 22, 32, 14, 14, 4, 24, 14, 36, 22, 19, 20 };
    ASSERT_EQ (bricBankProgramNames.size(), 12u);

    // Runs on through all banks without a reset, which is what proves that the bank lists follow
    // the table's order.
    int entry = 0;

    for (size_t bank = 0; bank < bricBankProgramNames.size(); ++bank)
    {
        const auto& names = bricBankProgramNames[bank];
        EXPECT_EQ (names.size(), sizes[bank]) << bank;

        for (int position = 0; position < names.size(); ++position, ++entry)
        {
            SCOPED_TRACE (entry);
            EXPECT_EQ (names[position].length(), 15);
            EXPECT_EQ (names[position].getLastCharacter(), ' ');
            // Ids start at 1 because a JUCE popup menu returns 0 when it is dismissed.
            EXPECT_EQ (bricFactoryMenuItemId ((int) bank, position), entry + 1);

            // The menu and the button name the same program, one letter aside.
            const auto shown = programPart (bricFactoryPrograms[(size_t) entry].displayName);
            EXPECT_EQ (names[position].trimEnd(), entry == 115 ? juce::String ("CD Plate B") : shown);
        }
    }

    // The lists cover the table exactly, with no entry left over.
    EXPECT_EQ (entry, 236);
    EXPECT_EQ (bricBankProgramNames[0][13], "Bass  XXL      ");
    EXPECT_EQ (bricBankProgramNames[8][20], "Large Q room   ");
    EXPECT_EQ (bricBankProgramNames[11][15], "lce House      ");
}

TEST (BricM7Programs, menuItemsSelectTheEntryBeforeThemAndNothingOutside)
{
    struct Item { int bank; int position; int itemId; };
    // The last three items lie past the last bank, past the end of the four-program bank and
    // before the first bank; each gives 0, which is no valid item.
    const Item items[] = {
        { 0, 0, 1 }, { 1, 0, 16 }, { 2, 0, 38 }, { 3, 0, 70 }, { 5, 0, 98 },
        { 8, 0, 140 }, { 11, 0, 217 }, { 11, 19, 236 }, { 12, 0, 0 }, { 5, 4, 0 }, { -1, 0, 0 },
    };

    for (const auto& c : items)
    {
        SCOPED_TRACE (c.itemId);
        EXPECT_EQ (bricFactoryMenuItemId (c.bank, c.position), c.itemId);
    }

    // "Large Hall" stands in two banks as two different programs.
    EXPECT_EQ (bricFactoryPrograms[37].displayName, "Halls: Large Hall ");
    EXPECT_EQ (bricFactoryPrograms[69].displayName, "Halls 2: Large Hall ");

    // The way back subtracts the one again, so 38 leads to entry 37. Zero, negative numbers and
    // anything above 236 give no entry.
    struct Result { int result; std::optional<int> entry; };
    const Result results[] = {
        { 1, 0 }, { 38, 37 }, { 180, 179 }, { 236, 235 }, { 0, std::nullopt }, { 237, std::nullopt }, { -5, std::nullopt },
    };

    for (const auto& c : results)
    {
        SCOPED_TRACE (c.result);
        EXPECT_EQ (bricFactoryEntryForMenuResult (c.result), c.entry);
    }

    // Compares addresses: the lookup hands out a pointer into the table itself, or null outside 0
    // to 235.
    EXPECT_EQ (findBricFactoryProgram (235), &bricFactoryPrograms.back());
    EXPECT_EQ (findBricFactoryProgram (236), nullptr);
    EXPECT_EQ (findBricFactoryProgram (-1), nullptr);
}

TEST (BricM7Programs, firstProgramHoldsTheParametersDefaults)
{
    // These are raw field values, not display units. Rolloff 29, for instance, is stored as the
    // bytes 01 0D, which is 0x1D.
    const std::map<juce::String, int> defaults = {
        { "BRIC_M7_1: Reverb Time", 12 }, { "BRIC_M7_1: Size", 15 },          { "BRIC_M7_1: Pre Delay", 5 },
        { "BRIC_M7_1: Diffusion", 3 },    { "BRIC_M7_1: Density", 3 },        { "BRIC_M7_1: Modulation", 0 },
        { "BRIC_M7_1: Rolloff", 29 },     { "BRIC_M7_1: HF RT Mult", 13 },    { "BRIC_M7_1: HF RT Xover", 20 },
        { "BRIC_M7_1: LF RT Mult", 14 },  { "BRIC_M7_1: LF RT Xover", 13 },   { "BRIC_M7_1: VLF", 10 },
        { "BRIC_M7_1: Erly Rvb Mix", 30 }, { "BRIC_M7_1: Early Rolloff", 40 }, { "BRIC_M7_1: Early Select", 12 },
        { "BRIC_M7_1: Delay Level", 0 },  { "BRIC_M7_1: Delay Time", 0 },     { "BRIC_M7_1: Delay Mod", 0 },
    };

    // Equal sizes here, together with the name lookup below, catch a parameter missing on either
    // side.
    ASSERT_EQ (defaults.size(), bricProgramParameters.size());

    for (const auto& p : bricProgramParameters)
    {
        SCOPED_TRACE (p.parameterName);
        // Has to hold before at() is called, which throws on an unknown name.
        ASSERT_EQ (defaults.count (p.parameterName), 1u);
        EXPECT_EQ (readBricField (bricFactoryPrograms[0].dump, p.field), defaults.at (p.parameterName));
    }

    // Writing the defaults back and sealing sends exactly the stored first program.
    auto dump = bricFactoryPrograms[0].dump;

    for (const auto& p : bricProgramParameters)
        writeBricField (dump, p.field, defaults.at (p.parameterName));

    // Sealing works the checksum out afresh, so equality below also covers the four checksum
    // bytes.
    sealBricBlock (dump);
    EXPECT_EQ (dump, bricFactoryPrograms[0].dump);
}
