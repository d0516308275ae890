#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class Session;

/** The small panel in which a new user asks for an account. It lies hidden inside the
    CONNECTION tab, which shows it and hides it again through onClose.

    The dialog keeps no result of its own: its status line shows the session's account
    message, which the account job writes and the CONNECTION tab copies in on each refresh.

    Message thread. */
class CreateAccountDialog : public juce::Component,
                            private juce::Button::Listener
{
public:
    /** Builds the dialog, not yet visible. */
    explicit CreateAccountDialog (Session& session);
    ~CreateAccountDialog() override;

    /** Called at the end of a press on "Close"; the owner hides the dialog here. */
    std::function<void()> onClose;

    /** The line that shows the session's account message; the owner sets its text and colour. */
    juce::Label& getStatusLine() noexcept { return statusLine; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;
    void create();
    void close();

    Session& session;
    juce::Label title { {}, "Create Account" };
    juce::Label infoText { {}, "Enter your email address below to create your account.  You will receive an email "
                               "that allows you to set your password." };
    juce::Label entry;
    juce::Label entryCaption { {}, "Email: " };
    juce::Label statusLine;
    juce::TextButton createButton { "Create" };
    juce::TextButton closeButton { "Close" };
    juce::Image background;
    juce::DropShadower shadower { juce::DropShadow (juce::Colour (0xff000000), 16, { 0, 10 }) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateAccountDialog)
};
