#include "panels/framework/BuiltInImages.h"

namespace BuiltInImages
{
    namespace
    {
        // Keys in the image cache; far away from the hashes of file paths.
        enum : juce::int64
        {
            keyButtonIn = 0x46584c0001,
            keyButtonOut,
            keyHorizontalThumb,
            keyVerticalThumb,
            keyDialogBackground,
            keyTwoStateSwitch,
            keyRadioOff,
            keyRadioOn
        };

        template <typename Painter>
        juce::Image cached (juce::int64 key, int w, int h, Painter&& paintInto)
        {
            auto image = juce::ImageCache::getFromHashCode (key);

            if (image.isNull())
            {
                image = juce::Image (juce::Image::ARGB, w, h, true);
                juce::Graphics g (image);
                paintInto (g, (float) w, (float) h);
                juce::ImageCache::addImageToCache (image, key);
            }

            return image;
        }

        void paintButtonFace (juce::Graphics& g, float w, float h, bool pressed)
        {
            const auto area = juce::Rectangle<float> (0.5f, 0.5f, w - 1.0f, h - 1.0f);
            const auto top = pressed ? juce::Colour (0xff1a1a1a) : juce::Colour (0xff4a4a4a);
            const auto bottom = pressed ? juce::Colour (0xff303030) : juce::Colour (0xff262626);
            g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, h, false));
            g.fillRoundedRectangle (area, 4.0f);
            g.setColour (pressed ? juce::Colour (0xff0c0c0c) : juce::Colour (0xff6a6a6a));
            g.drawRoundedRectangle (area, 4.0f, 1.0f);
        }

        void paintThumb (juce::Graphics& g, float w, float h)
        {
            const auto area = juce::Rectangle<float> (0.5f, 0.5f, w - 1.0f, h - 1.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd0d0d0), 0.0f, 0.0f, juce::Colour (0xff707070), w, h, false));
            g.fillRoundedRectangle (area, 2.0f);
            g.setColour (juce::Colour (0xff202020));
            g.drawRoundedRectangle (area, 2.0f, 1.0f);
            g.setColour (juce::Colour (0xff202020));

            if (w > h)
                g.drawVerticalLine ((int) (w / 2), 2.0f, h - 2.0f);
            else
                g.drawHorizontalLine ((int) (h / 2), 2.0f, w - 2.0f);
        }

        void paintRing (juce::Graphics& g, bool withDot)
        {
            g.setColour (juce::Colours::white);
            g.drawEllipse (2.0f, 2.0f, 16.0f, 16.0f, 2.0f);

            if (withDot)
                g.fillEllipse (6.0f, 6.0f, 8.0f, 8.0f);
        }
    }

    juce::Image buttonIn()
    {
        return cached (keyButtonIn, 122, 30, [] (auto& g, float w, float h) { paintButtonFace (g, w, h, true); });
    }

    juce::Image buttonOut()
    {
        return cached (keyButtonOut, 122, 30, [] (auto& g, float w, float h) { paintButtonFace (g, w, h, false); });
    }

    juce::Image horizontalThumb()
    {
        return cached (keyHorizontalThumb, 35, 14, paintThumb);
    }

    juce::Image verticalThumb()
    {
        return cached (keyVerticalThumb, 22, 47, paintThumb);
    }

    juce::Image dialogBackground()
    {
        return cached (keyDialogBackground, 670, 500, [] (juce::Graphics& g, float w, float h)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e2e30), 0.0f, 0.0f, juce::Colour (0xff161618), w, h, false));
            g.fillAll();
            g.setColour (juce::Colour (0x0cffffff));

            for (float x = -h; x < w; x += 14.0f)
                g.drawLine (x, h, x + h, 0.0f, 1.0f);
        });
    }

    juce::Image twoStateSwitch()
    {
        return cached (keyTwoStateSwitch, 62, 50, [] (juce::Graphics& g, float w, float h)
        {
            const auto half = h / 2.0f;

            for (int state = 0; state < 2; ++state)
            {
                const auto area = juce::Rectangle<float> (1.0f, (float) state * half + 1.0f, w - 2.0f, half - 2.0f);
                g.setColour (juce::Colour (0xff303030));
                g.fillRoundedRectangle (area, 4.0f);
                g.setColour (state == 0 ? juce::Colour (0xff505050) : juce::Colour (0xff3fd04a));
                g.fillEllipse (area.withSizeKeepingCentre (half - 8.0f, half - 8.0f));
            }
        });
    }

    juce::Image radioOff()
    {
        return cached (keyRadioOff, 20, 20, [] (auto& g, float, float) { paintRing (g, false); });
    }

    juce::Image radioOn()
    {
        return cached (keyRadioOn, 20, 20, [] (auto& g, float, float) { paintRing (g, true); });
    }
}
