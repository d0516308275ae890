/*
 * Turns a unit's model id into its panel. A call to create first looks the id up in modelIds, then
 * fetches the parameters, and then tries the sources in a fixed order: the picture-only rows, the
 * two models whose constructors take choosers, the extra rows, and last createUnitPanel. The
 * tables are constant, so nothing is remembered here between calls. A new model has to be in
 * modelIds as well as in one of these sources, because an id that is not listed is turned away
 * first.
 */
#include "editor/PanelFactory.h"

#include "editor/ImageOnlyPanels.h"
#include "panels/framework/PanelCreation.h"
#include "panels/units/reverbs/BRIC_M7.h"
#include "panels/units/PanelClasses.h"
#include "panels/units/RND_SUM.h"
#include "panels/units/RND_5057.h"
#include "panels/units/reverbs/TC_M5000.h"
#include "session/Equip.h"
#include "session/Session.h"


namespace PanelFactory
{
    // The size is fixed by the header as well, so a new id means raising 97 in both places. Too
    // many entries do not compile, but too few do, and leave null pointers at the end.
    const std::array<const char*, 97> modelIds {
        "LYNX_LOOP", "AA_LOOP", "AA_ORION", "AA_GAL", "SSL_GCOMP", "SSL_4000", "SM_C2", "LG_AR1",
        "API_5500", "BB_HG2", "EL_DIST", "MA_VAMU", "PU_EQP1A", "BM_PEQ", "UA_1176", "UA_LA2A",
        "WA_EQPWA", "LTL_SB", "SSL_FUSION", "NEVE_33609N", "HD_BG2", "CH_KOMP", "DA_FET3", "DA_COMP2",
        "IA_LH95", "ALT_1567A", "ALT_RS124", "CHAND_LTD2", "NEVE_1057", "NEVE_1058", "NEVE_1064",
        "NEVE_2057", "PYE_LIM", "EU_LOOP", "TT_CL1B", "FR_LOOP", "STR_1660", "SPL_VIT", "DBX_165A",
        "RND_MBP", "BRIC_M7", "MA_MAPA", "INFRA_CON", "MA_VAMSTR", "ETEC_DK", "MAAG_K", "DANG_BAX",
        "INFRA_TRANS", "GT_GLORY", "OVER_3706", "ELY_ALPHA", "RND_MBC", "GYRAF_G24", "SSL_BUSPLUS",
        "FR_315", "FA_TMEQ", "TC_CV", "CS_HEDD", "MY_ADDA", "WAVES_L2", "PAC_MICRO", "MA_VAMU_V9",
        "AV_VT737SP", "DOL_A361", "TC_M5000", "AD_HAM2", "EAR_825Q", "GR_MAQ2NV", "IC_EE", "MAS_MEA2",
        "MAS_MLA2", "RND_MBT", "RND_SUM", "ELY_XFILT", "TEG_CREME", "TEG_MAG2", "RND_NEWT", "HA_ZULU",
        "RND_5254", "PDL1", "MA_ELOPP", "AS_BCOMP", "AS_XL305R", "TELE_M15", "RND_542", "WESA_NG",
        "ELY_XMAX", "UA_2_1176", "BM_LIM2", "AS_ECOMP", "RND_OPFET", "LOOP_SA", "API_2500P", "CHAND_CB",
        "WA_T805", "BIN_603M", "RND_5057"
    };

    namespace
    {
        using ImageOnlyMaker = std::unique_ptr<EquipComp> (*) (Session&, std::shared_ptr<Equip>);

        struct ImageOnlyRow
        {
            const char* model;
            const char* background;
            ImageOnlyMaker make;
        };

        // Gives every panel class the same plain function signature, so that constructors of
        // different types can sit behind one pointer type in a table.
        template <class Panel>
        std::unique_ptr<EquipComp> makeImageOnly (Session& session, std::shared_ptr<Equip> unit)
        {
            return std::make_unique<Panel> (session, std::move (unit));
        }

