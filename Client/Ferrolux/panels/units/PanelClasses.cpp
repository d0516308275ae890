/*
 * Maps a model id to the code that builds its panel. Each table entry is made at compile time from
 * a panel type, and lookups hand out pointers into that constant table. createUnitPanel() finds
 * the entry and passes its three fields to the guarded creation, so adding a panel takes an
 * include and one table line. The order of the includes has no effect, while the order of the
 * table is what callers of panelClasses() see.
 */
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
#include "panels/units/ALT_1567A.h"
#include "panels/units/ALT_RS124.h"
#include "panels/units/CHAND_LTD2.h"
#include "panels/units/CH_KOMP.h"
#include "panels/units/DA_COMP2.h"
#include "panels/units/DA_FET3.h"
#include "panels/units/DBX_165A.h"
#include "panels/units/HD_BG2.h"
#include "panels/units/IA_LH95.h"
#include "panels/units/LG_AR1.h"
#include "panels/units/LTL_SB.h"
#include "panels/units/NEVE_1057.h"
#include "panels/units/NEVE_1058.h"
#include "panels/units/NEVE_1064.h"
#include "panels/units/NEVE_2057.h"
#include "panels/units/NEVE_33609N.h"
#include "panels/units/PYE_LIM.h"
#include "panels/units/RND_MBP.h"
#include "panels/units/SM_C2.h"
#include "panels/units/SPL_VIT.h"
#include "panels/units/SSL_FUSION.h"
#include "panels/units/SSL_GCOMP.h"
#include "panels/units/STR_1660.h"
#include "panels/units/TT_CL1B.h"
#include "panels/units/UA_LA2A.h"
#include "panels/units/WA_EQPWA.h"
#include "panels/units/AD_HAM2.h"
#include "panels/units/EAR_825Q.h"
#include "panels/units/MAS_MEA2.h"
#include "panels/units/MAS_MLA2.h"
#include "panels/units/IC_EE.h"
#include "panels/units/RND_MBT.h"
#include "panels/units/RND_NEWT.h"
#include "panels/units/RND_5254.h"
#include "panels/units/ELY_XFILT.h"
#include "panels/units/TEG_CREME.h"
#include "panels/units/TEG_MAG2.h"
#include "panels/units/HA_ZULU.h"
#include "panels/units/AS_XL305R.h"
#include "panels/units/AS_BCOMP.h"
#include "panels/units/MA_ELOPP.h"
#include "panels/units/RND_542.h"
#include "panels/units/ELY_XMAX.h"
#include "panels/units/UA_2_1176.h"
#include "panels/units/RND_SUM.h"
#include "panels/units/WESA_NG.h"
#include "panels/units/GR_MAQ2NV.h"
#include "panels/units/PDL1.h"
#include "panels/units/TELE_M15.h"
#include "panels/units/INFRA_CON.h"
#include "panels/units/INFRA_TRANS.h"
#include "panels/units/DANG_BAX.h"
#include "panels/units/MA_VAMSTR.h"
#include "panels/units/ETEC_DK.h"
#include "panels/units/GT_GLORY.h"
#include "panels/units/OVER_3706.h"
#include "panels/units/SSL_BUSPLUS.h"
#include "panels/units/MAAG_K.h"
#include "panels/units/ELY_ALPHA.h"
#include "panels/units/RND_MBC.h"
#include "panels/units/GYRAF_G24.h"
#include "panels/units/FR_315.h"
#include "panels/units/FA_TMEQ.h"
#include "panels/units/TC_CV.h"
#include "panels/units/CS_HEDD.h"
#include "panels/units/MA_VAMU_V9.h"
#include "panels/units/AV_VT737SP.h"
#include "panels/units/bm_lim2/BM_LIM2.h"
#include "panels/units/AS_ECOMP.h"
#include "panels/units/RND_OPFET.h"
#include "panels/units/LOOP_SA.h"
#include "panels/units/API_2500P.h"
#include "panels/units/WA_T805.h"
#include "panels/units/CHAND_CB.h"
#include "panels/units/BIN_603M.h"
#include "panels/units/RND_5057.h"

namespace
{
    // Turns a panel type into a table entry. The type has to offer a public static backgroundFile
    // usable at compile time and has to suit makePanel; a type that lacks either fails to compile
    // here rather than when a unit is opened. The id is passed as text because C++ cannot derive
    // it from the type, so each table line names its panel twice and the two must be kept in step.
    template <class Panel>
    constexpr PanelClass entry (const char* model)
    {
        // The order follows the fields of PanelClass. Model and background are both plain C
        // strings, so swapping them would still compile, but then lookups by model id would find
        // nothing.
        return { model, Panel::backgroundFile, &makePanel<Panel> };
    }

