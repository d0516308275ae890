#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The chain presets' "Add / Remove..." dialog for one level (the server's "RackPresets" or a
    "Category"): add a preset or a category under a typed name, or remove one of the level's
    children by name. 350 x 170. Runs inside a DialogWindow launched asynchronously; onClose
    is called exactly once: from "OK" or "Cancel", or with ok false when the window goes away
    without a button. Message thread. */
class ManageMenuDialog : public juce::Component,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener
{
public:
    /** childNames: the "name" of each child of the level, in document order. */
    explicit ManageMenuDialog (const juce::StringArray& childNames);
    ~ManageMenuDialog() override;

    /** (ok, action: 1 add / 2 remove, type: 1 preset / 2 category, name typed or chosen). */
    std::function<void (bool ok, int action, int type, const juce::String& name)> onClose;

    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;

    bool result = false;
    juce::ComboBox actionBox, typeBox, namesBox;
    juce::Label nameField;
    juce::TextButton cancelButton { "Cancel" }, okButton { "OK" };

private:
    void finish (bool ok);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ManageMenuDialog)
};