        // Takes the picture from the class itself, so that table and panel share one path;
        // backgroundFile must be a compile-time constant for the constexpr table.
        template <class Panel>
        constexpr ImageOnlyRow imageOnly (const char* model)
        {
            return { model, Panel::backgroundFile, &makeImageOnly<Panel> };
        }

        constexpr ImageOnlyRow imageOnlyRows[] = {
            imageOnly<LYNX_LOOP> ("LYNX_LOOP"), imageOnly<AA_LOOP> ("AA_LOOP"),
            imageOnly<AA_ORION> ("AA_ORION"),   imageOnly<AA_GAL> ("AA_GAL"),
            imageOnly<EU_LOOP> ("EU_LOOP"),     imageOnly<FR_LOOP> ("FR_LOOP"),
            imageOnly<MY_ADDA> ("MY_ADDA"),     imageOnly<WAVES_L2> ("WAVES_L2"),
            imageOnly<PAC_MICRO> ("PAC_MICRO"), imageOnly<DOL_A361> ("DOL_A361"),
        };

        // The returned pointer refers to the constant table, so the caller may keep it; null means
        // that the model has no picture-only row.
        const ImageOnlyRow* findImageOnly (const juce::String& model) noexcept
        {
            for (const auto& row : imageOnlyRows)
                if (model == row.model)
                    return &row;

            return nullptr;
        }

        // Models with controls whose class is not (yet) in the shared class table.
        struct ExtraRow
        {
            const char* model;
            const char* background;
            PanelCreator create;
        };

        const ExtraRow extraRows[] = {
            { "BRIC_M7", "BRIC_M7/bricasti_bg_midi.jpg", &makePanel<BRIC_M7> },
            { "TC_M5000", "TC_M5000/tc_m5000_interface.jpg", &makePanel<TC_M5000> },
        };
    }

    // A linear search: the first entry, LYNX_LOOP, gives 0 and the last, RND_5057, gives 96.
    int indexOf (const juce::String& model) noexcept
    {
        for (size_t i = 0; i < modelIds.size(); ++i)
            if (model == modelIds[i])
                return (int) i;

        return -1;
    }

    bool isImageOnly (const juce::String& model) noexcept
    {
        return findImageOnly (model) != nullptr;
    }

    std::unique_ptr<EquipComp> create (Session& session, std::shared_ptr<Equip> unit,
                                       juce::ComboBox* linkChooser, juce::ComboBox* midSideChooser)
    {
        if (unit == nullptr)
            return {};

        const auto index = indexOf (unit->getModel());

        if (index < 0)
            return {};

        const juce::String model (modelIds[(size_t) index]);
        // Looked up by the unit's name, not its model, so that two units of one model can have
        // separate parameters.
        const auto& params = session.getEquipParams (unit->getName());

        // The maker gets a copy of the shared pointer, since unit itself is also passed to
        // createPanelGuarded.
        if (const auto* row = findImageOnly (model))
            return createPanelGuarded (model, row->background,
                                       [&] { return row->make (session, unit); },
                                       session, unit);

        if (model == "RND_SUM")
            return createPanelGuarded (model, RND_SUM::backgroundFile,
                                       [&]() -> std::unique_ptr<EquipComp>
                                       { return std::make_unique<RND_SUM> (session, unit, linkChooser, midSideChooser, params); },
                                       session, unit);

        if (model == "RND_5057")
            return createPanelGuarded (model, RND_5057::backgroundFile,
                                       [&]() -> std::unique_ptr<EquipComp>
                                       { return std::make_unique<RND_5057> (session, unit, midSideChooser, params); },
                                       session, unit);

        for (const auto& row : extraRows)
            if (model == row.model)
                return createPanelGuarded (model, row.background, row.create, session, unit, params);

        // Moving is possible here because params was fetched earlier and nothing reads unit
        // afterwards.
        return createUnitPanel (model, session, std::move (unit), params);
    }
}
