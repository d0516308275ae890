#pragma once

#include "panels/framework/EquipComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class Equip;
class Session;

/** The panel of a rack unit by its model id. Used by TitleComp::createEquipPanel. */
namespace PanelFactory
{
    /** Every model with a panel, in the order ids are compared (first equal id decides). */
    extern const std::array<const char*, 97> modelIds;

    /** Index of a model id in modelIds (exact, case-sensitive), or -1. Any thread. */
    int indexOf (const juce::String& model) noexcept;

    /** True for the ten models that show only their picture. */
    bool isImageOnly (const juce::String& model) noexcept;

    /** Builds the unit's panel bound to the parameter list of its instance name (which the
        catalogue creates when missing, also for image-only models). Every model goes through
        the guarded creation: a constructor that throws gives the model's image-only panel
        and one log line. The summing units are given the strip's link and mid/side
        choosers. Empty, without a log line, for a null unit or a model that is not listed
        (or whose class is not registered). Message thread. */
    std::unique_ptr<EquipComp> create (Session& session, std::shared_ptr<Equip> unit,
                                       juce::ComboBox* linkChooser, juce::ComboBox* midSideChooser);
}
