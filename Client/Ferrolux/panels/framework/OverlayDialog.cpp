/*
 * Shows a modal dialog as a child that covers its owner's top-level component, instead of opening
 * a window. The showMessage, showConfirm and showChoices variants wrap their callback into a
 * common form taking a button index and a choice index, and pass it to show, which builds the
 * dialog, hides web browsers and enters the modal state. It ends by a button, by dismiss or by the
 * deletion of the top-level component; the closed flag lets just the first of these report a
 * result. The dialog then deletes itself in a later message, and its destructor brings the
 * browsers back.
 */
#include "panels/framework/OverlayDialog.h"

#include "panels/framework/BuiltInImages.h"

#if JUCE_WEB_BROWSER
 #include <juce_gui_extra/juce_gui_extra.h>
#endif

// Plain pointers without ownership: the constructor adds the dialog and the destructor removes it.
juce::Array<OverlayDialog*> OverlayDialog::openDialogs;

namespace
{
    const juce::Colour amber (0xfffdc714);
    const juce::Colour softWhite (0xd9ffffff);
    // Shared by showChoices, which computes the box height from it, and resized, which places the
    // rows.
    constexpr int rowHeight = 28;
}

// Returns null without ever calling the callback when there is no owner. Otherwise the dialog
// manages its own lifetime, so the returned pointer is not the caller's to own and goes stale once
// the dialog has closed.
OverlayDialog* OverlayDialog::show (juce::Component* owner,
                                    const juce::String& title,
                                    const juce::String& message,
                                    const juce::StringArray& buttonTexts,
                                    const juce::StringArray& choiceTexts,
                                    Callback callback,
                                    int width,
                                    int height)
{
    if (owner == nullptr)
        return nullptr;

    auto* top = owner->getTopLevelComponent();
    auto* dialog = new OverlayDialog (title, message, buttonTexts, choiceTexts, std::move (callback), owner, width, height);
    dialog->setVisible (true);
    top->addAndMakeVisible (dialog);
    dialog->setBounds (0, 0, top->getWidth(), top->getHeight());
    dialog->toFront (true);

    // A web browser is a native view that would lie above anything JUCE paints, the dialog
    // included, so it has to be hidden.
    juce::Array<juce::Component*> found;
    findWebBrowsers (*top, found);

    for (auto* browser : found)
    {
        dialog->browsers.add (browser);
        // Hidden browsers are watched as well, since one may be made visible while the dialog is
        // open. Only those visible now go on the list that the destructor restores.
        browser->addComponentListener (dialog);

        if (browser->isVisible())
            dialog->hideComponent (*browser);
    }

    dialog->topLevel = top;
    top->addComponentListener (dialog);
    // Neither focus, a modal callback nor automatic deletion is asked of JUCE: focus is requested
    // below, and closing is handled by this class.
    dialog->enterModalState (false, nullptr, false);

    // Focus waits for a later message, by which time the dialog may be gone, hence the safe
    // pointer.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OverlayDialog> (dialog)]
    {
        if (safe != nullptr && (safe->isShowing() || safe->getPeer() != nullptr))
            safe->grabKeyboardFocus();
    });

    return dialog;
}

OverlayDialog* OverlayDialog::showMessage (juce::Component* owner,
                                           const juce::String& title,
                                           const juce::String& message,
                                           std::function<void()> callback,
                                           int height)
{
    Callback wrapped;

    // An empty callback stays empty instead of being wrapped, because calling an empty
    // std::function throws. Since the indices are dropped, the callback also runs when the message
    // is dismissed without a click.
    if (callback)
        wrapped = [cb = std::move (callback)] (int, int) { cb(); };

    return show (owner, title, message, { "OK" }, {}, std::move (wrapped), 400, height);
}

OverlayDialog* OverlayDialog::showConfirm (juce::Component* owner,
                                           const juce::String& title,
                                           const juce::String& message,
                                           const juce::String& confirmText,
                                           const juce::String& cancelText,
                                           std::function<void (bool)> callback,
                                           int width,
                                           int height)
{
    Callback wrapped;

    if (callback)
        wrapped = [cb = std::move (callback)] (int buttonIndex, int) { cb (buttonIndex == 0); };

    return show (owner, title, message, { confirmText, cancelText }, {}, std::move (wrapped), width, height);
}

OverlayDialog* OverlayDialog::showChoices (juce::Component* owner,
                                           const juce::String& title,
                                           const juce::String& message,
                                           const juce::StringArray& choiceTexts,
                                           const juce::String& firstButtonText,
                                           const juce::String& secondButtonText,
                                           std::function<void (int)> callback,
                                           int width,
                                           int height)
{
    Callback wrapped;

    if (callback)
        wrapped = [cb = std::move (callback)] (int buttonIndex, int choiceIndex)
        {
            // The caller receives the choice index for the first button, -1 for the second and -2
            // for a dismissal.
            cb (buttonIndex == 0 ? choiceIndex : (buttonIndex < 0 ? -2 : -1));
        };

    return show (owner,
                 title,
                 message,
                 { firstButtonText, secondButtonText },
                 choiceTexts,
                 std::move (wrapped),
                 width > 0 ? width : 580,
                 height > 0 ? height : choiceRows (choiceTexts.size()) * rowHeight + 164);
}

