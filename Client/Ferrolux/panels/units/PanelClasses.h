#pragma once

#include "panels/framework/PanelCreation.h"

#include <span>

/** One equipment panel class: its model id, its background (what the panel shows when it
    cannot be built) and its creator. */
struct PanelClass
{
    const char* model;
    const char* background;
    PanelCreator create;
};

/** Every panel class, in the order the panels were built. Any thread (constants). */
std::span<const PanelClass> panelClasses() noexcept;

/** The class of a model id, or null. */
const PanelClass* findPanelClass (const juce::String& model) noexcept;

/** The panel of a unit through the guarded creation (an image-only panel when the class
    cannot build it); null for a model without a panel class. Message thread. */
std::unique_ptr<EquipComp> createUnitPanel (const juce::String& model,
                                            Session& session,
                                            std::shared_ptr<Equip> unit,
                                            const AudioParameter::ParamList& params);
