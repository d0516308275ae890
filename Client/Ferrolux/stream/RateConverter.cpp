/*
 * Wraps two zita resamplers behind one interface, with at most one of them in existence at a time.
 * prepare() picks which, and having neither means samples are copied through. process() and
 * flush() both go through run(), flush() with a null input that zita reads as zeros. Filter
 * history carries over from call to call until reset() clears and primes it again.
 */
#include "stream/RateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <zita-resampler/resampler.h>
#include <zita-resampler/vresampler.h>

RateConverter::RateConverter() = default;
RateConverter::~RateConverter() = default;
RateConverter::RateConverter (RateConverter&&) noexcept = default;
RateConverter& RateConverter::operator= (RateConverter&&) noexcept = default;

void RateConverter::prepare (double inputRate, double outputRate)
{
    fixed.reset();
    variable.reset();
    ratio = 1.0;

    // Written as a negated condition so that NaN rates, which fail every comparison, are rejected
    // too.
    if (! (inputRate > 0.0 && outputRate > 0.0 && std::isfinite (inputRate) && std::isfinite (outputRate)))
        throw std::runtime_error ("invalid sample rate");

    if (inputRate == outputRate)
        return;

    ratio = outputRate / inputRate;

    // The fixed resampler takes whole-number rates, so 44100.5 Hz goes to the variable one; the
    // upper bound keeps the casts to unsigned int in range.
    const bool integral = inputRate == std::floor (inputRate) && outputRate == std::floor (outputRate)
                          && inputRate <= 1.0e7 && outputRate <= 1.0e7;

    if (integral)
    {
        auto r = std::make_unique<Resampler>();
        if (r->setup ((unsigned int) inputRate, (unsigned int) outputRate, 1, filterHalfLength) == 0)
            fixed = std::move (r);
    }

    if (fixed == nullptr)
    {
        auto v = std::make_unique<VResampler>();
        if (ratio < 1.0 / 16.0 || ratio > 64.0 || v->setup (ratio, 1, filterHalfLength) != 0)
            throw std::runtime_error ("unsupported sample rate ratio");
        variable = std::move (v);
    }

    reset();
}

void RateConverter::reset() noexcept
{
    // Half the filter minus one zero in front: no output yet, and the first output sample
    // then lies exactly at the first input sample.
    if (fixed != nullptr)
    {
        fixed->reset();
        // An input length of 64 gives 31 zeros. With a null output pointer zita discards what it
        // produces, and the large out_count makes sure the input runs out first.
        fixed->inp_count = (unsigned int) (fixed->inpsize() / 2 - 1);
        fixed->inp_data = nullptr;
        fixed->out_count = 1u << 16;
        fixed->out_data = nullptr;
        fixed->process();
    }
    else if (variable != nullptr)
    {
        variable->reset();
        variable->inp_count = (unsigned int) (variable->inpsize() / 2 - 1);
        variable->inp_data = nullptr;
        variable->out_count = 1u << 16;
        variable->out_data = nullptr;
        variable->process();
    }
}

int RateConverter::getFilterLength() const noexcept
{
    if (fixed != nullptr)
        return fixed->inpsize();
    if (variable != nullptr)
        return variable->inpsize();
    return 0;
}

int RateConverter::getMaxOutput (int numInput) const noexcept
{
    if (isPassThrough())
        return numInput;

    // Rounded up with two samples to spare: 2048 samples at ratio 0.91875 come to 1881.6, so the
    // bound is 1884.
    return (int) std::ceil ((double) numInput * ratio) + 2;
}

int RateConverter::run (const float* in, int n, float* out, int outCapacity) noexcept
{
    // Generic because the two zita classes share these field names but no base class. zita counts
    // out_count down as it writes, so the difference is the number of samples produced.
    auto go = [&] (auto& z)
    {
        z.inp_count = (unsigned int) n;
        z.inp_data = const_cast<float*> (in);
        z.out_count = (unsigned int) outCapacity;
        z.out_data = out;
        z.process();
        return outCapacity - (int) z.out_count;
    };

    if (fixed != nullptr)
        return go (*fixed);

    return go (*variable);
}

int RateConverter::process (const float* in, int n, float* out, int outCapacity) noexcept
{
    if (n <= 0 || outCapacity <= 0)
        return 0;

    if (isPassThrough())
    {
        const auto count = std::min (n, outCapacity);
        std::memcpy (out, in, (size_t) count * sizeof (float));
        return count;
    }

    return run (in, n, out, outCapacity);
}

int RateConverter::flush (float* out, int outCapacity) noexcept
{
    if (isPassThrough())
        return 0;

    return run (nullptr, getFilterLength() / 2, out, outCapacity);
}
