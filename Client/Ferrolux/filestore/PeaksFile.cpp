/*
 * Converts min/max waveform points to the bytes of a side file and back, and gathers such points
 * from decoded samples. Writing encodes into memory first, so peaks that cannot be encoded are
 * refused before a file is touched; reading checks the size, loads the bytes and passes them to
 * the decoder. PeakBuilder carries a partly filled point from one add() to the next, and its
 * getPeaks() result has the shape that PeaksData::channels needs.
 */
#include "filestore/PeaksFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
    // Exactly eight characters with no terminating zero, so it is written and compared by size,
    // not as a C string.
    constexpr char magicText[8] = { 'F', 'L', 'X', 'P', 'E', 'A', 'K', '1' };
}

juce::File peaksFileFor (const juce::File& audioFile)
{
    // Appended to the full name, extension included, so "mix.wav" and "mix.aiff" get separate side
    // files.
    return audioFile.getSiblingFile (audioFile.getFileName() + ".peaks");
}

bool encodePeaks (const PeaksData& peaks, juce::MemoryBlock& dest)
{
    const auto numChannels = peaks.channels.size();

    if (numChannels == 0 || numChannels > (size_t) PeaksFileFormat::maxChannels)
        return false;

    const auto numPoints = peaks.channels.front().size();

    // The write loop indexes every list with the first channel's count, so a shorter list would be
    // read past its end.
    for (auto& list : peaks.channels)
        if (list.size() != numPoints)
            return false;

    // Each point takes 8 bytes per channel. The bound keeps the count within its uint32 header
    // field: two channels allow 4294967295 / 16 = 268435455 points.
    if (numPoints > (size_t) std::numeric_limits<juce::uint32>::max() / (numChannels * 8))
        return false;

    dest.reset();
    juce::MemoryOutputStream out (dest, false);
    out.preallocate (PeaksFileFormat::headerBytes + numPoints * numChannels * 8);
    out.write (magicText, sizeof (magicText));
    out.writeInt (PeaksFileFormat::version);
    out.writeInt ((int) numChannels);
    out.writeInt ((int) numPoints);
    out.writeInt (peaks.samplesPerPoint);
    out.writeFloat ((float) peaks.sampleRate);

    for (size_t p = 0; p < numPoints; ++p)
        for (auto& list : peaks.channels)
        {
            out.writeFloat (list[p].min);
            out.writeFloat (list[p].max);
        }

    // Trims dest to the bytes written, since the preallocated block can be larger.
    out.flush();
    return true;
}

bool writePeaksFile (const juce::File& file, const PeaksData& peaks)
{
    juce::MemoryBlock data;

    if (! encodePeaks (peaks, data))
        return false;

    // Written once, unbuffered so that a failed write is seen here (File::replaceWithData would
    // go through a second temporary file and drop an error that only shows when flushed).
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

    {
        // The inner scope closes the stream before the rename, because an open handle can block
        // the move on Windows.
        juce::FileOutputStream out (temp.getFile(), 0);

        if (! out.openedOk() || ! out.write (data.getData(), data.getSize()))
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

std::optional<PeaksData> decodePeaks (const void* bytes, size_t size)
{
    if (size < PeaksFileFormat::headerBytes || size > PeaksFileFormat::maxFileBytes)
        return std::nullopt;

    juce::MemoryInputStream in (bytes, size, false);
    char magic[8] {};
    in.read (magic, sizeof (magic));

    if (std::memcmp (magic, magicText, sizeof (magic)) != 0)
        return std::nullopt;

    // Read as unsigned, a negative count becomes huge and fails the upper bounds below.
    const auto version = (juce::uint32) in.readInt();
    const auto numChannels = (juce::uint32) in.readInt();
    const auto numPoints = (juce::uint32) in.readInt();
    const auto samplesPerPoint = (juce::uint32) in.readInt();
    const auto sampleRate = in.readFloat();

    if (version != (juce::uint32) PeaksFileFormat::version
        || numChannels < 1 || numChannels > (juce::uint32) PeaksFileFormat::maxChannels
        || samplesPerPoint < 1 || samplesPerPoint > (1u << 24)
        || ! std::isfinite (sampleRate) || sampleRate < 0.0f)
        return std::nullopt;

    // Computed in 64 bits so that large counts cannot wrap. Two channels with 100 points give 28 +
    // 100 * 2 * 8 = 1628 bytes. The exact match must precede the allocation, as it ties the point
    // count to the bytes really present.
    const auto expected = (juce::uint64) PeaksFileFormat::headerBytes + (juce::uint64) numPoints * numChannels * 8u;

    if (expected != (juce::uint64) size)
        return std::nullopt;

    PeaksData result;
    result.sampleRate = sampleRate;
    result.samplesPerPoint = (int) samplesPerPoint;
    result.channels.assign (numChannels, PeakList ((size_t) numPoints));

    for (juce::uint32 p = 0; p < numPoints; ++p)
        for (auto& list : result.channels)
        {
            list[p].min = in.readFloat();
            list[p].max = in.readFloat();
        }

    return result;
}

std::optional<PeaksData> readPeaksFile (const juce::File& file)
{
    const auto fileSize = file.getSize();

    if (fileSize < (juce::int64) PeaksFileFormat::headerBytes || fileSize > (juce::int64) PeaksFileFormat::maxFileBytes)
        return std::nullopt;

    juce::MemoryBlock data;

    // The size is compared again in case the file changed between the check and the load.
    if (! file.loadFileAsData (data) || (juce::int64) data.getSize() != fileSize)
        return std::nullopt;

    return decodePeaks (data.getData(), data.getSize());
}

//==============================================================================
PeakBuilder::PeakBuilder (int numChannels, int spp)
    : samplesPerPoint (std::max (1, spp)),
      points ((size_t) std::max (0, numChannels)),
      current ((size_t) std::max (0, numChannels))
{
}

// Points ignore call boundaries: at 512 samples per point, two calls of 300 complete one point and
// leave fill at 88.
void PeakBuilder::add (const float* const* channels, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t c = 0; c < current.size(); ++c)
        {
            const auto v = channels[c][i];

            // Seeding from the first sample, not from zero, keeps the true minimum of a stretch
            // that stays above zero.
            if (fill == 0)
                current[c] = { v, v };
            else
            {
                current[c].min = std::min (current[c].min, v);
                current[c].max = std::max (current[c].max, v);
            }
        }

        if (++fill == samplesPerPoint)
        {
            for (size_t c = 0; c < current.size(); ++c)
                points[c].push_back (current[c]);

            fill = 0;
        }
    }
}

std::vector<PeakList> PeakBuilder::getPeaks() const
{
    // The unfinished point goes only into this copy, so add() can continue filling it afterwards.
    auto result = points;

    if (fill > 0)
        for (size_t c = 0; c < current.size(); ++c)
            result[c].push_back (current[c]);

    return result;
}
