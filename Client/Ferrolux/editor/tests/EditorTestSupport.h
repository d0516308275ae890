#pragma once

#include "panels/framework/MyLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Folder for files that tests keep for people to look at (screenshots). */
juce::File artefactFolder();

/** Paints a component and its children onto a dark editor-like background and writes it as a
    PNG into the artefact folder; returns the image. */
juce::Image renderToArtefact (juce::Component& c, const juce::String& fileName);

/** Runs the message loop for a while: posted calls, async updates and action messages arrive. */
void pumpMessages (int milliseconds);

/** Runs the message loop until the condition holds; false after timeoutMs. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 15000);

/** The child (at any depth) with this component ID, as the type asked for; null when absent. */
template <typename T>
T* findChild (juce::Component& parent, const juce::String& id)
{
    if (parent.getComponentID() == id)
        if (auto* c = dynamic_cast<T*> (&parent))
            return c;

    for (auto* child : parent.getChildren())
        if (auto* found = findChild<T> (*child, id))
            return found;

    return nullptr;
}

/** Opens the label's editor, replaces its text as a user would type it, and ends the edit. */
void typeInto (juce::Label& label, const juce::String& text);

/** Clicks a button the way a user does: through its command message, so a disabled button
    ignores it. */
void click (juce::Button& button);

/** The editor's look and feel as the default while it lives, as the main editor installs it;
    declare it before the components it should dress. */
struct EditorLook
{
    EditorLook() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~EditorLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    MyLookAndFeel lookAndFeel;
};