// Up to five choices stand in one column; more are split over two, rounded up, so 7 need 4 rows.
int OverlayDialog::choiceRows (int numChoices) noexcept
{
    return numChoices <= 5 ? numChoices : (numChoices + 1) / 2;
}

OverlayDialog::OverlayDialog (const juce::String& title,
                              const juce::String& message,
                              const juce::StringArray& buttonTexts,
                              const juce::StringArray& choiceTexts,
                              Callback callbackToUse,
                              juce::Component* ownerComponent,
                              int width,
                              int height)
    : callback (std::move (callbackToUse)),
      owner (ownerComponent),
      boxWidth (width),
      boxHeight (height)
{
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (juce::Font (16.0f));
    titleLabel.setColour (juce::Label::textColourId, amber);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    messageLabel.setText (message, juce::dontSendNotification);
    messageLabel.setFont (juce::Font (14.0f));
    messageLabel.setColour (juce::Label::textColourId, softWhite);
    messageLabel.setJustificationType (juce::Justification::topLeft);
    messageLabel.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (messageLabel);

    // Taking clicks over its whole area keeps them from the components underneath.
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);

    for (const auto& text : buttonTexts)
    {
        auto* button = buttons.add (new juce::TextButton (text));
        // Focus is kept off the buttons so that Return and Escape arrive at the dialog's own
        // keyPressed.
        button->setWantsKeyboardFocus (false);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    for (const auto& text : choiceTexts)
    {
        auto* choice = choices.add (new juce::ToggleButton (text));
        // A shared group id makes the choices exclusive, so selecting one clears the others.
        choice->setRadioGroupId (1);
        choice->setWantsKeyboardFocus (false);
        choice->setColour (juce::ToggleButton::textColourId, softWhite);
        choice->setColour (juce::ToggleButton::tickColourId, amber);
        choice->onClick = [this] { updateFirstButton(); };
        addAndMakeVisible (choice);
    }

    background = BuiltInImages::dialogBackground();
    // Run once both lists are filled: with choices present and none selected, the first button
    // starts disabled.
    updateFirstButton();
    openDialogs.add (this);
}

OverlayDialog::~OverlayDialog()
{
    // Listeners have to go before the browsers are shown again; otherwise
    // componentVisibilityChanged would hide them at once. Either kind of pointer may have become
    // null in the meantime.
    for (auto& browser : browsers)
        if (auto* c = browser.get())
            c->removeComponentListener (this);

    for (auto& component : hidden)
        if (auto* c = component.get())
            c->setVisible (true);

    openDialogs.removeFirstMatchingValue (this);

    if (auto* top = topLevel.get())
        top->removeComponentListener (this);

    for (auto* button : buttons)
        button->removeListener (this);
}

// With choices on offer, the first button works only once one is selected. Without choices the
// button is left alone.
void OverlayDialog::updateFirstButton()
{
    if (! choices.isEmpty() && ! buttons.isEmpty())
        buttons.getFirst()->setEnabled (getSelectedChoice() >= 0);
}

int OverlayDialog::getSelectedChoice() const
{
    for (int i = 0; i < choices.size(); ++i)
        if (choices.getUnchecked (i)->getToggleState())
            return i;

    return -1;
}

juce::Rectangle<int> OverlayDialog::getBoxBounds() const noexcept
{
    return { getWidth() / 2 - boxWidth / 2, getHeight() / 2 - boxHeight / 2, boxWidth, boxHeight };
}

// Cuts the padded box from the outside in: title, button row, message, then choices. Each cut is
// limited to the height left, so a box that is too small squeezes its parts instead of making them
// negative.
void OverlayDialog::resized()
{
    auto inner = getBoxBounds().reduced (18);
    inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));

    titleLabel.setBounds (inner.removeFromTop (juce::jmin (28, inner.getHeight())));
    inner.removeFromTop (juce::jmin (4, inner.getHeight()));

    juce::Rectangle<int> buttonRow;

    if (! buttons.isEmpty())
    {
        buttonRow = inner.removeFromBottom (juce::jmin (30, inner.getHeight()));
        inner.removeFromBottom (juce::jmin (10, inner.getHeight()));
    }

    if (choices.isEmpty())
    {
        messageLabel.setBounds (inner);
    }
    else
    {
        messageLabel.setBounds (inner.removeFromTop (juce::jmin (40, inner.getHeight())));
        inner.removeFromTop (juce::jmin (6, inner.getHeight()));

        const auto n = choices.size();
        const auto rows = choiceRows (n);
        const auto columns = rows < n ? 2 : 1;
        const auto columnWidth = inner.getWidth() / columns;

        for (int i = 0; i < n; ++i)
            choices.getUnchecked (i)->setBounds (inner.getX() + (i / rows) * columnWidth,
                                                 inner.getY() + (i % rows) * rowHeight,
                                                 columnWidth,
                                                 rowHeight);
    }

    const auto k = buttons.size();

    for (int i = 0; i < k; ++i)
        buttons.getUnchecked (i)->setBounds (buttonRow.getRight() - (100 * (k - 1) + 90) + 100 * i, buttonRow.getY(), 90, 30);
}

void OverlayDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x8c000000));

    const auto box = getBoxBounds();
    juce::DropShadow (juce::Colour (0xff000000), 16, { 0, 10 }).drawForRectangle (g, box);

    if (background.isValid())
    {
        g.drawImage (background, box.toFloat());
    }
    else
    {
        g.setColour (juce::Colour (0xff555555));
        g.fillRect (box);
    }

    g.setColour (juce::Colour (0x99fdc714));
    g.drawRect (box, 1);
}

// Return presses the first button and Escape the last, which are the same one in a plain message.
// With Shift, Ctrl or Alt held, they are treated like other keys.
bool OverlayDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    if (plain && ! buttons.isEmpty())
    {
        if (key.getKeyCode() == juce::KeyPress::returnKey)
        {
            buttons.getFirst()->triggerClick();
            return true;
        }

        if (key.getKeyCode() == juce::KeyPress::escapeKey)
        {
            buttons.getLast()->triggerClick();
            return true;
        }
    }

    // Other keys are offered to the owner and then its parents until one accepts, so the shortcuts
    // of the covered components still work.
    for (auto* c = owner.get(); c != nullptr; c = c->getParentComponent())
        if (c != this && c->keyPressed (key))
            return true;

    return false;
}

// Result and deletion are put off to a later message, because the button is still in the middle of
// its click and deleting the dialog now would destroy it under its own handler.
void OverlayDialog::buttonClicked (juce::Button* button)
{
    const auto index = buttons.indexOf (static_cast<juce::TextButton*> (button));

    if (index < 0 || closed)
        return;

    closed = true;
    auto cb = std::move (callback);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    callback = nullptr;
    const auto choice = getSelectedChoice();

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OverlayDialog> (this), cb = std::move (cb), index, choice]
    {
        // The callback belongs to the lambda and runs even if the dialog has gone. The pointer is
        // checked only afterwards, since the callback itself may bring about the dialog's
        // deletion.
        if (cb)
            cb (index, choice);

        if (auto* dialog = safe.getComponent())
        {
            dialog->exitModalState (index);
            delete dialog;
        }
    });
}

// Closes without a button. Unlike a click, this calls the callback immediately, with button index
// -1; closed is set first, so a dismiss made from inside the callback returns at once.
void OverlayDialog::dismiss()
{
    if (closed)
        return;

    closed = true;

    if (callback)
    {
        auto cb = std::move (callback);
        callback = nullptr;
        cb (-1, getSelectedChoice());
    }

    if (isCurrentlyModal (true))
        exitModalState (0);

    postDeletion();
}

// The safe pointer makes this harmless if the dialog is deleted earlier: it is then null, and
// deleting null does nothing.
void OverlayDialog::postDeletion()
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OverlayDialog> (this)]
    {
        delete safe.getComponent();
    });
}

void OverlayDialog::componentVisibilityChanged (juce::Component& component)
{
    // Hides a browser that turns visible under the dialog. Hiding it triggers this method again,
    // but then isVisible is false and the chain ends.
    if (component.isVisible() && &component != topLevel.get())
        hideComponent (component);
}

void OverlayDialog::componentBeingDeleted (juce::Component& component)
{
    // Browsers report their deletion here too, but only the top-level component's matters. A
    // parent does not delete its child components, so the dialog must see to its own deletion.
    if (&component != topLevel.get() || closed)
        return;

    closed = true;

    if (callback)
    {
        auto cb = std::move (callback);
        callback = nullptr;
        cb (-1, getSelectedChoice());
    }

    postDeletion();
}

void OverlayDialog::hideComponent (juce::Component& component)
{
    component.setVisible (false);

    // A browser can be hidden several times while the dialog is open but is listed once.
    if (! hidden.contains (&component))
        hidden.add (&component);
}

// Searches the tree depth first and does not look inside a browser it has found. In a build
// without browser support it finds nothing.
void OverlayDialog::findWebBrowsers (juce::Component& root, juce::Array<juce::Component*>& found)
{
    for (auto* child : root.getChildren())
    {
       #if JUCE_WEB_BROWSER
        if (dynamic_cast<juce::WebBrowserComponent*> (child) != nullptr)
        {
            found.add (child);
            continue;
        }
       #endif

        findWebBrowsers (*child, found);
    }
}
