#include "panels/units/PanelClasses.h"

#include "panels/units/API_5500.h"
#include "panels/units/BB_HG2.h"
#include "panels/units/BM_PEQ.h"
#include "panels/units/EL_DIST.h"
#include "panels/units/MA_MAPA.h"
#include "panels/units/MA_VAMU.h"
#include "panels/units/PU_EQP1A.h"
#include "panels/units/SSL_4000.h"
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
        entry<API_5500> ("API_5500"),
        entry<BB_HG2> ("BB_HG2"),
        entry<EL_DIST> ("EL_DIST"),
        entry<MA_VAMU> ("MA_VAMU"),
        entry<PU_EQP1A> ("PU_EQP1A"),
        entry<BM_PEQ> ("BM_PEQ"),
        entry<MA_MAPA> ("MA_MAPA"),
        entry<SSL_4000> ("SSL_4000"),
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
