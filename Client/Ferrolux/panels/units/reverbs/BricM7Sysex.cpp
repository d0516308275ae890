/*
 * Builds and reads the byte blocks for the reverb, in memory the caller owns. Values are split
 * into nibbles so that data bytes stay below 0x80, and the CRC is spread over four bytes the same
 * way. Writing a field does not update the checksum, so sealBricBlock has to run after the last
 * write; makeBricProgramDump keeps that order itself.
 */
#include "panels/units/reverbs/BricM7Sysex.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace
{
    constexpr std::size_t checksumSize = 4;

    bool isBricBlockSize (std::size_t size) noexcept
    {
        return size == bricParamBlockSize || size == bricProgramDumpSize;
    }

    // The checksum sits just before the closing F7.
    std::size_t checksumOffset (std::size_t blockSize) noexcept
    {
        // Gives 72 for the 77-byte block and 152 for the 157-byte one. A size below 5 would wrap
        // round, so callers test the size first.
        return blockSize - 1 - checksumSize;
    }
}

std::uint16_t crc16Arc (const std::uint8_t* data, std::size_t length) noexcept
{
    if (data == nullptr)
        return 0;

    std::uint16_t crc = 0;

    for (std::size_t i = 0; i < length; ++i)
    {
        crc = (std::uint16_t) (crc ^ data[i]);

        // The low bit leaves first because the polynomial is reflected: the single byte 0x01 gives
        // 0xC0C1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? (std::uint16_t) ((crc >> 1) ^ 0xA001) : (std::uint16_t) (crc >> 1);
    }

    return crc;
}

void writeBricField (std::span<std::uint8_t> block, BricField field, int value) noexcept
{
    if (field.lowNibbleOnly)
    {
        jassert (field.offset < block.size());
        block[field.offset] = (std::uint8_t) (value & 0x0F);
        return;
    }

    jassert (field.offset + 1 < block.size());
    // 121 is 0x79 and is stored as 07 09. Higher bits are dropped, so 300 reads back as 44.
    block[field.offset] = (std::uint8_t) ((value >> 4) & 0x0F);
    block[field.offset + 1] = (std::uint8_t) (value & 0x0F);
}

int readBricField (std::span<const std::uint8_t> block, BricField field) noexcept
{
    if (field.lowNibbleOnly)
    {
        jassert (field.offset < block.size());
        return block[field.offset] & 0x0F;
    }

    jassert (field.offset + 1 < block.size());
    return ((block[field.offset] & 0x0F) << 4) | (block[field.offset + 1] & 0x0F);
}

std::uint16_t computeBricChecksum (std::span<const std::uint8_t> block) noexcept
{
    jassert (isBricBlockSize (block.size()));

    if (! isBricBlockSize (block.size()))
        return 0;

    return crc16Arc (block.data() + bricHeaderSize, checksumOffset (block.size()) - bricHeaderSize);
}

std::uint16_t storedBricChecksum (std::span<const std::uint8_t> block) noexcept
{
    jassert (isBricBlockSize (block.size()));

    if (! isBricBlockSize (block.size()))
        return 0;

    std::uint16_t crc = 0;

    for (std::size_t i = 0; i < checksumSize; ++i)
        crc = (std::uint16_t) ((crc << 4) | (block[checksumOffset (block.size()) + i] & 0x0F));

    return crc;
}

void sealBricBlock (std::span<std::uint8_t> block) noexcept
{
    jassert (isBricBlockSize (block.size()));

    if (! isBricBlockSize (block.size()))
        return;

    const auto crc = computeBricChecksum (block);
    const auto first = checksumOffset (block.size());

    // The shift runs 12, 8, 4, 0: 0xC0C1 becomes 0C 00 0C 01, which storedBricChecksum joins
    // again.
    for (std::size_t i = 0; i < checksumSize; ++i)
        block[first + i] = (std::uint8_t) ((crc >> (12 - 4 * i)) & 0x0F);
}

BricProgramDump makeBricProgramDump (const char* name, const BricDataArea& data) noexcept
{
    BricProgramDump dump {};

    std::copy (bricProgramDumpHeader.begin(), bricProgramDumpHeader.end(), dump.begin());
    // Blanks go in first because the name loop stops at the terminator; a null name leaves all 80
    // blank.
    std::fill (dump.begin() + bricHeaderSize, dump.begin() + bricProgramDumpDataOffset, (std::uint8_t) ' ');

    for (std::size_t i = 0; name != nullptr && name[i] != 0 && i < bricProgramNameSize; ++i)
    {
        jassert (name[i] >= 0x20 && name[i] < 0x7F);
        dump[bricHeaderSize + i] = (std::uint8_t) name[i];
    }

    std::copy (data.begin(), data.end(), dump.begin() + bricProgramDumpDataOffset);
    dump[bricProgramDumpSize - 1] = 0xF7;
    // Sealing follows both copies, since the CRC covers the name and the data area.
    sealBricBlock (dump);
    return dump;
}
