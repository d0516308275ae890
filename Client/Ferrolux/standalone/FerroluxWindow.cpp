/*
 * Builds the program's main window around the processor's editor and keeps the sizes of window,
 * content and editor in step. The window makes the plugin holder first, then a content component
 * that takes its editor from the holder's processor. Size changes travel both ways: a resize of
 * the window passes through the decorating constrainer and the content's layout to the editor,
 * while a resize of the editor makes the content fit itself around it. Device changes reach the
 * content as change messages and show or hide the notice bar. On destruction the content must go
 * before the holder, whose processor and device manager it still uses.
 */
#include "standalone/FerroluxWindow.h"

namespace juce
{

namespace
{
    // Marks a coordinate as not stored. A window really left at -100 on either axis is therefore
    // centred at the next start.
    constexpr int unsetPosition = -100;
}

FerroluxWindow::FerroluxWindow (const String& title, Colour backgroundColour, PropertySet* settings,
                                const String& preferredDefaultDeviceName, const Array<PluginInOuts>& channels,
                                FerroluxPluginHolder::DeviceManagerPreparer prepareDeviceManager)
    : DocumentWindow (title, backgroundColour, DocumentWindow::minimiseButton | DocumentWindow::closeButton)
{
    setConstrainer (&decoratorConstrainer);
    setTitleBarButtonsRequired (DocumentWindow::minimiseButton | DocumentWindow::closeButton, false);

    Component::addAndMakeVisible (outputDeviceButton);
    outputDeviceButton.addListener (this);
    outputDeviceButton.setTriggeredOnMouseDown (true);

    // The holder comes before the content, whose constructor already reads the holder's processor
    // and device manager.
    holder = std::make_unique<FerroluxPluginHolder> (settings, preferredDefaultDeviceName, channels,
                                                     std::move (prepareDeviceManager));

    // The window owns the content through setContentOwned, and the constrainer keeps just a raw
    // pointer, which the destructor clears. Until that pointer is set, checkBounds applies the
    // plain JUCE limits.
    auto* content = new MainContentComponent (*this);
    decoratorConstrainer.contentComponent = content;
    setContentOwned (content, true);

    // Must follow setContentOwned, which sizes the window to its content: getInitialBounds places
    // the window by its current width and height.
    setBoundsConstrained (getInitialBounds());

    if (auto* editor = holder->processor->getActiveEditor())
        setResizable (editor->isResizable(), false);
}

FerroluxWindow::~FerroluxWindow()
{
    // A refit queued by parentSizeChanged must not run on a window that is being taken down.
    cancelPendingUpdate();

    if (auto* settings = holder->settings)
    {
        settings->setValue ("windowX", getX());
        settings->setValue ("windowY", getY());
    }

    holder->stopPlaying();

    // The output-device dialog (and whatever else is modal) goes before the holder: it listens to
    // the holder's device manager.
    holder->closeAudioSettingsDialog();

    if (auto* modal = ModalComponentManager::getInstanceWithoutCreating())
        modal->cancelAllModalComponents();

    // Deletes the content and with it the editor. Its destructor calls the holder's device manager
    // and processor, so the holder is released after this.
    clearContentComponent();
    decoratorConstrainer.contentComponent = nullptr;
    holder = nullptr;
}

Rectangle<int> FerroluxWindow::placeInitialBounds (int x, int y, int w, int h,
                                                   Rectangle<int> userAreaForRect, Rectangle<int> mainUserArea)
{
    if (x != unsetPosition && y != unsetPosition)
    {
        // Example: in a user area from 0 to 1920, a window 400 wide stored at x = 1800 is limited
        // to 1920 - 400 = 1520. If the window is wider than the area, jmax raises the upper limit
        // to the left edge, so the range stays valid and the window starts there.
        const auto& u = userAreaForRect;
        return { jlimit (u.getX(), jmax (u.getX(), u.getRight() - w), x),
                 jlimit (u.getY(), jmax (u.getY(), u.getBottom() - h), y), w, h };
    }

    // No main display reported (no screen at all): the window starts at the origin.
    if (mainUserArea.isEmpty())
        return { 0, 0, w, h };

    const auto& u = mainUserArea;
    return { u.getX() + u.getWidth() / 2 - w / 2, u.getY() + u.getHeight() / 2 - h / 2, w, h };
}

Rectangle<int> FerroluxWindow::getInitialBounds() const
{
    auto x = unsetPosition, y = unsetPosition;

    if (auto* settings = holder->settings)
    {
        x = settings->getIntValue ("windowX", unsetPosition);
        y = settings->getIntValue ("windowY", unsetPosition);
    }

    const auto& displays = Desktop::getInstance().getDisplays();
    const auto w = getWidth(), h = getHeight();
    Rectangle<int> mainArea, rectArea;

    if (auto* main = displays.getPrimaryDisplay())
        mainArea = main->userArea;

    // The stored position counts only as a pair. With one coordinate unset no display is looked
    // up, and placeInitialBounds centres the window.
    if (x != unsetPosition && y != unsetPosition)
    {
        if (auto* display = displays.getDisplayForRect ({ x, y, w, h }))
            rectArea = display->userArea;
        else
            x = y = unsetPosition;   // no display at all: centred like a first start
    }

    return placeInitialBounds (x, y, w, h, rectArea, mainArea);
}

Rectangle<int> FerroluxWindow::outputDeviceButtonBounds (int windowWidth, int titleBarHeight)
{
    // Example: a window 1000 wide with a title bar 26 high gives x 800 to 910 and y 3 to 25,
    // leaving 90 pixels to the right for the title-bar buttons.
    return { windowWidth - 200, 3, 110, titleBarHeight - 4 };
}

void FerroluxWindow::resized()
{
    DocumentWindow::resized();
    outputDeviceButton.setBounds (outputDeviceButtonBounds (getWidth(), getTitleBarHeight()));
}

void FerroluxWindow::parentSizeChanged()
{
    DocumentWindow::parentSizeChanged();

    // A new desktop scale keeps the window's pixels and so changes its size in the editor's
    // units; the editor keeps its own size and the window follows it after the change.
    triggerAsyncUpdate();
}

void FerroluxWindow::handleAsyncUpdate()
{
    refitToEditor();
}

void FerroluxWindow::refitToEditor()
{
    auto* content = dynamic_cast<MainContentComponent*> (getContentComponent());

    if (content == nullptr || content->getEditor() == nullptr)
        return;

    content->fitToEditor();
    // The content's size excludes the title bar and window border, so these are added back to get
    // the window's size.
    const auto border = getContentComponentBorder();
    setSize (content->getWidth() + border.getLeftAndRight(), content->getHeight() + border.getTopAndBottom());

    // A larger scale may push the window past the edge of its display: move it back on.
    if (auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
    {
        const auto& area = display->userArea;
        setTopLeftPosition (jlimit (area.getX(), jmax (area.getX(), area.getRight() - getWidth()), getX()),
                            jlimit (area.getY(), jmax (area.getY(), area.getBottom() - getHeight()), getY()));
    }
}

void FerroluxWindow::closeButtonPressed()
{
    // Stored while the processor still exists, since the quit request may lead to the window and
    // its holder being deleted.
    holder->savePluginState();

    if (onQuit)
        onQuit();
}

void FerroluxWindow::buttonClicked (Button*)
{
    holder->showAudioSettingsDialog();
}

//==============================================================================
void FerroluxWindow::DecoratorConstrainer::checkBounds (Rectangle<int>& bounds, const Rectangle<int>& previousBounds,
                                                        const Rectangle<int>& limits, bool isStretchingTop,
                                                        bool isStretchingLeft, bool isStretchingBottom,
                                                        bool isStretchingRight)
{
    auto* wrapped = getWrappedConstrainer();

    if (wrapped == nullptr)
    {
        ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                 isStretchingBottom, isStretchingRight);
        return;
    }

    // JUCE 7.0.5 has no bordered constrainer: take the border off, let the editor's constrainer
    // decide, put the border back, and keep the window where it was asked to be.
    const auto border = getAdditionalBorder();
    // Kept because the wrapped constrainer may move the rectangle as well as resize it; its size
    // is used, but the position is taken from here.
    const auto requested = bounds;

    // Example: with a border of 10 left and right, a window 820 wide is offered to the editor's
    // constrainer as 800. If that answers 780, the window becomes 800 wide.
    border.subtractFrom (bounds);
    wrapped->checkBounds (bounds, border.subtractedFrom (previousBounds), limits, isStretchingTop, isStretchingLeft,
                          isStretchingBottom, isStretchingRight);
    border.addTo (bounds);
    bounds = bounds.withPosition (requested.getPosition());

    // The edge opposite the dragged one has to stay still. Dragging the top with the old bottom at
    // 700 and an allowed height of 500 puts the top at 200. Each axis is handled separately, so
    // corner drags work too.
    if (isStretchingTop && ! isStretchingBottom)
        bounds = bounds.withBottomY (previousBounds.getBottom());

    if (! isStretchingTop && isStretchingBottom)
        bounds = bounds.withY (previousBounds.getY());

    if (isStretchingLeft && ! isStretchingRight)
        bounds = bounds.withRightX (previousBounds.getRight());

    if (! isStretchingLeft && isStretchingRight)
        bounds = bounds.withX (previousBounds.getX());
}

ComponentBoundsConstrainer* FerroluxWindow::DecoratorConstrainer::getWrappedConstrainer() const
{
    if (contentComponent != nullptr)
        if (auto* editor = contentComponent->getEditor())
            return editor->getConstrainer();

    return nullptr;
}

BorderSize<int> FerroluxWindow::DecoratorConstrainer::getAdditionalBorder() const
{
    if (contentComponent == nullptr)
        return {};

    auto& window = contentComponent->getOwnerWindow();
    BorderSize<int> frame;

    // Without a peer, or while the peer doesn't know its frame yet, the native frame counts as
    // zero.
    if (auto* peer = window.getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;

    return frame.addedTo (window.getContentComponentBorder());
}

//==============================================================================
FerroluxWindow::MainContentComponent::MainContentComponent (FerroluxWindow& owner)
    : ownerWindow (owner), notificationArea (this)
{
    auto& holder = *owner.getPluginHolder();
    editor.reset (holder.processor->createEditorIfNeeded());
    muteInputValue.referTo (holder.getMuteInputValue());

    if (editor != nullptr)
    {
        editor->addComponentListener (this);
        // Called by hand to size the content to the editor before the editor is added to it.
        componentMovedOrResized (*editor, false, true);
        addAndMakeVisible (*editor);
    }

    addChildComponent (notificationArea);

    if (holder.getProcessorHasPotentialFeedbackLoop())
        muteInputValue.addListener (this);

    holder.deviceManager.addChangeListener (this);
    // Sets the first state of the notice, as the change listener reports later changes alone.
    updateNotification();
}

FerroluxWindow::MainContentComponent::~MainContentComponent()
{
    ownerWindow.getPluginHolder()->deviceManager.removeChangeListener (this);

    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        // The processor keeps a pointer to its active editor and must drop it before the editor is
        // deleted.
        ownerWindow.getPluginHolder()->processor->editorBeingDeleted (editor.get());
        editor = nullptr;
    }
}

Rectangle<int> FerroluxWindow::MainContentComponent::getSizeToContainEditor() const
{
    // Measured in this component's coordinates, so the editor's transform counts: 800 by 600
    // scaled by 1.5 gives 1200 by 900.
    if (editor != nullptr)
        return getLocalArea (editor.get(), editor->getLocalBounds());

    return {};
}

void FerroluxWindow::MainContentComponent::fitToEditor()
{
    if (editor != nullptr)
    {
        const auto area = getSizeToContainEditor();
        setSize (area.getWidth(), area.getHeight() + (notificationShown ? notificationHeight : 0));
    }
}

void FerroluxWindow::MainContentComponent::updateNotification()
{
    // Without a device the program runs but plays nothing; the window says so.
    notificationShown = ownerWindow.getPluginHolder()->deviceManager.getCurrentAudioDevice() == nullptr;
    notificationArea.setVisible (notificationShown);
    fitToEditor();
    // setSize triggers a layout just when the size differs, so the bar and editor are laid out
    // here in any case.
    resized();
}

void FerroluxWindow::MainContentComponent::changeListenerCallback (ChangeBroadcaster*)
{
    // The device manager also reports changes that leave a device open, such as a switch to
    // another one; these need no new layout.
    if (notificationShown != (ownerWindow.getPluginHolder()->deviceManager.getCurrentAudioDevice() == nullptr))
        updateNotification();
}

void FerroluxWindow::MainContentComponent::valueChanged (Value& value)
{
    // The value is read and dropped: the notice depends on the device alone.
    ignoreUnused ((bool) value.getValue());
    updateNotification();
}

void FerroluxWindow::MainContentComponent::buttonClicked (Button*)
{
    ownerWindow.getPluginHolder()->showAudioSettingsDialog();
}

void FerroluxWindow::MainContentComponent::componentMovedOrResized (Component&, bool, bool)
{
    // fitToEditor can call resized(), which would otherwise set the editor's size again in answer
    // to the editor's own change. The flag limits it to moving the editor, and the old value
    // returns on leaving the scope.
    const ScopedValueSetter<bool> refitting (keepEditorSize, true);
    fitToEditor();
}

void FerroluxWindow::MainContentComponent::resized()
{
    if (editor == nullptr)
        return;

    auto r = getLocalBounds();

    if (notificationShown)
        notificationArea.setBounds (r.removeFromTop (notificationHeight));

    // The editor's position is set before its transform applies, hence the inverse. Below the
    // 30-pixel bar at scale 1.5 the position is (0, 20), which the transform draws at (0, 30).
    const auto topLeft = r.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());

