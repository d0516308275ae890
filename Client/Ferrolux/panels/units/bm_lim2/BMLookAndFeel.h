#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The limiter panel's look: JUCE's dark V4 scheme, with the editor's own tab buttons and
    combo-box pop-up options (shared with MyLookAndFeel, not copied). Holds no state. Message
    thread. */
class BMLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BMLookAndFeel();

    void drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    /** Text and the two text colours every text button of the limiter panel and its pages
        wears: grey when off, cyan when on. */
    static void styleTextButton (juce::TextButton& button, const juce::String& text);

    static constexpr juce::uint32 buttonTextOff = 0xff8b8b8b;  // 0xff808080 brightened by 0.1
    static constexpr juce::uint32 buttonTextOn = 0xff48ffff;   // 0xff00ffff brightened by 0.4

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BMLookAndFeel)
};
