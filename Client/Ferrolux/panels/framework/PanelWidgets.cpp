#include "panels/framework/PanelWidgets.h"

#include "session/Equip.h"
#include "panels/framework/Indicator.h"
#include "session/Session.h"
#include "panels/framework/SliderContinuous.h"
#include "panels/framework/SliderDiscrete.h"
#include "panels/framework/SliderTextBox.h"
#include "panels/framework/SwitchCustom.h"
#include "panels/framework/SwitchDiscrete.h"

#include <stdexcept>

namespace
{
    std::unique_ptr<juce::Component> makeWidget (juce::AudioProcessorValueTreeState& tree, const juce::String& id, const PanelControl& row)
    {
        const juce::String image (row.image != nullptr ? row.image : "");

        switch (row.kind)
        {
            case PanelWidgetKind::continuous:     return std::make_unique<SliderContinuous> (tree, id, image, row.frames);
            case PanelWidgetKind::discrete:       return std::make_unique<SliderDiscrete> (tree, id, image, row.frames);
            case PanelWidgetKind::switchDiscrete: return std::make_unique<SwitchDiscrete> (tree, id, image, row.frames);
            case PanelWidgetKind::twoState:       return std::make_unique<SwitchCustom> (tree, id, image);
            case PanelWidgetKind::textBox:        return std::make_unique<SliderTextBox> (tree, id);
        }

        return {};
    }

    juce::Point<int> naturalSize (const juce::Component& c)
    {
        if (auto* slider = dynamic_cast<const SliderCustom*> (&c))
            return { slider->getFrameWidth(), slider->getFrameHeight() };

        if (auto* sw = dynamic_cast<const SwitchCustom*> (&c))
            return { sw->getImage().getWidth(), sw->getImage().getHeight() / 2 };

        return { 80, 40 };
    }
}

PanelWidgets::PanelWidgets (juce::Component& panelToUse,
                            Session& session,
                            const AudioParameter::ParamList& params,
                            std::span<const PanelControl> controlTable,
                            std::span<const PanelMeter> meterTable)
    : panel (panelToUse),
      controlRows (controlTable.begin(), controlTable.end()),
      meterRows (meterTable.begin(), meterTable.end())
{
    auto& tree = session.getParameterTree();

    for (const auto& row : controlRows)
    {
        if (row.index < 0)
            throw std::out_of_range ("panel control with a negative parameter index");

        auto* parameter = params.at ((size_t) row.index);

        if (parameter == nullptr)
            throw std::out_of_range ("panel control without a parameter");

        controls.push_back (makeWidget (tree, parameter->getParameterID(), row));
    }

    for (const auto& row : meterRows)
        meters.push_back (std::make_unique<Indicator> (row.meterIndex, row.image != nullptr ? row.image : "", row.frames));

    for (auto& c : controls)
        panel.addAndMakeVisible (*c);

    for (auto& m : meters)
        panel.addAndMakeVisible (*m);
}

PanelWidgets::~PanelWidgets()
{
    while (! meters.empty())
    {
        panel.removeChildComponent (meters.back().get());
        meters.pop_back();
    }

    while (! controls.empty())
    {
        panel.removeChildComponent (controls.back().get());
        controls.pop_back();
    }
}

void PanelWidgets::layout()
{
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto& row = controlRows[i];
        const auto size = row.w > 0 && row.h > 0 ? juce::Point<int> (row.w, row.h) : naturalSize (*controls[i]);
        controls[i]->setBounds (row.x, row.y, size.x, size.y);
    }

    for (size_t i = 0; i < meters.size(); ++i)
        meters[i]->setBounds (meterRows[i].x, meterRows[i].y, meters[i]->getFrameWidth(), meters[i]->getFrameHeight());
}

void PanelWidgets::refreshMeters (const Equip& unit)
{
    for (auto& m : meters)
        m->setValue ((float) unit.meterValues[m->meterIndex]);
}

juce::Component* PanelWidgets::getControl (int row) const noexcept
{
    return juce::isPositiveAndBelow (row, (int) controls.size()) ? controls[(size_t) row].get() : nullptr;
}

juce::Component* PanelWidgets::getControlForIndex (int parameterIndex) const noexcept
{
    for (size_t i = 0; i < controlRows.size(); ++i)
        if (controlRows[i].index == parameterIndex)
            return controls[i].get();

    return nullptr;
}

SliderCustom* PanelWidgets::getSlider (int parameterIndex) const noexcept
{
    return dynamic_cast<SliderCustom*> (getControlForIndex (parameterIndex));
}

juce::Button* PanelWidgets::getButton (int parameterIndex) const noexcept
{
    return dynamic_cast<juce::Button*> (getControlForIndex (parameterIndex));
}

Indicator* PanelWidgets::getMeter (int row) const noexcept
{
    return juce::isPositiveAndBelow (row, (int) meters.size()) ? meters[(size_t) row].get() : nullptr;
}