    // An editor of fixed size is never squeezed into whatever the window has left; the window
    // is fitted to it instead.
    if (keepEditorSize || ! editor->isResizable())
        editor->setTopLeftPosition (topLeft.roundToInt());
    else
        editor->setBoundsConstrained (editor->getLocalArea (this, r.toFloat()).withPosition (topLeft).toNearestInt());
}

//==============================================================================
FerroluxWindow::MainContentComponent::NotificationArea::NotificationArea (Button::Listener* settingsListener)
{
    // An opaque component must fill its whole area; paint() does so with the bottom line and the
    // rest above it.
    setOpaque (true);
    messageLabel.setColour (Label::textColourId, Colours::black);
    settingsButton.addListener (settingsListener);
    addAndMakeVisible (messageLabel);
    addAndMakeVisible (settingsButton);
}

void FerroluxWindow::MainContentComponent::NotificationArea::paint (Graphics& g)
{
    auto r = getLocalBounds();
    g.setColour (Colours::darkgoldenrod);
    g.fillRect (r.removeFromBottom (1));
    g.setColour (Colours::lightgoldenrodyellow);
    g.fillRect (r);
}

void FerroluxWindow::MainContentComponent::NotificationArea::resized()
{
    // Example: a bar of 800 by 30 leaves 790 by 20 inside the margin, of which the button takes 70
    // and the message 720.
    auto r = getLocalBounds().reduced (5);
    settingsButton.setBounds (r.removeFromRight (70));
    messageLabel.setBounds (r);
}

} // namespace juce
