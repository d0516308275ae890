#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

/*  The two system-exclusive blocks that set the BRIC_M7 reverb:

    - the parameter block (77 bytes): wet level, dry level, audio format;
    - the program dump (157 bytes): a program name and the 18 program settings.

    Both start F0 00 62 63 70 08, then 02 (parameter block) or 01 (program
    dump), then 00, and end in F7. Their data areas hold 64 bytes of one
    nibble each, so nothing between F0 and F7 has its top bit set. A CRC-16
    of everything after the header is carried in the four bytes before F7,
    one nibble a byte, most significant first; it is recomputed just before
    a block is sent, whatever the stored copy held.
*/

inline constexpr std::size_t bricParamBlockSize = 77;
inline constexpr std::size_t bricProgramDumpSize = 157;
inline constexpr std::size_t bricHeaderSize = 8;
inline constexpr std::size_t bricProgramNameSize = 80;
inline constexpr std::size_t bricDataAreaSize = 64;

using BricParamBlock = std::array<std::uint8_t, bricParamBlockSize>;
using BricProgramDump = std::array<std::uint8_t, bricProgramDumpSize>;
using BricDataArea = std::array<std::uint8_t, bricDataAreaSize>;

inline constexpr std::array<std::uint8_t, bricHeaderSize> bricProgramDumpHeader { 0xF0, 0x00, 0x62, 0x63, 0x70, 0x08, 0x01, 0x00 };
inline constexpr std::array<std::uint8_t, bricHeaderSize> bricParamBlockHeader { 0xF0, 0x00, 0x62, 0x63, 0x70, 0x08, 0x02, 0x00 };

/** Offset of the first data byte in each kind of block. */
inline constexpr std::size_t bricParamBlockDataOffset = bricHeaderSize;
inline constexpr std::size_t bricProgramDumpDataOffset = bricHeaderSize + bricProgramNameSize;

/** The initial parameter block every panel copies: wet level full (code
    121), dry level off, stereo, the unit's fixed values, checksum not yet
    computed.
*/
inline constexpr BricParamBlock bricParamBlockTemplate = []
{
    BricParamBlock block {};

    for (std::size_t i = 0; i < bricHeaderSize; ++i)
        block[i] = bricParamBlockHeader[i];

    const std::uint8_t data[] = { 0x07, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                                  0x01, 0x00, 0x02, 0x00, 0x02, 0x01, 0x00, 0x00, 0x0C };

    for (std::size_t i = 0; i < sizeof (data); ++i)
        block[bricParamBlockDataOffset + i] = data[i];

    block[bricParamBlockSize - 1] = 0xF7;
    return block;
}();

/** CRC-16/ARC (reflected polynomial 0xA001, initial value 0, no final
    exclusive-or). Returns 0 for a null pointer or no bytes.
    Any thread.
*/
std::uint16_t crc16Arc (const std::uint8_t* data, std::size_t length) noexcept;

/** A field of a block's data area: `offset` is its first byte in the block.
    A two-byte field holds the value's bits 7-4 then bits 3-0; a one-byte
    field holds bits 3-0 only and the byte before it is left alone.
*/
struct BricField
{
    std::size_t offset;
    bool lowNibbleOnly;
};

/** Writes `value`, cut to the field's width, into the field; touches no
    other byte. Any thread.
*/
void writeBricField (std::span<std::uint8_t> block, BricField field, int value) noexcept;

/** Reads the field's value back. Any thread. */
int readBricField (std::span<const std::uint8_t> block, BricField field) noexcept;

/** Parameter-block fields. */
inline constexpr BricField bricWetLevelField { 8, false };      // "BRIC_M7_1: Wet Mix    ", a level code
inline constexpr BricField bricDryLevelField { 10, false };     // "BRIC_M7_1: Dry Mix    ", a level code
inline constexpr BricField bricAudioFormatField { 13, true };   // "BRIC_M7_1: Audio Format": 0 Stereo, 1 Mono L, 2 Mono R

/** A program setting: the plug-in parameter that holds it and its field in
    the program dump. */
struct BricProgramParameter
{
    const char* parameterName;
    BricField field;
};

/** The 18 program settings, in the order the panel restores them. Every
    other byte of the dump (the name and the unit's fixed values) is carried
    unchanged from the stored program.
*/
inline constexpr std::array<BricProgramParameter, 18> bricProgramParameters { {
    { "BRIC_M7_1: Modulation", { 111, true } },
    { "BRIC_M7_1: Diffusion", { 107, true } },
    { "BRIC_M7_1: Density", { 109, true } },
    { "BRIC_M7_1: VLF", { 122, false } },
    { "BRIC_M7_1: Size", { 102, false } },
    { "BRIC_M7_1: Rolloff", { 112, false } },
    { "BRIC_M7_1: Early Rolloff", { 126, false } },
    { "BRIC_M7_1: Early Select", { 128, false } },
    { "BRIC_M7_1: Erly Rvb Mix", { 124, false } },
    { "BRIC_M7_1: Delay Level", { 133, true } },
    { "BRIC_M7_1: Delay Mod", { 139, true } },
    { "BRIC_M7_1: HF RT Mult", { 114, false } },
    { "BRIC_M7_1: HF RT Xover", { 116, false } },
    { "BRIC_M7_1: LF RT Mult", { 118, false } },
    { "BRIC_M7_1: LF RT Xover", { 120, false } },
    { "BRIC_M7_1: Pre Delay", { 104, false } },
    { "BRIC_M7_1: Reverb Time", { 100, false } },
    { "BRIC_M7_1: Delay Time", { 134, false } },
} };

/** The CRC of a whole block's checked span: every byte after the header up
    to the checksum bytes. The block must be 77 or 157 bytes.
    Any thread.
*/
std::uint16_t computeBricChecksum (std::span<const std::uint8_t> block) noexcept;

/** The checksum the block currently carries in its four checksum bytes. */
std::uint16_t storedBricChecksum (std::span<const std::uint8_t> block) noexcept;

/** Makes a block ready to send: writes the CRC of its checked span into its
    checksum bytes. The block must be 77 or 157 bytes.
    Any thread.
*/
void sealBricBlock (std::span<std::uint8_t> block) noexcept;

/** A complete program dump: header, `name` left-aligned and filled with
    blanks to 80 bytes (printable ASCII only; longer names are cut), the
    data area, its checksum and F7.
    Any thread.
*/
BricProgramDump makeBricProgramDump (const char* name, const BricDataArea& data) noexcept;
