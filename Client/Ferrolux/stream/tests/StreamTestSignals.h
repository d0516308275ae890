#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace StreamTestSignals
{
    /** A seeded, music-like test signal: a few notes with harmonics and slow envelopes, plus
        a little white noise (none for signals that must survive a rate conversion, which
        rightly removes what lies above the lower rate's band), peaking near 0.8. The same (seed, rate) gives the same samples.
    */
    inline std::vector<float> music (int numSamples, double rate, uint32_t seed = 1, double noiseLevel = 0.003)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<double> noise (-1.0, 1.0);
        const double notes[] = { 220.0, 277.18, 329.63, 440.0, 659.25 };
        std::vector<float> out ((size_t) numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = i / rate;
            double v = 0.0;

            for (int k = 0; k < 5; ++k)
            {
                const auto env = 0.5 + 0.5 * std::sin (2.0 * M_PI * (0.7 + 0.3 * k) * t + k);
                for (int h = 1; h <= 4; ++h)
                    v += env * 0.05 / h * std::sin (2.0 * M_PI * notes[k] * h * t + 0.3 * k * h);
            }

            out[(size_t) i] = (float) (v + noiseLevel * noise (rng));
        }

        return out;
    }

    /** A band-limited signal defined at any time t (seconds), so the ideal output of a rate
        conversion can be computed exactly: sines well inside the pass band of both rates.
    */
    inline double bandLimited (double t)
    {
        return 0.4 * std::sin (2.0 * M_PI * 997.0 * t) + 0.3 * std::sin (2.0 * M_PI * 3001.0 * t + 0.5)
               + 0.2 * std::sin (2.0 * M_PI * 11003.0 * t + 1.0);
    }

    inline std::vector<float> sampled (int numSamples, double rate)
    {
        std::vector<float> out ((size_t) numSamples);
        for (int i = 0; i < numSamples; ++i)
            out[(size_t) i] = (float) bandLimited (i / rate);
        return out;
    }

    /** Signal-to-error ratio in dB of got against want over [from, to). */
    inline double snrDb (const std::vector<float>& want, const std::vector<float>& got, size_t from, size_t to)
    {
        double s = 0.0, e = 0.0;
        for (size_t i = from; i < to && i < want.size() && i < got.size(); ++i)
        {
            s += (double) want[i] * want[i];
            e += ((double) want[i] - got[i]) * ((double) want[i] - got[i]);
        }
        return e == 0.0 ? 300.0 : 10.0 * std::log10 (s / e);
    }

    /** The lag (got later than want by this many samples) with the largest correlation
        within +-maxLag, over [from, to) of want.
    */
    inline int bestLag (const std::vector<float>& want, const std::vector<float>& got, size_t from, size_t to, int maxLag)
    {
        int best = 0;
        double bestValue = -1.0e300;

        for (int lag = -maxLag; lag <= maxLag; ++lag)
        {
            double c = 0.0;
            for (size_t i = from; i < to; ++i)
            {
                const auto j = (long long) i + lag;
                if (j >= 0 && j < (long long) got.size() && i < want.size())
                    c += (double) want[i] * got[(size_t) j];
            }

            if (c > bestValue)
            {
                bestValue = c;
                best = lag;
            }
        }

        return best;
    }
}
