/*
 * Checks how blocks for the unit are built, from the checksum up to a finished program dump.
 * Settings are written as nibbles at fixed offsets, and sealing then stores the checksum as four
 * more nibbles before the end byte. Most tests compare whole blocks, so a byte written in the
 * wrong place fails just like a wrong value. A block has to be sealed after its last change, since
 * writing a field leaves the stored checksum as it was.
 */
#include "panels/units/reverbs/BricM7Sysex.h"
#include "panels/units/reverbs/BricM7Tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // Does no range check of its own: first + count must not exceed the block's size.
    std::vector<std::uint8_t> bytes (std::span<const std::uint8_t> block, std::size_t first, std::size_t count)
    {
        return { block.begin() + (std::ptrdiff_t) first, block.begin() + (std::ptrdiff_t) (first + count) };
    }

    // Returns a pointer into the shared parameter table, or null for an unknown name, which
    // callers check before use.
    const BricField* programField (const char* parameterName)
    {
        // The loop variable has to be a reference: a copy would end with its loop step and leave
        // the returned pointer dangling.
        for (const auto& p : bricProgramParameters)
            if (std::strcmp (p.parameterName, parameterName) == 0)
                return &p.field;

        return nullptr;
    }
}

TEST (BricM7Sysex, crcIsTheStandardArcChecksum)
{
    const char* check = "123456789";
    // 0xBB3D is the published check value of CRC-16/ARC for these nine digits. The two lines after
    // it settle that a null pointer, even with a length, and an empty input both give 0.
    EXPECT_EQ (crc16Arc (reinterpret_cast<const std::uint8_t*> (check), 9), 0xBB3D);
    EXPECT_EQ (crc16Arc (nullptr, 9), 0);
    EXPECT_EQ (crc16Arc (reinterpret_cast<const std::uint8_t*> (check), 0), 0);
}

TEST (BricM7Sysex, untouchedTemplateSealsToItsKnownBytes)
{
    auto block = bricParamBlockTemplate;
    // Taken before sealing, yet equal to the stored value read afterwards, so the checksum bytes
    // do not enter their own sum.
    EXPECT_EQ (computeBricChecksum (block), 0x772E);

    sealBricBlock (block);

    std::vector<std::uint8_t> expected { 0xF0, 0x00, 0x62, 0x63, 0x70, 0x08, 0x02, 0x00,
                                         0x07, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                                         0x01, 0x00, 0x02, 0x00, 0x02, 0x01, 0x00, 0x00, 0x0C };
    // The 18 data bytes listed above and these 46 zeros make up the 64-byte data area.
    expected.insert (expected.end(), 46, 0x00);
    // 0x772E split into nibbles, highest first, followed by the end byte.
    expected.insert (expected.end(), { 0x07, 0x07, 0x02, 0x0E, 0xF7 });

    EXPECT_EQ (std::vector<std::uint8_t> (block.begin(), block.end()), expected);
    EXPECT_EQ (storedBricChecksum (block), 0x772E);
}

