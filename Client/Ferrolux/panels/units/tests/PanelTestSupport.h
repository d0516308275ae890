#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/PanelWidgets.h"
#include "testing/SessionFixture.h"

#include <utility>
#include <vector>

/** Collects the log lines written while it lives (it stands in for the current logger). */
class LogCapture : public juce::Logger
{
public:
    LogCapture();
    ~LogCapture() override;

    void logMessage (const juce::String& message) override;

    juce::StringArray lines;

private:
    juce::Logger* previous = nullptr;
};

/** The (unit, control index) of every SET_CONTROL the sink recorded, in order. */
std::vector<std::pair<int, int>> sentControls (const RecordingSink& sink);

/** Moves a bound widget to another value with notification: a slider to the other end of
    its range, a button to the other state. */
void moveWidget (juce::Component& widget);

/** The parameter id a widget is bound to ("" when none). */
juce::String parameterIdOf (const juce::Component* widget);

/** The parameter index of the widget in the panel's list, or -1. */
int parameterIndexOf (const EquipComp& panel, const juce::Component* widget);

/** Every widget under the panel (its tab pages included, shown or not) that is bound to
    one of the unit's parameters, with that parameter's index, in child order. */
std::vector<std::pair<int, juce::Component*>> boundDescendants (const EquipComp& panel);

/** Writes an image into the test-artefact folder as a PNG. */
bool saveArtefact (const juce::Image& image, const juce::String& fileName);

/** Stacks captioned renders into one contact sheet and writes it into the test-artefact folder. */
bool saveContactSheet (const std::vector<std::pair<juce::String, juce::Image>>& shots, const juce::String& fileName);

/** A panel's engines, for tests that walk its rows. */
template <class Panel>
std::vector<PanelWidgets*> enginesOf (EquipComp& panel)
{
    return { &dynamic_cast<Panel&> (panel).widgets };
}