    // Constant data with static storage: it needs no start-up code, so it can be read from another
    // file's static initialiser, and pointers to its entries stay valid for the whole run. Keep
    // ids unique, since a second entry with the same id could be listed but never found.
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
        entry<SSL_GCOMP> ("SSL_GCOMP"),
        entry<SM_C2> ("SM_C2"),
        entry<LG_AR1> ("LG_AR1"),
        entry<SSL_FUSION> ("SSL_FUSION"),
        entry<NEVE_33609N> ("NEVE_33609N"),
        entry<LTL_SB> ("LTL_SB"),
        entry<UA_LA2A> ("UA_LA2A"),
        entry<HD_BG2> ("HD_BG2"),
        entry<DBX_165A> ("DBX_165A"),
        entry<CH_KOMP> ("CH_KOMP"),
        entry<DA_FET3> ("DA_FET3"),
        entry<WA_EQPWA> ("WA_EQPWA"),
        entry<RND_MBP> ("RND_MBP"),
        entry<NEVE_1057> ("NEVE_1057"),
        entry<NEVE_1058> ("NEVE_1058"),
        entry<NEVE_1064> ("NEVE_1064"),
        entry<NEVE_2057> ("NEVE_2057"),
        entry<DA_COMP2> ("DA_COMP2"),
        entry<PYE_LIM> ("PYE_LIM"),
        entry<STR_1660> ("STR_1660"),
        entry<CHAND_LTD2> ("CHAND_LTD2"),
        entry<ALT_RS124> ("ALT_RS124"),
        entry<TT_CL1B> ("TT_CL1B"),
        entry<SPL_VIT> ("SPL_VIT"),
        entry<IA_LH95> ("IA_LH95"),
        entry<ALT_1567A> ("ALT_1567A"),
        entry<INFRA_CON> ("INFRA_CON"),
        entry<INFRA_TRANS> ("INFRA_TRANS"),
        entry<DANG_BAX> ("DANG_BAX"),
        entry<MA_VAMSTR> ("MA_VAMSTR"),
        entry<ETEC_DK> ("ETEC_DK"),
        entry<GT_GLORY> ("GT_GLORY"),
        entry<OVER_3706> ("OVER_3706"),
        entry<SSL_BUSPLUS> ("SSL_BUSPLUS"),
        entry<MAAG_K> ("MAAG_K"),
        entry<ELY_ALPHA> ("ELY_ALPHA"),
        entry<RND_MBC> ("RND_MBC"),
        entry<GYRAF_G24> ("GYRAF_G24"),
        entry<FR_315> ("FR_315"),
        entry<FA_TMEQ> ("FA_TMEQ"),
        entry<TC_CV> ("TC_CV"),
        entry<CS_HEDD> ("CS_HEDD"),
        entry<MA_VAMU_V9> ("MA_VAMU_V9"),
        entry<AV_VT737SP> ("AV_VT737SP"),
        entry<AD_HAM2> ("AD_HAM2"),
        entry<EAR_825Q> ("EAR_825Q"),
        entry<MAS_MEA2> ("MAS_MEA2"),
        entry<MAS_MLA2> ("MAS_MLA2"),
        entry<IC_EE> ("IC_EE"),
        entry<RND_MBT> ("RND_MBT"),
        entry<RND_NEWT> ("RND_NEWT"),
        entry<RND_5254> ("RND_5254"),
        entry<ELY_XFILT> ("ELY_XFILT"),
        entry<TEG_CREME> ("TEG_CREME"),
        entry<TEG_MAG2> ("TEG_MAG2"),
        entry<HA_ZULU> ("HA_ZULU"),
        entry<AS_XL305R> ("AS_XL305R"),
        entry<AS_BCOMP> ("AS_BCOMP"),
        entry<MA_ELOPP> ("MA_ELOPP"),
        entry<RND_542> ("RND_542"),
        entry<ELY_XMAX> ("ELY_XMAX"),
        entry<UA_2_1176> ("UA_2_1176"),
        entry<RND_SUM> ("RND_SUM"),
        entry<WESA_NG> ("WESA_NG"),
        entry<GR_MAQ2NV> ("GR_MAQ2NV"),
        entry<PDL1> ("PDL1"),
        entry<TELE_M15> ("TELE_M15"),
        entry<BM_LIM2> ("BM_LIM2"),
        entry<AS_ECOMP> ("AS_ECOMP"),
        entry<RND_OPFET> ("RND_OPFET"),
        entry<LOOP_SA> ("LOOP_SA"),
        entry<API_2500P> ("API_2500P"),
        entry<WA_T805> ("WA_T805"),
        entry<CHAND_CB> ("CHAND_CB"),
        entry<BIN_603M> ("BIN_603M"),
        entry<RND_5057> ("RND_5057"),
    };
}

std::span<const PanelClass> panelClasses() noexcept
{
    // The span is a view of the table, not a copy, so the caller may keep it and has nothing to
    // free.
    return classes;
}

// Returns a pointer into the table, which the caller must not delete.
const PanelClass* findPanelClass (const juce::String& model) noexcept
{
    // A linear scan that compares whole strings, case included. "MA_VAMU" therefore does not match
    // the entry "MA_VAMU_V9", and "ua_1176" finds nothing.
    for (const auto& c : classes)
        if (model == c.model)
            return &c;

    // An unknown model is an ordinary result, not an error; callers have to test for null before
    // they use the entry.
    return nullptr;
}

// Takes no "Mid/Side:" chooser, so an RND_5057 made through here has none to hide.
std::unique_ptr<EquipComp> createUnitPanel (const juce::String& model,
                                            Session& session,
                                            std::shared_ptr<Equip> unit,
                                            const AudioParameter::ParamList& params)
{
    // Passes the table's own model string, which outlives the call, rather than text borrowed from
    // the caller's juce::String. The unit is moved on only when a class was found, and must not be
    // used after that.
    if (const auto* c = findPanelClass (model))
        return createPanelGuarded (c->model, c->background, c->create, session, std::move (unit), params);

    // Null tells the caller that the model has no entry, which differs from the image-only panel
    // given when a known class fails to build. The unit reference received by value is simply
    // released.
    return {};
}
