#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A popup menu row with a name on the left and a status on the right. It chooses its item
    on mouse-down (the menu does not trigger it on mouse-up), and ignores clicks while
    disabled. Message thread. */
class MenuItem : public juce::PopupMenu::CustomComponent
{
public:
    explicit MenuItem (const juce::String& text);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    juce::Label statusLabel;
    juce::Label nameLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuItem)
};
