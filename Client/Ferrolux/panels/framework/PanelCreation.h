#pragma once

#include "catalogue/AudioParameter.h"
#include "panels/framework/EquipComp.h"

#include <functional>
#include <memory>

class Equip;
class Session;

/** Makes one model's panel: (session, unit record, the unit's parameter list). */
using PanelCreator = std::unique_ptr<EquipComp> (*) (Session&, std::shared_ptr<Equip>, const AudioParameter::ParamList&);

/** The creator of a panel class. */
template <class Panel>
std::unique_ptr<EquipComp> makePanel (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params)
{
    return std::make_unique<Panel> (session, std::move (unit), params);
}

/** Builds a panel for the rack, so that no fault of a panel's construction reaches the
    host: when the creator throws, it logs " panel, could not build <model>: <reason>" once
    and returns a panel that shows only the model's background. Message thread. */
std::unique_ptr<EquipComp> createPanelGuarded (const juce::String& model,
                                               const juce::String& backgroundFile,
                                               PanelCreator creator,
                                               Session& session,
                                               std::shared_ptr<Equip> unit,
                                               const AudioParameter::ParamList& params);

/** The same for a panel whose constructor needs more than the three standard arguments
    (the summing units take their title strip's choosers): build runs under the same guard. */
std::unique_ptr<EquipComp> createPanelGuarded (const juce::String& model,
                                               const juce::String& backgroundFile,
                                               const std::function<std::unique_ptr<EquipComp>()>& build,
                                               Session& session,
                                               std::shared_ptr<Equip> unit);
