#pragma once

#include "base/SessionTypes.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** One channel's min/max pairs in time order. */
using PeakList = std::vector<PeakPair>;

/** The waveform overview kept beside a downloaded file as "<file name>.peaks".

    Layout, little-endian: "FLXPEAK1", uint32 version (1), uint32 channels, uint32 points,
    uint32 samples per point, float32 sample rate, then per point and per channel the min and
    the max as float32 (the order of the server's peak messages). */
struct PeaksData
{
    std::vector<PeakList> channels;
    double sampleRate = 0.0;
    int samplesPerPoint = 512;
};

namespace PeaksFileFormat
{
    inline constexpr int version = 1;
    inline constexpr int defaultSamplesPerPoint = 512;
    inline constexpr int maxChannels = 64;
    inline constexpr size_t headerBytes = 8 + 4 * 4 + 4;
    inline constexpr size_t maxFileBytes = (size_t) 512 * 1024 * 1024;
}

/** The side file that belongs to an audio file ("mix.wav" -> "mix.wav.peaks", same folder). */
juce::File peaksFileFor (const juce::File& audioFile);

/** Writes the file through a temporary file in the same folder and renames it into place.
    Every channel must hold the same number of points. False on any failure (nothing is left
    behind). Any thread but A. */
bool writePeaksFile (const juce::File& file, const PeaksData& peaks);

/** Reads and validates a side file: magic, version, channel count (1..64) and every count
    against the file's size. nullopt when anything does not fit. Any thread but A. */
std::optional<PeaksData> readPeaksFile (const juce::File& file);

/** The file's bytes for peaks (replacing dest's content); false when the channels differ in
    length or there are none or too many. Any thread but A. */
bool encodePeaks (const PeaksData& peaks, juce::MemoryBlock& dest);

/** The peaks in a side file's bytes, validated as readPeaksFile does. Any thread but A. */
std::optional<PeaksData> decodePeaks (const void* bytes, size_t size);

/** Builds min/max points from decoded samples, a fixed number of samples per point; the last
    point may be shorter. Any thread but A (it allocates). */
class PeakBuilder
{
public:
    PeakBuilder (int numChannels, int samplesPerPoint = PeaksFileFormat::defaultSamplesPerPoint);

    /** Adds numSamples samples of every channel (channels[c][i], full scale 1.0). */
    void add (const float* const* channels, int numSamples);

    /** The points so far, including an unfinished last point. */
    std::vector<PeakList> getPeaks() const;

    int getNumChannels() const noexcept { return (int) points.size(); }
    int getSamplesPerPoint() const noexcept { return samplesPerPoint; }

private:
    int samplesPerPoint;
    int fill = 0;
    std::vector<PeakList> points;
    std::vector<PeakPair> current;
};
