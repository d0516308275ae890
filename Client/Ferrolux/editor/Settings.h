#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Session;

/** The PREFERENCES tab. Its left panel holds the user's options, each a key of the user
    settings written the moment it changes; its right panel shows the subscriptions and the
    time bank of the account that last logged in, refilled each time the tab becomes visible.

    Message thread. */
class Settings : public juce::Component,
                 private juce::Button::Listener,
                 private juce::Label::Listener,
                 private juce::ListBoxModel
{
public:
    /** Builds the controls and sets each from its stored value. */
    explicit Settings (Session& session);
    ~Settings() override;

    /** One row of the time bank: the product's name and the time left. */
    struct TimeBankRow
    {
        juce::String name, value;
    };

    /** Refills the account text and the time-bank rows from the session's account data. */
    void updateAccountPanel();

    /** Stores a log file the user has chosen, shows it and reopens the log. The "..." button's
        file chooser ends here when the user confirms a file. */
    void logFileChosen (const juce::File& file);

    const std::vector<TimeBankRow>& getTimeBankRows() const noexcept { return timeBankRows; }

    /** The text of the time left: minutes with one decimal and " min", or "Unlimited". */
    static juce::String timeBankValue (int seconds);

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;

    void browseForLogFile();
    void updateServerAddressEnablement();
    void updateLogFileEnablement();

    Session& session;
    juce::TextEditor accountText;

    juce::ComboBox uiSizeBox;
    juce::Label uiSizeCaption { {}, "UI size: " };
    juce::ToggleButton bounceAlertToggle { " Play system alert when bounce completes" };
    juce::ToggleButton watchAlertToggle { " Play system alert when favorites become available" };
    juce::ToggleButton ftrtToggle { " Warn when the DAW processes audio faster than real time" };
    juce::ToggleButton tooltipsToggle { " Show tool tips" };
    juce::ToggleButton idleToggle { " Auto-remove equipment when idle longer than " };
    juce::ComboBox idleTimeoutBox;
    juce::ToggleButton serverAddrToggle { " Use custom server IP address" };
    juce::Label addressLabel, addressCaption { {}, "Address: " };
    juce::Label portLabel, portCaption { {}, "Port: " };
    juce::ToggleButton loggingToggle { " Enable logging" };
    juce::Label logFileLabel, logFileCaption { {}, "File: " };
    juce::TextButton browseButton { "..." };
    std::unique_ptr<juce::FileChooser> logFileChooser;
    bool logFileChooserOpen = false;

    /** Each toggle with the setting it stores as "yes" or "no". */
    struct ToggleSetting
    {
        juce::ToggleButton* button;
        const char* key;
    };
    const std::vector<ToggleSetting> toggleSettings;

    juce::ListBox timeBankList;
    std::vector<TimeBankRow> timeBankRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Settings)
};
