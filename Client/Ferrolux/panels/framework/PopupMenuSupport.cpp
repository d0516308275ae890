/*
 * Finds the parent component for a popup menu and nudges an open menu once the pointer comes to
 * rest on it. A 15 ms timer feeds the pointer position to PointerRestDetector, which reports a
 * rest once, and the menu window then gets two made-up mouse moves, one 3 pixels aside and one
 * back. PopupMenuRestFix deletes itself along with its window, so it must be created with new.
 */
#include "panels/framework/PopupMenuSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

juce::Component* getPopupMenuParent (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;

    if (juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_AAX)
        return nullptr;

    if (component->getParentComponent() == nullptr)
        return component;

    // The nearest enclosing editor wins; without one, the top-level component is used.
    for (auto* c = component->getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::AudioProcessorEditor*> (c) != nullptr)
            return c;

    return component->getTopLevelComponent();
}

bool PointerRestDetector::update (juce::Point<float> position, juce::uint32 nowMs, bool buttonDown)
{
    if (buttonDown)
    {
        // A press counts as a rest already reported, so nothing is reported after the release
        // until the pointer has moved.
        rested = true;
        return false;
    }

    // Measured from the last accepted position, not the last poll, so a slow drift still adds up
    // to a move.
    if (lastPosition.getDistanceFrom (position) > 2.0f)
    {
        lastPosition = position;
        lastMoveTime = nowMs;
        rested = false;
        return false;
    }

    // After a move at 1000 ms, a poll at 1030 gives false and one at 1040 true. The unsigned
    // difference stays right when the counter wraps.
    if (rested || nowMs - lastMoveTime < 40)
        return false;

    rested = true;
    return true;
}

PopupMenuRestFix::PopupMenuRestFix (juce::Component& menuWindow)
    : window (&menuWindow),
      detector (getPointerPosition())
{
    window->addComponentListener (this);
    startTimer (15);
}

PopupMenuRestFix::~PopupMenuRestFix()
{
    stopTimer();

    if (window != nullptr)
        window->removeComponentListener (this);
}

juce::Point<float> PopupMenuRestFix::getPointerPosition()
{
    // The raw position is in physical pixels; getScreenPosition would already be divided by
    // the global scale, and dividing that again put the moves on the wrong row.
    const auto position = juce::Desktop::getInstance().getMainMouseSource().getRawScreenPosition();
    const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();

    if (juce::approximatelyEqual (scale, 1.0f))
        return position;

    return position / scale;
}

void PopupMenuRestFix::componentBeingDeleted (juce::Component& component)
{
    stopTimer();
    component.removeComponentListener (this);
    // Cleared so that the destructor does not unregister a second time. No member may be touched
    // after the delete.
    window = nullptr;
    delete this;
}

void PopupMenuRestFix::timerCallback()
{
    if (window == nullptr || ! window->isShowing())
        return;

    const auto p = getPointerPosition();
    const auto buttonDown = juce::Desktop::getInstance().getMainMouseSource().getCurrentModifiers().isAnyMouseButtonDown()
                            || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();

    if (! detector.update (p, juce::Time::getMillisecondCounter(), buttonDown))
        return;

    const auto q = window->getLocalPoint (nullptr, p);

    // The detector has already spent this rest, so a pointer outside the window has to move before
    // another is reported.
    if (! window->reallyContains (q.roundToInt(), true))
        return;

    // Goes left unless that leaves the window: at x = 1 the left point would be -2, so the move
    // goes to 4.
    const auto dx = window->reallyContains (juce::Point<float> (q.x - 3.0f, q.y).roundToInt(), true) ? -3.0f : 3.0f;
    juce::Component::SafePointer<juce::Component> safeWindow (window);
    sendMouseMove ({ q.x + dx, q.y });

    // The first move may delete the window and this object with it, so the local pointer is tested
    // before the member is read.
    if (safeWindow != nullptr && window != nullptr)
        sendMouseMove (q);
}

void PopupMenuRestFix::sendMouseMove (juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(),
                                  position,
                                  juce::ModifierKeys::currentModifiers,
                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  window,
                                  window,
                                  now,
                                  position,
                                  now,
                                  0,
                                  false);
    window->mouseMove (event);
}
