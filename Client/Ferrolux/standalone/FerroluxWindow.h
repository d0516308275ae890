#pragma once

#include "standalone/FerroluxPluginHolder.h"

namespace juce
{

/** The standalone program's main window: the processor's editor as content, the title-bar
    button "Output Device...", the window position kept in the settings. Message thread. */
class FerroluxWindow : public DocumentWindow,
                       private Button::Listener,
                       private AsyncUpdater
{
public:
    using PluginInOuts = FerroluxPluginHolder::PluginInOuts;

    /** The settings are not owned and may be null. */
    FerroluxWindow (const String& title, Colour backgroundColour, PropertySet* settings,
                    const String& preferredDefaultDeviceName, const Array<PluginInOuts>& channels,
                    FerroluxPluginHolder::DeviceManagerPreparer prepareDeviceManager = {});
    ~FerroluxWindow() override;

    void resized() override;
    void closeButtonPressed() override;
    /** The displays changed (a new desktop scale among them): the window is fitted to its
        editor again once the change has gone through. */
    void parentSizeChanged() override;
    virtual FerroluxPluginHolder* getPluginHolder() { return holder.get(); }

    /** Sizes the window to hold its editor at the editor's own size and keeps it on the
        display it is on. */
    void refitToEditor();

    /** The first screen rectangle: the stored position limited into a user area, else centred. */
    Rectangle<int> getInitialBounds() const;

    /** Both stored (neither -100): limited into `userAreaForRect`, the user area of the display
        for the rectangle; otherwise centred in `mainUserArea` (at the origin when that is
        empty: no main display). */
    static Rectangle<int> placeInitialBounds (int storedX, int storedY, int width, int height,
                                              Rectangle<int> userAreaForRect, Rectangle<int> mainUserArea);
    /** Where "Output Device..." sits for a window width and the title-bar height in use. */
    static Rectangle<int> outputDeviceButtonBounds (int windowWidth, int titleBarHeight);

    TextButton& getOutputDeviceButton() noexcept { return outputDeviceButton; }
    /** What a quit request does; JUCE's quit (tests replace it). */
    std::function<void()> onQuit = [] { JUCEApplicationBase::quit(); };

    class MainContentComponent;

    /** Lets the editor's own constrainer decide every window size. */
    class DecoratorConstrainer : public ComponentBoundsConstrainer
    {
    public:
        void checkBounds (Rectangle<int>& bounds, const Rectangle<int>& previousBounds, const Rectangle<int>& limits,
                          bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;
        ComponentBoundsConstrainer* getWrappedConstrainer() const;
        BorderSize<int> getAdditionalBorder() const;

        MainContentComponent* contentComponent = nullptr;
    };

private:
    std::unique_ptr<FerroluxPluginHolder> holder;
    TextButton outputDeviceButton { "Output Device..." };
    DecoratorConstrainer decoratorConstrainer;

    void buttonClicked (Button*) override;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerroluxWindow)
};

/** The window's content: the processor's editor, re-fitted whenever the editor changes size,
    under a notice while no audio device is open. */
class FerroluxWindow::MainContentComponent : public Component,
                                             private Value::Listener,
                                             private Button::Listener,
                                             private ComponentListener,
                                             private ChangeListener
{
public:
    explicit MainContentComponent (FerroluxWindow& owner);
    ~MainContentComponent() override;

    void resized() override;
    Rectangle<int> getSizeToContainEditor() const;
    void updateNotification();
    /** Sets this component to the size that holds the editor (nothing without an editor). */
    void fitToEditor();
    AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    FerroluxWindow& getOwnerWindow() noexcept { return ownerWindow; }

    static constexpr int notificationHeight = 30;
    static constexpr auto noDeviceText = "No audio output device is open: nothing can be heard until one is chosen.";

    bool isNotificationShown() const noexcept { return notificationShown; }
    const Component& getNotificationArea() const noexcept { return notificationArea; }

    /** The bar above the editor that says no audio device is open, with a way to the device
        dialog. (The input is always muted in this program, so that is never a notice.) */
    class NotificationArea : public Component
    {
    public:
        explicit NotificationArea (Button::Listener* settingsListener);
        void paint (Graphics&) override;
        void resized() override;
        String getMessage() const { return messageLabel.getText(); }

    private:
        Label messageLabel { "notification", noDeviceText };
        TextButton settingsButton { "Settings..." };
    };

private:
    FerroluxWindow& ownerWindow;
    NotificationArea notificationArea;
    std::unique_ptr<AudioProcessorEditor> editor;
    Value muteInputValue;
    bool notificationShown = false;
    bool keepEditorSize = false;

    void valueChanged (Value&) override;
    void buttonClicked (Button*) override;
    void componentMovedOrResized (Component&, bool wasMoved, bool wasResized) override;
    void changeListenerCallback (ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};

} // namespace juce
