#pragma once

#include "editor/CreateAccountDialog.h"
#include "panels/framework/BufferGraph.h"
#include "panels/framework/RadioButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Session;

/** The CONNECTION tab: the account e-mail and password, the account dialog, the choice of
    server, routing, buffer and format, Connect/Disconnect with the connection status, the two
    buffer graphs, "Reset Stream" and the measured round trip.

    The tab does no network work itself. It stores the user's choices as settings, hands buffer
    and format changes to the session, queues the session's login-and-connect job on the
    session's pool and mirrors the session's state: the main editor calls refresh() every
    250 ms, the tab's own timer feeds the graphs every 150 ms while connected, and the session's
    action messages switch the buttons.

    The password is kept in plain text only in memory, for as long as the tab lives; the field
    shows one "*" per character and the setting holds its Base64 text.

    Message thread. */
class ConnectionTab : public juce::Component,
                      public juce::Timer,
                      private juce::Label::Listener,
                      private juce::ActionListener,
                      private juce::Button::Listener,
                      private juce::ComboBox::Listener
{
public:
    explicit ConnectionTab (Session& session);
    ~ConnectionTab() override;

    /** Mirrors the session: underflow marks, status text, account message and the buffer
        items the host block allows. Sets only what changed. Called by the main editor every
        250 ms. */
    void refresh();

    /** Feeds the graphs and the round trip while connected; runs every 150 ms while connected. */
    void timerCallback() override;

    void resized() override;

    /** Base64 text of the UTF-8 bytes of a password, as the setting "password" holds it. */
    static juce::String encodePassword (const juce::String& plain);

    /** The password a stored Base64 text stands for. A text that is not valid Base64 yields the
        bytes of its complete groups of four before the first bad or incomplete group. */
    static juce::String decodePassword (const juce::String& base64);

    /** The four status texts of a normal connection; any other text is an error. */
    static bool isNormalStatus (const juce::String& text);

private:
    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;
    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    void buildServerButtons();
    void loadPasswordFromSettings();
    juce::String passwordMask() const;
    void updateBufferItems (float hostBufferMs);
    void clearUnderflowMarks();
    void stopAndClearGraphs();
    void setConnectedLook (bool connected);

    Session& session;
    juce::String plainPassword;
    int passwordLength = 0;

    juce::TextButton connectButton, createAccountButton { "Create Account..." };
    CreateAccountDialog accountDialog;
    float lastHostBufferMs = 0.0f;
    bool graphsPaused = false;

    juce::Label emailField, emailCaption { {}, "Email: " };
    juce::Label passwordField, passwordCaption { {}, "Password: " };
    juce::Label statusLabel;
    juce::Label rackCaption { {}, "Rack: " };
    // The listings scroll here once the column below them would run into the bottom bar.
    juce::Viewport serverList;
    juce::Component serverListContent;
    bool revealSelectedServer = false;
    std::vector<std::unique_ptr<RadioButton>> serverButtons;
    juce::Label routingCaption { {}, "Routing:" };
    juce::ComboBox routingBox;
    juce::Label bufferCaption { {}, "Buffer:" };
    juce::ComboBox bufferBox;
    juce::Label formatCaption { {}, "Format:" };
    juce::ComboBox formatBox;
    BufferGraph uplinkGraph { "Uplink", juce::Font (10.0f) };
    BufferGraph downlinkGraph { "Downlink", juce::Font (10.0f) };
    juce::TextButton resetButton { "Reset Stream" };
    juce::Label roundTripLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionTab)
};
