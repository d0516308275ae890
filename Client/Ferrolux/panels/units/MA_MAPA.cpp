/*
 * Generates a 64-row widget table at compile time from one band layout used eight times around a
 * centre block, and lights a boost or cut lamp next to each band switch. A slider change reaches
 * sliderValueChanged(), which updates the lamps and then passes the event on to EquipComp. The
 * lamps have no control number, so updateBandLeds() finds them by row position through bandRow();
 * the row order in addBand() is therefore part of the contract.
 */
#include "panels/units/MA_MAPA.h"

#include "panels/framework/LED.h"

#include <array>

namespace
{
    using enum PanelWidgetKind;

    // This must equal the number of rows addBand() writes, because bandRow() steps through the
    // table by it. The size of 64 is 4 * 7 + 8 + 4 * 7.
    constexpr int rowsPerBand = 7;  // Boost/Cut, boost lamp, cut lamp, Gain, Bandwidth, Freq, Shelf/Bell
    constexpr int centreRows = 8;

    /** The seven rows of band k (0 Low .. 3 Hi) of one channel. */
    constexpr void addBand (std::array<PanelControl, 64>& rows, int& r, int k, bool right)
    {
        // A band uses seven rows but just five control numbers, as its two lamps have -1. Band 2
        // on the right starts at control 28 + 5 * 2 = 38 and x 488 + 87 * 2 = 662.
        const auto first = right ? 28 + 5 * k : 5 * k;
        const auto x = right ? 488 + 87 * k : 87 * k;
        rows[(size_t) r++] = { first,     switchDiscrete, "MA_MAPA/mapa_switch_3f.png",       3, x + 36,  28 };
        rows[(size_t) r++] = { -1,        led,            "MA_MAPA/mapa_boost_2f.png",        0, x + 34,  19 };
        rows[(size_t) r++] = { -1,        led,            "MA_MAPA/mapa_cut_2f.png",          0, x + 38,  52 };
        rows[(size_t) r++] = { first + 1, continuous,     "MA_MAPA/mapa_knob_large_90f.png", 90, x + 53,  95 };
        rows[(size_t) r++] = { first + 2, continuous,     "MA_MAPA/mapa_knob_small_90f.png", 90, x + 60, 159 };
        rows[(size_t) r++] = { first + 3, discrete,       "MA_MAPA/mapa_knob_large_11f.png", 11, x + 52, 213 };
        rows[(size_t) r++] = { first + 4, twoState,       "MA_MAPA/mapa_switch_2f.png",       0, x + 85,  28 };
    }

    constexpr std::array<PanelControl, 64> makeRows()
    {
        // One row too many would index past the array and stop the compile, but one too few would
        // leave a default entry at the end unnoticed.
        std::array<PanelControl, 64> rows {};
        int r = 0;

        for (int k = 0; k < 4; ++k)
            addBand (rows, r, k, false);

        constexpr PanelControl centre[centreRows] = {
            //  #  widget      image                                frames    x    y
            {  20, twoState,   "MA_MAPA/mapa_button_2f.png",          0,    391,  36 },
            {  21, continuous, "MA_MAPA/mapa_knob_small2_90f.png",   90,    393,  81 },
            {  22, discrete,   "MA_MAPA/mapa_knob_small_6f.png",      6,    393, 155 },
            {  23, discrete,   "MA_MAPA/mapa_knob_small_6f.png",      6,    393, 211 },
            {  24, twoState,   "MA_MAPA/mapa_button_2f.png",          0,    471,  36 },
            {  25, continuous, "MA_MAPA/mapa_knob_small2_90f.png",   90,    473,  81 },
            {  26, discrete,   "MA_MAPA/mapa_knob_small_6f.png",      6,    471, 155 },
            {  27, discrete,   "MA_MAPA/mapa_knob_small_6f.png",      6,    471, 211 },
        };

        for (const auto& c : centre)
            rows[(size_t) r++] = c;

        for (int k = 0; k < 4; ++k)
            addBand (rows, r, k, true);

        return rows;
    }

    // Static storage matters here: the constructor passes a span, which points at this table
    // without copying it.
    constexpr auto rows = makeRows();

    /** Row of band b's Boost/Cut switch (bands: left Low .. Hi, then right Low .. Hi). */
    constexpr int bandRow (int b)
    {
        // The right bands come after the centre block. Band 5 gives 28 + 8 + 7 = 43, the row that
        // holds control 33.
        return b < 4 ? rowsPerBand * b : rowsPerBand * 4 + centreRows + rowsPerBand * (b - 4);
    }

    // Pairs use control numbers, not rows: control 28 is in row 36. Band controls pair at plus 28,
    // centre controls at plus 4.
    constexpr PanelPair sliderLinks[] = {
        { 0, 28 }, { 1, 29 }, { 2, 30 }, { 3, 31 }, { 5, 33 }, { 6, 34 }, { 7, 35 }, { 8, 36 },
        { 10, 38 }, { 11, 39 }, { 12, 40 }, { 13, 41 }, { 15, 43 }, { 16, 44 }, { 17, 45 }, { 18, 46 },
        { 21, 25 }, { 22, 26 }, { 23, 27 },
    };
    constexpr PanelPair buttonLinks[] = { { 4, 32 }, { 9, 37 }, { 14, 42 }, { 20, 24 }, { 19, 47 } };
}

MA_MAPA::MA_MAPA (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, std::span<const PanelControl> (rows))
{
    // Every slider is in a pair, so the panel hears every slider change, Boost/Cut included.
    widgets.addLinkPairs (*this, sliderLinks, buttonLinks);
    // Shows the switches' starting positions, as the lamps otherwise change only on a slider
    // callback.
    updateBandLeds();
}

void MA_MAPA::resized()
{
    widgets.layout();
}

void MA_MAPA::sliderValueChanged (juce::Slider* slider)
{
    // All eight bands are updated whichever slider moved, so the sender need not be matched to a
    // band.
    updateBandLeds();
    EquipComp::sliderValueChanged (slider);
}

void MA_MAPA::updateBandLeds()
{
    for (int b = 0; b < 8; ++b)
    {
        const auto row = bandRow (b);
        auto* boostCut = dynamic_cast<juce::Slider*> (widgets.getWidget (row));
        auto* boost = dynamic_cast<LED*> (widgets.getWidget (row + 1));
        auto* cut = dynamic_cast<LED*> (widgets.getWidget (row + 2));

        // A row that does not hold the expected widget type gives a null cast, and that band is
        // skipped.
        if (boostCut == nullptr || boost == nullptr || cut == nullptr)
            continue;

        const auto v = boostCut->getValue();
        // The three switch positions map as follows: 0 lights cut, 1 lights neither and 2 lights
        // boost. The exact comparison relies on the switch holding whole steps; a value such as
        // 0.5 would count as boost.
        boost->setState (v != 0.0 && v != 1.0);
        cut->setState (v == 0.0);
    }
}
