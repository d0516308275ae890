/*
 * Turns raw meter values into the geometry and text that a limiter meter paints. Decibels become
 * hundredths, these index one shared table, and the table's fraction is scaled to pixels, so level
 * bars, peak lines, markers and reduction bars follow the same curve. A level model must be laid
 * out before it is fed, because its positions derive from the stored scale top and height; each
 * feed then tells whether a repaint is due.
 */
#include "panels/units/bm_lim2/BMMeterModel.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
    std::array<float, BMScale::numKeys> makeTable() noexcept
    {
        std::array<float, BMScale::numKeys> t {};

        // Each piece starts where the one before ends: key 350 gives 0.4375, key 600 gives 0.625
        // and key 1200 gives 0.875.
        for (int key = 0; key < BMScale::numKeys; ++key)
        {
            if (key < 400)
                t[(size_t) key] = (float) key * 0.00125f;
            else if (key < 600)
                t[(size_t) key] = (float) (0.5 + (double) ((float) (key - 400) * 0.000625f));
            else if (key < 1200)
                t[(size_t) key] = (float) (0.625 + (double) ((float) (key - 600) * 0.000416667f));
            else
                t[(size_t) key] = (float) (0.875 + (double) (key - 1200) * 0.000104167);
        }

        return t;
    }

    int heldKey (double rounded) noexcept
    {
        if (! (rounded > 0.0))
            return 0;  // NaN and everything at or below 0

        // The range is checked before the cast, since converting an out-of-range double to int is
        // undefined; infinity gives the last key.
        return rounded >= (double) BMScale::lastKey ? BMScale::lastKey : (int) rounded;
    }

    /** The read-out's text: the level held to the meter's span (at most the scale's 24 dB
        above full scale), so an absurd value from the unit still reads as a short number. */
    juce::String formatLevel (float s)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%02.1f", (double) juce::jmin (s, BMLevelMeterModel::readoutCeilingDb));
        return text;
    }
}

const std::array<float, BMScale::numKeys>& BMScale::table() noexcept
{
    static const auto t = makeTable();
    return t;
}

int BMScale::keyOf (float dB) noexcept
{
    return heldKey ((double) std::round (dB * 100.0f));
}

float BMScale::fractionOf (float dB) noexcept
{
    return table()[(size_t) keyOf (dB)];
}

int BMScale::markerKeyOf (float gain) noexcept
{
    // A gain of 0 gives key 300 and 8.5 gives 1150, so the marker moves down the scale as the gain
    // rises.
    return heldKey (std::round (((double) gain + 3.0) * 100.0));
}

float BMScale::toSingle (double value) noexcept
{
    constexpr auto largest = std::numeric_limits<float>::max();

    if (std::isinf (value))
        return value > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();

    if (value > (double) largest)
        return largest;

    if (value < -(double) largest)
        return -largest;

    return (float) value;  // NaN stays NaN
}

//==============================================================================
void BMLevelMeterModel::layout (bool leftOfPair, int, int height)
{
    const auto x0 = leftOfPair ? 15.0f : 5.0f;
    clipLamp = { x0, 0.0f, 10.0f, 6.0f };
    bar = { x0, 8.0f, 10.0f, 0.0f };  // empty until the shown level next changes
    scaleTop = (int) (clipLamp.getHeight() + 1.0f);
    scaleHeight = height - 20 - scaleTop - 2;
}

bool BMLevelMeterModel::setLevel (float level, float clip)
{
    bool repaint = false;

    if (std::isfinite (level))
    {
        // Rises are taken at once; a fall closes about 3.3 % of the gap per call, so from 0 a
        // level of -60 gives -1.97 after one call.
        if (level > smoothedLevel)
            smoothedLevel = level;
        else
            smoothedLevel = smoothedLevel + (level - smoothedLevel) * releaseCoefficient;

        if (smoothedLevel != shownLevel)
        {
            showLevel (smoothedLevel);
            repaint = true;
        }

        // The peak already rests at the end the level pushes against, so the count restarts and
        // the peak asks for no repaint.
        if ((level <= floorDb && peakLevel == floorDb) || (level >= 0.0f && peakLevel == 0.0f))
        {
            holdCount = 0;
        }
        else if (level > peakLevel)
        {
            peakLevel = juce::jmin (level, 0.0f);
            holdCount = 0;
            placePeakLine();
            repaint = true;
        }
        else
        {
            ++holdCount;

            // The count keeps running while the peak falls: from -6, 20 quiet calls leave it at
            // -6, 40 bring it to -8.0, and the 41st takes off 0.2.
            if (holdCount > holdCalls)
            {
                peakLevel -= holdCount > slowFallCalls ? 0.2f : 0.1f;

                if (peakLevel < floorDb)
                    peakLevel = floorDb;

                placePeakLine();
                repaint = true;
            }
        }
    }

    if (std::isfinite (clip) && clip != clipValue)
    {
        clipValue = clip;
        repaint = true;
    }

    return repaint;
}

void BMLevelMeterModel::showLevel (float s)
{
    shownLevel = s;
    const auto top = (float) scaleTop;
    const auto height = (float) scaleHeight;

    if (s <= -40.0f)
    {
        bar.setHeight (0.0f);
        readout = "---";
        return;
    }

    readout = formatLevel (s);

    if (s <= floorDb)
    {
        bar.setHeight (0.0f);
    }
    else if (s >= 0.0f)
    {
        bar.setY (top);
        bar.setHeight (height);
    }
    else
    {
        // A level of -3.5 gives 0.4375, so on a 293-pixel scale the bar starts 128.2 below the
        // scale's top while its bottom stays put.
        const auto f = BMScale::fractionOf (-s);
        bar.setY (top + height * f);
        bar.setHeight (height * (1.0f - f));
    }
}

void BMLevelMeterModel::placePeakLine()
{
    peakLineY = (int) ((float) scaleTop + (float) scaleHeight * BMScale::fractionOf (-peakLevel));
}

bool BMLevelMeterModel::setMarker (float gain)
{
    const auto key = BMScale::markerKeyOf (gain);
    const auto changed = key != markerKey;
    markerKey = key;
    return changed;
}

int BMLevelMeterModel::markerY() const noexcept
{
    // Keys below 30 are gains under about -2.7; the initial key 0 hides the marker on a meter that
    // is never given one.
    if (markerKey < 30)
        return -1;

    return (int) ((float) scaleTop + (float) scaleHeight * BMScale::table()[(size_t) markerKey]);
}

//==============================================================================
void BMGainReductionModel::layout (bool leftOfPair)
{
    bar = { leftOfPair ? 15.0f : 5.0f, 0.0f, 10.0f, 0.0f };
}

bool BMGainReductionModel::setGainReduction (float dB, int meterHeight)
{
    // lastValue starts at 0, so a first reading of 0 asks for no repaint.
    if (! std::isfinite (dB) || dB == lastValue)
        return false;

    lastValue = dB;
    const auto height = (float) meterHeight;

    if (dB <= 0.0f)
        bar.setHeight (0.0f);
    else if (dB >= 24.0f)
        bar.setHeight (height);
    else
        bar.setHeight (height * BMScale::fractionOf (dB));

    return true;
}
