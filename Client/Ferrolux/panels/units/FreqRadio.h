#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** A row of radio image buttons standing for the steps of one stepped control, which stays
    hidden: button i lights while the control is at step i, and clicking it sets the control
    there. Its owner sets its size: getRowWidth by the button height. Message thread. */
class FreqRadio : public juce::Component,
                  public juce::Button::Listener,
                  public juce::Slider::Listener
{
public:
    /** spacing is added to the button width between neighbours; negative values overlap them
        (a later button lies on top of its left neighbour). */
    FreqRadio (juce::Slider* control, int numButtons, int radioGroupId, int spacing);
    ~FreqRadio() override;

    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void resized() override;

    int getButtonWidth() const noexcept { return buttonWidth; }
    int getButtonHeight() const noexcept { return buttonHeight; }
    int getSpacing() const noexcept { return spacing; }
    int getNumButtons() const noexcept { return (int) buttons.size(); }
    /** From the first button's left edge to the last one's right edge, so that a row of
        overlapping buttons does not cut off its last one. */
    int getRowWidth() const noexcept;
    juce::ImageButton* getButton (int i) const noexcept;

private:
    void showControlValue();

    juce::Slider* control;
    std::vector<std::unique_ptr<juce::ImageButton>> buttons;
    int buttonWidth = 0;
    int buttonHeight = 0;
    int spacing = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreqRadio)
};
