#pragma once

#include <memory>

class Resampler;
class VResampler;

/** Converts one channel from one sample rate to another with zita-resampler.

    A fixed-ratio Resampler is used where zita supports the ratio, a VResampler otherwise;
    equal rates copy the samples unchanged (the bit-exact path). The converter is primed
    with half its filter length minus one zero, so output sample k lies at input time
    k / ratio: converting there and back keeps a signal at the same sample positions.
*/
class RateConverter
{
public:
    RateConverter();
    ~RateConverter();

    RateConverter (RateConverter&&) noexcept;
    RateConverter& operator= (RateConverter&&) noexcept;

    /** Any thread but the audio thread. Sets the rates and restarts. Throws
        std::runtime_error for rates zita cannot convert between.
    */
    void prepare (double inputRate, double outputRate);

    /** Forgets the history and primes the filter again (a new stream epoch). Does not allocate. */
    void reset() noexcept;

    /** Converts n samples into out, which must hold getMaxOutput (n) samples; returns how
        many were written. Does not allocate.
    */
    int process (const float* in, int n, float* out, int outCapacity) noexcept;

    /** Feeds zeros so that the output for all input given so far comes out (end of a
        stream). out must hold getMaxOutput (getFilterLength()) samples.
    */
    int flush (float* out, int outCapacity) noexcept;

    /** The most output samples that n input samples can produce. */
    int getMaxOutput (int numInput) const noexcept;

    bool isPassThrough() const noexcept { return fixed == nullptr && variable == nullptr; }
    bool isVariable() const noexcept { return variable != nullptr; }
    double getRatio() const noexcept { return ratio; }

    /** zita's input length (0 when passing through). */
    int getFilterLength() const noexcept;

    /** The filter half-length in samples at the lower of the two rates. */
    static constexpr int filterHalfLength = 32;

private:
    int run (const float* in, int n, float* out, int outCapacity) noexcept;

    std::unique_ptr<Resampler> fixed;
    std::unique_ptr<VResampler> variable;
    double ratio = 1.0;
};
