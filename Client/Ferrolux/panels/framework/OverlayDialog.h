#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The program's only message, question and choice box: a child component laid over the
    whole top-level component, dimming it, with a framed box holding a title, a message,
    optional choices and a right-aligned row of buttons. It is asynchronous: the show
    functions return at once and the answer arrives through the callback. Message thread.
*/
class OverlayDialog : public juce::Component,
                      public juce::Button::Listener,
                      public juce::ComponentListener
{
public:
    /** (index of the button that closed the dialog or -1, selected choice or -1). */
    using Callback = std::function<void (int buttonIndex, int choiceIndex)>;

    /** Opens a dialog over the top-level component of owner. Without an owner nothing
        opens, the callback is dropped uncalled and the result is null. Button 0 is the
        Return button, the last one the Escape button. */
    static OverlayDialog* show (juce::Component* owner,
                                const juce::String& title,
                                const juce::String& message,
                                const juce::StringArray& buttonTexts,
                                const juce::StringArray& choiceTexts,
                                Callback callback,
                                int width,
                                int height);

    /** One "OK" button, width 400; the callback (may be empty) runs whenever it closes. */
    static OverlayDialog* showMessage (juce::Component* owner,
                                       const juce::String& title,
                                       const juce::String& message,
                                       std::function<void()> callback,
                                       int height);

    /** Confirm (Return) and cancel (Escape) buttons; the callback gets true only when the
        confirm button closed the dialog. */
    static OverlayDialog* showConfirm (juce::Component* owner,
                                       const juce::String& title,
                                       const juce::String& message,
                                       const juce::String& confirmText,
                                       const juce::String& cancelText,
                                       std::function<void (bool)> callback,
                                       int width,
                                       int height);

    /** Two buttons and a list of choices; the first button is enabled only while a choice
        is on. The callback gets the choice for the first button, -1 for the second and -2
        when the dialog closed without a button. Width 580 and a height that fits the rows
        unless given. */
    static OverlayDialog* showChoices (juce::Component* owner,
                                       const juce::String& title,
                                       const juce::String& message,
                                       const juce::StringArray& choiceTexts,
                                       const juce::String& firstButtonText,
                                       const juce::String& secondButtonText,
                                       std::function<void (int)> callback,
                                       int width = -1,
                                       int height = -1);

    /** Rows of a choice list: n for fewer than 6 choices, else (n + 1) / 2 in two columns. */
    static int choiceRows (int numChoices) noexcept;

    /** Every dialog in existence, oldest first; filter by getCoveredComponent(). */
    static juce::Array<OverlayDialog*> openDialogs;

    OverlayDialog (const juce::String& title,
                   const juce::String& message,
                   const juce::StringArray& buttonTexts,
                   const juce::StringArray& choiceTexts,
                   Callback callback,
                   juce::Component* owner,
                   int width,
                   int height);
    ~OverlayDialog() override;

    /** Closes the dialog without a button: the callback runs now with (-1, choice) and the
        dialog is deleted later. A second close request is ignored. */
    void dismiss();

    /** Index of the first choice that is on, or -1. */
    int getSelectedChoice() const;

    /** The top-level component this dialog covers (null once it has gone). */
    juce::Component* getCoveredComponent() const noexcept { return topLevel.get(); }
    bool isClosed() const noexcept { return closed; }

    juce::TextButton* getButton (int index) const noexcept { return buttons[index]; }
    juce::ToggleButton* getChoice (int index) const noexcept { return choices[index]; }
    juce::Rectangle<int> getBoxBounds() const noexcept;

    /** Collects the web browser components below a component, depth first (none when the
        build has no web browser). */
    static void findWebBrowsers (juce::Component& root, juce::Array<juce::Component*>& found);

    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    void buttonClicked (juce::Button* button) override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;

private:
    void hideComponent (juce::Component& component);
    void updateFirstButton();
    void postDeletion();

    juce::Label titleLabel;
    juce::Label messageLabel;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::OwnedArray<juce::ToggleButton> choices;
    Callback callback;
    juce::WeakReference<juce::Component> owner;
    juce::WeakReference<juce::Component> topLevel;
    juce::Array<juce::WeakReference<juce::Component>> browsers;
    juce::Array<juce::WeakReference<juce::Component>> hidden;
    int boxWidth = 0;
    int boxHeight = 0;
    juce::Image background;
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayDialog)
};
