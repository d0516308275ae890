/*
 * Checks the value graph, the level meter and the menu row by their geometry and by single pixels
 * of an off-screen rendering. The graph keeps a limited history and draws as much of it as its
 * plot has room for, with the newest value at the right edge. The pixel positions depend on the
 * sizes set at the start of each test, so the two have to be changed together.
 */
#include "panels/framework/BufferGraph.h"
#include "panels/framework/MenuItem.h"
#include "panels/framework/MeterComp.h"
#include "panels/framework/tests/TestFixtures.h"

#include <gtest/gtest.h>

TEST (BufferGraphs, keepsTheNewest130ValuesAndDrawsThemRightToLeft)
{
    BufferGraph graph ("Uplink", juce::Font (10.0f));
    graph.setSize (140, 60);
    EXPECT_EQ (graph.getPlotArea(), juce::Rectangle<int> (5, 23, 130, 32));

    // One value more than the graph holds, so the oldest has to be dropped.
    for (int i = 0; i < 131; ++i)
        graph.addValue (0.5f);

    EXPECT_EQ (graph.getNumValues(), 130);

    // A full value reaches the plot's top edge at the right.
    graph.addValue (1.0f);
    const auto bounds = graph.getCurve().getBounds();
    EXPECT_FLOAT_EQ (bounds.getY(), 23.0f);
    EXPECT_FLOAT_EQ (bounds.getRight(), 135.0f);

    graph.reset();
    EXPECT_EQ (graph.getNumValues(), 0);
    EXPECT_TRUE (graph.getCurve().isEmpty());
}

TEST (BufferGraphs, narrowPlotShowsOnlyTheNewestValues)
{
    BufferGraph graph ({}, juce::Font (10.0f));
    // Eight pixels leave no room for a plot, whose height stops at 0 instead of going negative.
    graph.setSize (30, 8);  // plot 20 wide, height 0: the curve collapses onto one line
    EXPECT_EQ (graph.getPlotArea(), juce::Rectangle<int> (5, 5, 20, 0));

    for (int i = 0; i < 50; ++i)
        graph.addValue (1.0f);

    // Fifty values are more than 20 pixels can show. The curve still starts at the plot's left
    // edge, so the older ones are left out and not drawn beyond it.
    EXPECT_FLOAT_EQ (graph.getCurve().getBounds().getX(), 5.0f);
    EXPECT_FLOAT_EQ (graph.getCurve().getBounds().getHeight(), 0.0f);
}

TEST (BufferGraphs, underflowMarkClearsOnAClickAndDisabledGraphsSayNotUsed)
{
    BufferGraph graph ("Downlink", juce::Font (10.0f));
    graph.setSize (140, 60);

    for (int i = 0; i < 40; ++i)
        graph.addValue (0.3f);

    graph.underflow = true;
    const auto marked = renderComponent (graph);
    // x 4 lies just left of the plot, which starts at 5, so the curve can't cover the mark.
    EXPECT_EQ (marked.getPixelAt (4, 40), juce::Colour (0xfffdc714));

    graph.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       &graph, &graph, juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_FALSE (graph.underflow);
    EXPECT_EQ (graph.getNumValues(), 40);
    // The plot ends at y 55 and 0.3 of its 32 pixels is 9.6, which puts the curve near y 45. A
    // pixel at y 50 is therefore inside the filled area.
    EXPECT_EQ (renderComponent (graph).getPixelAt (130, 50), juce::Colour (0xffa3491c));

    graph.setEnabled (false);
    EXPECT_EQ (renderComponent (graph).getPixelAt (130, 50), juce::Colour (0xff000000));
    EXPECT_EQ (graph.getNumValues(), 40);
}

TEST (RackMeters, levelLawOverLampAndUnlitTop)
{
    MeterComp meter;
    meter.setSize (5, 211);

    meter.setLevel (0.5f);
    EXPECT_NEAR (meter.getLevel(), 0.9247f, 1.0e-3f);

    // The over lamp has its own flag and is lit even at level 0, while the bar below it is dark.
    meter.over = true;
    meter.setLevel (0.0f);
    const auto dark = renderComponent (meter);
    EXPECT_EQ (dark.getPixelAt (2, 1), juce::Colour (0xffb60000));
    EXPECT_EQ (dark.getPixelAt (2, 100), juce::Colour (0xff000000));

    // At full level the whole bar shows its gradient, from red near the top to green at the
    // bottom. Row 1 belongs to the lamp and is black again.
    meter.setLevel (1.0f);
    meter.over = false;
    const auto full = renderComponent (meter);
    EXPECT_EQ (full.getPixelAt (2, 1), juce::Colour (0xff000000));
    EXPECT_GT (full.getPixelAt (2, 210).getGreen(), full.getPixelAt (2, 210).getRed());  // green lower end
    EXPECT_GT (full.getPixelAt (2, 7).getRed(), 0xf0);
}

TEST (MenuRows, plainRowLaysOutItsNameAndAsksFor140By20)
{
    MenuItem row ("Copy A to B");
    int w = 0, h = 0;
    row.getIdealSize (w, h);
    EXPECT_EQ (w, 140);
    EXPECT_EQ (h, 20);
    row.setSize (140, 20);
    // The label starts 16 pixels in and ends at 136, which leaves 4 pixels free at the right.
    EXPECT_EQ (row.nameLabel.getBounds(), juce::Rectangle<int> (16, 0, 120, 20));
    EXPECT_EQ (row.nameLabel.getText(), "Copy A to B");
}
