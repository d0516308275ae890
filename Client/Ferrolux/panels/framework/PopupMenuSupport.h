#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The parent component for every popup menu of the program: the nearest plug-in editor
    above the component, else its top-level component (the component itself when it has no
    parent); null, so the menu opens in a window of its own, for a null component or in the
    AAX build. Message thread. */
juce::Component* getPopupMenuParent (juce::Component* component);

/** Decides when a pointer has come to rest: after a move of more than 2 pixels, once it
    has stayed (within 2 pixels) for 40 ms. Each rest is reported once; a mouse button held
    down counts as rested without a report. */
class PointerRestDetector
{
public:
    explicit PointerRestDetector (juce::Point<float> start) : lastPosition (start) {}

    /** One poll; true when this poll completes a rest that should be handled now. */
    bool update (juce::Point<float> position, juce::uint32 nowMs, bool buttonDown);

    bool hasRested() const noexcept { return rested; }

private:
    juce::Point<float> lastPosition;
    juce::uint32 lastMoveTime = 0;
    bool rested = true;
};

/** Watches the pointer while a popup menu window is open; once it has come to rest over the
    menu, sends the window two synthetic moves so the menu updates the item under it.
    It deletes itself with its window. Message thread. */
class PopupMenuRestFix : private juce::Timer,
                         private juce::ComponentListener
{
public:
    explicit PopupMenuRestFix (juce::Component& menuWindow);
    ~PopupMenuRestFix() override;

    /** The pointer's screen position in logical (scale-corrected) coordinates. */
    static juce::Point<float> getPointerPosition();

    /** One step of the rest detector, as the 15 ms timer runs it. */
    void poll() { timerCallback(); }
    bool hasRested() const noexcept { return detector.hasRested(); }

private:
    void timerCallback() override;
    void componentBeingDeleted (juce::Component& component) override;
    void sendMouseMove (juce::Point<float> position);

    juce::Component* window;
    PointerRestDetector detector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupMenuRestFix)
};
