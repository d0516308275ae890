#include "panels/units/PanelClasses.h"

#include "panels/units/UA_1176.h"

namespace
{
    template <class Panel>
    constexpr PanelClass entry (const char* model)
    {
        return { model, Panel::backgroundFile, &makePanel<Panel> };
    }

    constexpr PanelClass classes[] = {
        entry<UA_1176> ("UA_1176"),
    };
}

std::span<const PanelClass> panelClasses() noexcept
{
    return classes;
}

const PanelClass* findPanelClass (const juce::String& model) noexcept
{
    for (const auto& c : classes)
        if (model == c.model)
            return &c;

    return nullptr;
}

std::unique_ptr<EquipComp> createUnitPanel (const juce::String& model,
                                            Session& session,
                                            std::shared_ptr<Equip> unit,
                                            const AudioParameter::ParamList& params)
{
    if (const auto* c = findPanelClass (model))
        return createPanelGuarded (c->model, c->background, c->create, session, std::move (unit), params);

    return {};
}
