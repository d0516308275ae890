#pragma once

#include <vector>

/** The delay lines used while no stream runs: each input channel reaches the output
    channel of the same index exactly delaySamples later, so the latency the host was told
    stays true whether or not the server is connected.
*/
class LocalDelay
{
public:
    /** Any thread but the audio thread. Sizes the lines and fills them with silence. */
    void prepare (int numChannels, int delaySamples);

    /** Any thread but the audio thread, with the audio thread kept out. Silence again. */
    void clear() noexcept;

    int getDelaySamples() const noexcept { return delay; }

    /** Audio thread. In place: channels[0..numInputs) are the inputs, channels[0..numOutputs)
        the outputs; input i leaves on output i, outputs without an input are silent. Input
        channels beyond the prepared count are dropped.
    */
    void process (float* const* channels, int numInputs, int numOutputs, int numSamples) noexcept;

private:
    std::vector<std::vector<float>> lines;
    int delay = 0;
    int writeIndex = 0;
    bool silent = true;   // nothing went into the lines since they were last silenced
};
