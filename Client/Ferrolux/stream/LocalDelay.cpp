/*
 * Delays audio in place by running each channel through a circular line exactly as long as the
 * delay. All lines share one write index, so process() starts each channel from the same place and
 * moves the index once, after the loop. Until prepare() has sized the lines, process() only
 * silences the outputs.
 */
#include "stream/LocalDelay.h"

#include <algorithm>

void LocalDelay::prepare (int numChannels, int delaySamples)
{
    delay = std::max (0, delaySamples);
    lines.assign ((size_t) std::max (0, numChannels), std::vector<float> ((size_t) delay, 0.0f));
    writeIndex = 0;
    silent = true;
}

void LocalDelay::clear() noexcept
{
    // Every stream reset and lost link comes here; lines nothing was written to since are
    // still silent, and rewriting seconds of them would be the reset's largest cost.
    if (! silent)
        for (auto& line : lines)
            std::fill (line.begin(), line.end(), 0.0f);

    writeIndex = 0;
    silent = true;
}

void LocalDelay::process (float* const* channels, int numInputs, int numOutputs, int numSamples) noexcept
{
    const auto numLines = std::min ({ numInputs, numOutputs, (int) lines.size() });

    if (delay > 0)
    {
        if (numLines > 0 && numSamples > 0)
            silent = false;

        for (int ch = 0; ch < numLines; ++ch)
        {
            auto* data = channels[ch];
            auto* line = lines[(size_t) ch].data();
            auto index = writeIndex;

            for (int i = 0; i < numSamples; ++i)
            {
                // The slot at index was written delay samples ago, so it is read out before the
                // new input replaces it.
                const auto in = data[i];
                data[i] = line[index];
                line[index] = in;

                if (++index == delay)
                    index = 0;
            }
        }

        // Widened so the sum cannot overflow int: with delay 100, index 90 and 30 samples, the
        // next block starts at 20.
        writeIndex = (int) ((writeIndex + (long long) numSamples) % delay);
    }

    for (int ch = numLines; ch < numOutputs; ++ch)
        std::fill (channels[ch], channels[ch] + numSamples, 0.0f);
}
