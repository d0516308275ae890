#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Ferrolux's look and feel: the dark scheme of every toolkit widget of the editor, with
    buttons, toggles and combo boxes drawn from the two built-in button faces. The main
    editor owns one and installs it as the desktop's default. Message thread. */
class MyLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MyLookAndFeel();

    /** Thumb size of a linear slider style: 30 x 12 for horizontal styles, else 18 x 38. */
    static juce::Point<int> thumbSizeFor (juce::Slider::SliderStyle style) noexcept;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    /** Where a toggle's text goes, right of its box. */
    static juce::Rectangle<int> toggleTextArea (int width, int height) noexcept;
    /** A toggle carrying this property (true) keeps its text on one line, cut with "..." when it
        is too long, instead of wrapping it. */
    static constexpr auto singleLineToggle = "singleLineToggle";

    void drawImageButton (juce::Graphics&, juce::Image*, int x, int y, int w, int h, const juce::Colour& overlayColour, float opacity, juce::ImageButton&) override;

    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*, juce::FilePreviewComponent*,
                                     juce::ComboBox* currentPathBox, juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2, const juce::String& button3,
                                          juce::MessageBoxIconType iconType, int numButtons, juce::Component* associatedComponent) override;
    juce::Font getAlertWindowFont() override;

    juce::Font getPopupMenuFont() override;
    void preparePopupMenuWindow (juce::Component& newWindow) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos,
                                     juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos,
                                juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress, const juce::String& textToShow) override;

    /** The tab text colour drawTabButton uses (before any transform). */
    juce::Colour getTabTextColour (juce::TabBarButton&);

    /** The tab drawing and the combo-box pop-up options of this look, for another look and
        feel that shares them (its own colours are looked up where this one's would be). */
    static juce::Colour tabTextColourOf (juce::LookAndFeel& lf, juce::TabBarButton& button);
    static void drawTabButtonOf (juce::LookAndFeel& lf, juce::TabBarButton& button, juce::Graphics& g);
    static juce::PopupMenu::Options comboBoxPopupOptionsOf (juce::LookAndFeel_V2& lf, juce::ComboBox& box, juce::Label& label);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyLookAndFeel)
};