TEST (BricM7Sysex, fieldsWriteTheirNibblesAndNothingElse)
{
    struct Case { const char* name; BricField field; int value; std::vector<std::uint8_t> written; };
    // Step 67 has level code 121, which is 0x79 and so lands as 07 09. Values too wide for their
    // field lose the upper bits: 0x1A5 is written as 0A 05, and 0x13 in a one-nibble field as 03.
    const Case cases[] = {
        { "wet full", bricWetLevelField, bricLevelCodeForStep (67), { 0x07, 0x09 } },
        { "wet off", bricWetLevelField, bricLevelCodeForStep (0), { 0x00, 0x00 } },
        { "wet -6 dB", bricWetLevelField, bricLevelCodeForStep (55), { 0x06, 0x0D } },
        { "wet -5.5 dB", bricWetLevelField, bricLevelCodeForStep (56), { 0x06, 0x0E } },
        { "dry -6 dB", bricDryLevelField, bricLevelCodeForStep (55), { 0x06, 0x0D } },
        { "two-nibble field keeps bits 7-0", bricDryLevelField, 0x1A5, { 0x0A, 0x05 } },
        { "audio format mono R", bricAudioFormatField, 2, { 0x02 } },
        { "one-nibble field keeps bits 3-0", bricAudioFormatField, 0x13, { 0x03 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto block = bricParamBlockTemplate;
        block[c.field.offset - 1] = 0x0A;   // a marker just before a one-nibble field must survive

        writeBricField (block, c.field, c.value);

        auto expected = bricParamBlockTemplate;
        expected[c.field.offset - 1] = 0x0A;

        for (std::size_t i = 0; i < c.written.size(); ++i)
            expected[c.field.offset + i] = c.written[i];

        EXPECT_EQ (block, expected);
        // Reading gives back the cut value, not the one passed in: 0x1A5 comes back as 0xA5.
        EXPECT_EQ (readBricField (block, c.field), c.value & (c.field.lowNibbleOnly ? 0x0F : 0xFF));
    }
}

TEST (BricM7Sysex, programSettingsLandInTheirDumpBytes)
{
    struct Case { const char* parameter; int value; std::size_t firstByte; std::vector<std::uint8_t> written; };
    // Offsets are counted from the start of the dump, whose data begins at byte 88. Delay Time at
    // 134 is thus data byte 46, and its value 112 = 0x70 gives 07 00.
    const Case cases[] = {
        { "BRIC_M7_1: Rolloff", 70, 88 + 24, { 0x04, 0x06 } },
        { "BRIC_M7_1: Reverb Time", 131, 88 + 12, { 0x08, 0x03 } },
        { "BRIC_M7_1: Modulation", 11, 88 + 23, { 0x0B } },
        { "BRIC_M7_1: Delay Time", 112, 134, { 0x07, 0x00 } },
        { "BRIC_M7_1: Delay Mod", 9, 139, { 0x09 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        const auto* field = programField (c.parameter);
        ASSERT_NE (field, nullptr);

        BricProgramDump dump {};
        // No expected nibble is a 5, so every written byte stands out, including the zero of Delay
        // Time, which would not show in a block of zeros.
        dump.fill (0x05);
        auto expected = dump;
        writeBricField (dump, *field, c.value);

        for (std::size_t i = 0; i < c.written.size(); ++i)
            expected[c.firstByte + i] = c.written[i];

        EXPECT_EQ (dump, expected);
    }

    // The 18 settings use 18 distinct fields, all inside the data area and
    // clear of each other.
    std::vector<int> owner (bricProgramDumpSize, -1);

    for (int i = 0; i < (int) bricProgramParameters.size(); ++i)
    {
        const auto f = bricProgramParameters[(size_t) i].field;
        // A one-nibble field takes up a single byte, any other field two.
        const auto last = f.lowNibbleOnly ? f.offset : f.offset + 1;

        for (auto b = f.offset; b <= last; ++b)
        {
            // Also guards the index into owner, where -1 marks a byte that no field has claimed.
            ASSERT_GE (b, bricProgramDumpDataOffset);
            ASSERT_LT (b, bricProgramDumpDataOffset + bricDataAreaSize);
            EXPECT_EQ (owner[b], -1) << bricProgramParameters[(size_t) i].parameterName;
            owner[b] = i;
        }
    }
}

TEST (BricM7Sysex, sealingRewritesOnlyTheChecksumAndCoversTheName)
{
    BricDataArea data {};
    data[1] = 0x0B;
    // "Test Name" fills bytes 8 to 16, so byte 17 is the first blank of the fill and byte 87 the
    // last.
    const auto original = makeBricProgramDump ("Test Name", data);

    EXPECT_EQ (bytes (original, 0, 8), std::vector<std::uint8_t> (bricProgramDumpHeader.begin(), bricProgramDumpHeader.end()));
    EXPECT_EQ (original[8], 'T');
    EXPECT_EQ (original[8 + 9], ' ');
    EXPECT_EQ (original[87], ' ');
    EXPECT_EQ (original[156], 0xF7);
    EXPECT_EQ (storedBricChecksum (original), computeBricChecksum (original));

    // A changed setting changes its bytes and, once sealed, the checksum only.
    auto edited = original;
    writeBricField (edited, bricProgramParameters[0].field, 5);
    sealBricBlock (edited);

    for (std::size_t i = 0; i < bricProgramDumpSize; ++i)
    {
        // Only the byte at the field's offset may change, which relies on the first parameter
        // being a one-nibble field. In a two-nibble field the 5 would land one byte further on.
        const bool mayDiffer = i == bricProgramParameters[0].field.offset || (i >= 152 && i < 156);
        if (! mayDiffer)
        {
            EXPECT_EQ (edited[i], original[i]) << i;
        }
    }

    EXPECT_NE (storedBricChecksum (edited), storedBricChecksum (original));
    EXPECT_EQ (storedBricChecksum (edited), computeBricChecksum (edited));

    // The name bytes, blank fill included, enter the checksum.
    auto renamed = original;
    // Byte 48 lies in the blank fill, well past the nine letters of the name.
    renamed[8 + 40] = 'x';
    EXPECT_NE (computeBricChecksum (renamed), computeBricChecksum (original));

    // A stale stored checksum is replaced, never sent as stored.
    auto stale = original;
    // Byte 152 holds the checksum's highest nibble. Sealing can restore the original only because
    // the stored checksum is left out of the calculation.
    stale[152] = 0x0F;
    sealBricBlock (stale);
    EXPECT_EQ (stale, original);
}
