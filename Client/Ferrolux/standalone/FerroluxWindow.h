#pragma once

#include "standalone/FerroluxPluginHolder.h"

namespace juce
{

/** The standalone program's main window: the processor's editor as content, the title-bar
    button "Output Device...", the window position kept in the settings. Message thread. */
class FerroluxWindow : public DocumentWindow,
                       private Button::Listener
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
    virtual FerroluxPluginHolder* getPluginHolder() { return holder.get(); }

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerroluxWindow)
};

/** The window's content: the processor's editor, re-fitted whenever the editor changes size. */
class FerroluxWindow::MainContentComponent : public Component,
                                             private Value::Listener,
                                             private Button::Listener,
                                             private ComponentListener
{
public:
    explicit MainContentComponent (FerroluxWindow& owner);
    ~MainContentComponent() override;

    void resized() override;
    Rectangle<int> getSizeToContainEditor() const;
    void updateNotification();
    AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    FerroluxWindow& getOwnerWindow() noexcept { return ownerWindow; }

    /** The muted-input notice; it is never shown in this program. */
    class NotificationArea : public Component
    {
    public:
        explicit NotificationArea (Button::Listener* settingsListener);
        void paint (Graphics&) override;
        void resized() override;

    private:
        Label messageLabel { "notification", "Audio input is muted to avoid feedback loop" };
        TextButton settingsButton { "Settings..." };
    };

private:
    FerroluxWindow& ownerWindow;
    NotificationArea notificationArea;
    std::unique_ptr<AudioProcessorEditor> editor;
    Value muteInputValue;
    bool notificationShown = false;
    bool keepEditorSize = false;

    /** Sets this component to the size that holds the editor (nothing without an editor). */
    void fitToEditor();
    void valueChanged (Value&) override;
    void buttonClicked (Button*) override;
    void componentMovedOrResized (Component&, bool wasMoved, bool wasResized) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};

} // namespace juce
