/*
 * Checks the rack's panel classes against a table of expectations, with six parameterised tests
 * for each row and one plain test that the table covers the class list. Each test gets a fresh
 * fixture holding a session and a unit; it takes the unit's parameter list from the session and
 * builds the panel through its class entry. The parameter index joins everything: it is the
 * position in the name string, the index in a control row, the value looked up from a widget and
 * the second half of a sent pair. Where sending matters, the order is fixed: clear the sink,
 * change a value, let it be delivered, then read the sink.
 */
#include "ImageList.h"
#include "panels/units/PanelClasses.h"
#include "panels/units/tests/PanelTestSupport.h"
#include "panels/framework/tests/TestFixtures.h"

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
#include "panels/units/DA_COMP2.h"
#include "panels/units/DA_FET3.h"
#include "panels/units/DBX_165A.h"
#include "panels/units/HD_BG2.h"
#include "panels/units/IA_LH95.h"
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

#include <gtest/gtest.h>

#include <set>

/*  Every panel class on the real catalogue, one row each: it builds headless, its rows bind
    the catalogue's controls by name, each bound widget reaches the server, a short list
    fails cleanly, every child lies inside the panel, every image is in the stand-in list
    with the row's frame count, and the linkable lists hold the right controls in order.
*/

namespace
{
    // The numbers in a row are positions in the split name string, counted from zero. Inserting or
    // removing a name shifts the controls after it, so both linkable lists have to be renumbered
    // with it.
    struct PanelCase
    {
        // Looks the class up in findPanelClass and createUnitPanel and also ends the test's name,
        // so it has to be unique in the table and hold just letters, digits and underscores, as
        // GoogleTest demands of parameter names.
        const char* model;
        const char* unitName;              // the catalogue's instance name
        // Gives the table engines of a built panel. An empty result is a signal, not an error: the
        // binding tests then search the panel's descendants for bound widgets.
        std::vector<PanelWidgets*> (*engines) (EquipComp&);
        const char* names;                 // control names in parameter order, "|" between
        std::vector<int> linkableSliders;  // parameter indices, in link order
        // An empty list is an expectation too: the panel must then offer nothing of that sort to
        // link.
        std::vector<int> linkableButtons;
    };

    /** A panel built without the table engine: the tests walk its bound widgets instead. */
    std::vector<PanelWidgets*> noEngines (EquipComp&)
    {
        // The tests branch on this emptiness, so a panel that does have engines must not use this
        // function, or its rows would go unread.
        return {};
    }

    // This panel keeps its widgets in two engines, left and right, so both have to be returned for
    // the tests to walk all its rows. Row numbers start again at zero in the second engine, while
    // the control indices in both refer to the one parameter list.
    std::vector<PanelWidgets*> enginesOfSsl4000 (EquipComp& panel)
    {
        // A cast to a reference throws std::bad_cast when the panel is of another class, so a row
        // with the wrong function fails at once instead of reading foreign memory.
        auto& p = dynamic_cast<SSL_4000&> (panel);
        return { &p.leftWidgets, &p.rightWidgets };
    }

    // Names are compared character for character with the catalogue's, so spelling, case and
    // spacing must follow the catalogue even where they look odd. Worked example: in the UA_1176
    // row "Input" is 0 and "Release" is 3, so the sliders are 0 to 3, and "Ratio 20" is 4, the
    // first of the buttons. Link order need not be rising: RND_NEWT ends its sliders with 18
    // (Texture) before 17 (Silk). The unit name is not always the model plus "_1" either, as
    // RND_542 shows.
    const PanelCase cases[] = {
        { "UA_1176", "UA_1176_1", &enginesOf<UA_1176>,
          "Input|Output|Attack|Release|Ratio 20|Ratio 12|Ratio 8|Ratio 4|Meter GR|Meter 8dB|Meter 4dB|Meter Off",
          { 0, 1, 2, 3 }, { 4, 5, 6, 7, 8, 9, 10, 11 } },
        { "API_5500", "API_5500_1", &enginesOf<API_5500>,
          "Lo Freq Left|Lo Gain Left|Lo Shelf Left|Lo Mid Freq Left|Lo Mid Gain Left|Hi Mid Freq Left|Hi Mid Gain Left|"
          "Hi Shelf Left|Hi Freq Left|Hi Gain Left|Range Left|Range Right|Lo Freq Right|Lo Gain Right|Lo Shelf Right|"
          "Lo Mid Freq Right|Lo Mid Gain Right|Hi Mid Freq Right|Hi Mid Gain Right|Hi Shelf Right|Hi Freq Right|Hi Gain Right",
          {}, {} },
        { "BB_HG2", "BB_HG2_1", &enginesOf<BB_HG2>,
          "Saturation In/Out|Saturation Freq|Saturation|Alt Tube|Pentode|Meter Select|Triode|Air|Trim|Output|Bypass",
          {}, {} },
        { "EL_DIST", "EL_DIST_1", &enginesOf<EL_DIST>,
          "Ratio|Detector|Audio|Input|Link|Attack|British Mode|Release|Output",
          { 0, 1, 2, 3, 5, 7, 8 }, { 4, 6 } },
        { "MA_VAMU", "MA_VAMU_1", &enginesOf<MA_VAMU>,
          "Bypass Left|Limit/Compress Left|Recovery Left|Threshold Left|Output Left|Attack Left|Dual Input|Link|Unused|"
          "Output Right|Attack Right|Recovery Right|Threshold Right|Limit/Compress Right|Bypass Right",
          {}, {} },
        { "PU_EQP1A", "PU_EQP1A_1", &enginesOf<PU_EQP1A>,
          "Low Boost|Low Freq|Low Atten|Bandwidth|High Boost|High Boost Freq|High Atten|High Atten Freq",
          { 0, 1, 2, 3, 4, 5, 6, 7 }, {} },
        { "BM_PEQ", "BM_PEQ_1", &enginesOf<BM_PEQ>,
          "Low Boost L|Low Freq L|Low Cut L|High Boost Curve L|High Boost Freq L|High Boost L|High Cut L|High Cut Freq L|"
          "Output Gain L|Engage L|Low Boost R|Low Freq R|Low Cut R|High Boost Curve R|High Boost Freq R|High Boost R|"
          "High Cut R|High Cut Freq R|Output Gain R|Engage R",
          {}, {} },
        { "MA_MAPA", "MA_MAPA_1", &enginesOf<MA_MAPA>,
          "Low Boost/Cut L|Low Gain L|Low Bandwidth L|Low Freq L|Low Shelf/Bell L|LowMid Boost/Cut L|LowMid Gain L|"
          "LowMid Bandwidth L|LowMid Freq L|LowMid Shelf/Bell L|HiMid Boost/Cut L|HiMid Gain L|HiMid Bandwidth L|HiMid Freq L|"
          "HiMid Shelf/Bell L|Hi Boost/Cut L|Hi Gain L|Hi Bandwidth L|Hi Freq L|Hi Shelf/Bell L|In L|Gain L|Low Pass Freq L|"
          "High Pass Freq L|In R|Gain R|Low Pass Freq R|High Pass Freq R|Low Boost/Cut R|Low Gain R|Low Bandwidth R|Low Freq R|"
          "Low Shelf/Bell R|LowMid Boost/Cut R|LowMid Gain R|LowMid Bandwidth R|Low Mid Freq R|LowMid Shelf/Bell R|"
          "HiMid Boost/Cut R|HiMid Gain R|HiMid Bandwidth R|HiMid Freq R|HiMid Shelf/Bell R|Hi Boost/Cut R|Hi Gain R|"
          "Hi Bandwidth R|Hi Freq R|Hi Shelf/Bell R",
          {}, {} },
        { "SSL_4000", "SSL_4000_1", &enginesOfSsl4000,
          "OutputLevel L|OutputLevel R|FLT DYN SC L|FLT DYN SC R|LF Gain L|LF Gain R|LF Freq L|LF Freq R|LMF Q L|LMF Q R|"
          "LMF Freq L|LMF Freq R|LMF Gain L|LMF Gain R|HMF Q L|HMF Q R|HMF Freq L|HMF Freq R|HMF Gain L|HMF Gain R|"
          "HF Freq L|HF Freq R|HF Gain L|HF Gain R|HP Filter L|HP Filter R|LP Filter L|LP Filter R|Ch In L|Ch Out L|"
          "Ch In R|Ch Out R|Exp Release L|Exp Release R|Exp Range L|Exp Range R|Exp Thresh L|Exp Thresh R|"
          "Comp Release L|Comp Release R|Comp Thresh L|Comp Thresh R|Comp Ratio L|Comp Ratio R|Input Gain L|Input Gain R",
          {}, {} },
        { "SSL_GCOMP", "SSL_GCOMP_1", &enginesOf<SSL_GCOMP>,
          "Threshold|Attack|Ratio|Release|Makeup Gain|Compress In/Out|Sidechain In/Out|Auto Fade|Fade Rate",
          {}, {} },
        { "SM_C2", "SM_C2_1", &enginesOf<SM_C2>,
          "Crush|Threshold Left|Ratio Left|Attack Left|Release Left|Makeup Gain Left",
          {}, {} },
        { "SSL_FUSION", "SSL_FUSION_1", &enginesOf<SSL_FUSION>,
          "Input Trim|HPF|Drive|Vintage Drive|Density|Low Gain|Low Freq|EQ|High Freq|High Gain|Threshold|Compressor|X-Over|Space|Stereo|Width|Transformer|Output Trim|Insert|Pre EQ",
          {}, {} },
        { "NEVE_33609N", "NEVE_33609N_1", &enginesOf<NEVE_33609N>,
          "Limit Thresh L|Limit Thresh R|Limit Recovery L|Limit Recovery R|Limit On L|Limit On R|Limit Attack L|Limit Attack R|Comp Thresh L|Comp Thresh R|Comp Recovery L|Comp Recovery R|Comp Gain L|Comp Gain R|Comp Ratio L|Comp Ratio R|Comp On L|Comp On R|Comp Attack L|Comp Attack R|Bypass L|Bypass R|Stereo/Mono|Control",
          {}, {} },
        { "LTL_SB", "LTL_SB_1", &enginesOf<LTL_SB>,
          "Mojo Type|Mojo In/Out|Gain A|Output A|Gain N|Output N|Tight|Tone|Low Freq|Bass/Sub|Air/Presence|High Freq|Vintage",
          {}, {} },
        { "UA_LA2A", "UA_LA2A_1", &enginesOf<UA_LA2A>,
          "Limit/Compress|Gain|Peak Reduction|Meter Select|Link",
          { 1, 2, 3 }, { 0, 4 } },
        { "HD_BG2", "HD_BG2_1", &enginesOf<HD_BG2>,
          "Input|Impedance|Feedback|Output|Attack|Compression|Release|Link",
          { 0, 3, 6 }, { 1, 2, 4, 5, 7 } },
        { "DBX_165A", "DBX_165A_1", &enginesOf<DBX_165A>,
          "Threshold|Compression|Attack|Auto Attack/Release|Release|Stop Level|Output Gain",
          {}, {} },
        { "DA_FET3", "DA_FET3_1", &enginesOf<DA_FET3>,
          "Threshold Left|HPF Left|Ratio Left|Attack Left|Release Left|Gain Left|Meter Control Left|Link|Meter Control Right|Threshold Right|HPF Right|Ratio Right|Attack Right|Release Right|Gain Right",
          {}, {} },
        { "WA_EQPWA", "WA_EQPWA_1", &enginesOf<WA_EQPWA>,
          "Low Boost|Low Freq|Low Atten|Bandwidth|High Boost|High Boost Freq|High Atten|High Atten Freq",
          {}, {} },
        { "RND_MBP", "RND_MBP_1", &enginesOf<RND_MBP>,
          "Gain Left|Attack Left|Feed F/B Left|Threshold Left|Blend Left|Rms/Peak Left|Comp In Left|Texture Left|Release Left|Silk Left|Ratio Left|Limit Left|Link|Gain Right|Attack Right|Feed F/B Right|Threshold Right|Blend Right|Rms/Peak Right|Comp In Right|Texture Right|Release Right|Silk Right|Ratio Right|Limit Right|SFE To Comp|Depth In|Depth EQ|Depth|Depth EQ In|Width In|Width EQ|Width|Width EQ In",
          {}, {} },
        { "NEVE_1057", "NEVE_1057_1", &enginesOf<NEVE_1057>,
          "Gain|High Shelf Gain|High Freq|Mid Gain|Mid Freq|Low Shelf Gain|Low Freq",
          { 0, 1, 2, 3, 4, 5, 6 }, {} },
        { "NEVE_1058", "NEVE_1058_1", &enginesOf<NEVE_1058>,
          "Gain|High Shelf Gain|Mid Gain|Mid Freq|Low Shelf Gain",
          { 0, 1, 2, 3, 4 }, {} },
        { "NEVE_1064", "NEVE_1064_1", &enginesOf<NEVE_1064>,
          "Gain|High Shelf Gain|Mid Gain|Mid Freq|Low Shelf Gain|Low Freq|HPF Freq",
          { 0, 1, 2, 3, 4, 5, 6 }, {} },
        { "NEVE_2057", "NEVE_2057_1", &enginesOf<NEVE_2057>,
          "Gain|Presence Freq|Presence Gain|Low Freq|Low Shelf Gain",
          { 0, 1, 2, 3, 4 }, {} },
        { "DA_COMP2", "DA_COMP2_1", &enginesOf<DA_COMP2>,
          "Comp Left|Output Left|Release Left|Attack Left|Ratio Left|Meter Select|Link|Comp Right|Output Right|Release Right|Attack Right|Ratio Right",
          {}, {} },
        { "PYE_LIM", "PYE_LIM_1", &enginesOf<PYE_LIM>,
          "Noise Thresh Left|Decay Time Left|Threshold Left|Ratio Left|Link|Noise Thresh Right|Decay Time Right|Threshold Right|Ratio Right",
          {}, {} },
        { "STR_1660", "STR_1660_1", &enginesOf<STR_1660>,
          "Sensitivity Left|Threshold Left|Overdrive Left|Time Left|Ratio Left|Attack Left|Time Right|Ratio Right|Attack Right|Sensitivity Right|Threshold Right|Overdrive Right",
          {}, {} },
        { "CHAND_LTD2", "CHAND_LTD2_1", &enginesOf<CHAND_LTD2>,
          "Link|Compress|Gain|Threshold|Attack|Release",
          { 2, 3, 4, 5 }, { 0, 1 } },
        { "ALT_RS124", "ALT_RS124_1", &enginesOf<ALT_RS124>,
          "Volume|Attack/Release|Output",
          { 0, 1, 2 }, {} },
        { "TT_CL1B", "TT_CL1B_1", &enginesOf<TT_CL1B>,
          "Gain|Attack|Ratio|Release|Threshold|Select|Meter Select",
          {}, {} },
        { "SPL_VIT", "SPL_VIT_1", &enginesOf<SPL_VIT>,
          "Drive|Bass|LC Filter 1|High Comp|Bass Comp|High Freq|Hi Mid Freq|Intensity|Process Level|LC Filter 2|Tubes|Atten Left|Limit/Atten Left|Atten Right|Limit/Atten Right",
          {}, {} },
        { "IA_LH95", "IA_LH95_1", &enginesOf<IA_LH95>,
          "Low Gain Left|Mid Gain Left|Low Pass Left|High Pass Left|Mid Freq Left|High Gain Left|Low Gain Right|Mid Gain Right|Low Pass Right|High Pass Right|Mid Freq Right|High Gain Right",
          {}, {} },
        { "ALT_1567A", "ALT_1567A_1", &enginesOf<ALT_1567A>,
          "Mix 1|Mix 2|Bass|Treble|Master",
          {}, {} },
        { "AD_HAM2", "AD_HAM2_1", &enginesOf<AD_HAM2>,
          "In/Out L|High Cut L|Low Cut L|Low Gain L|Low Freq L|Mid Gain L|Mid Freq L|High Gain L|High Freq L|In/Out R|High Cut R|Low Cut R|Low Gain R|Low Freq R|Mid Gain R|Mid Freq R|High Gain R|High Freq R",
          {}, {} },
        { "EAR_825Q", "EAR_825Q_1", &enginesOf<EAR_825Q>,
          "Bypass L|Bypass R|Low Freq L|Low Freq R|Low Gain L|Low Gain R|Low Mid Freq L|Low Mid Freq R|Low Mid Gain L|Low Mid Gain R|Mid Freq L|Mid Freq R|Mid Gain L|Mid Gain R|High Mid Freq L|High Mid Freq R|High Mid Gain L|High Mid Gain R|High Freq L|High Freq R|High Gain L|High Gain R",
          {}, {} },
        { "MAS_MEA2", "MAS_MEA2_1", &enginesOf<MAS_MEA2>,
          "Low Oct L|Low Freq L|Low Gain L|Low Mid Oct L|Low Mid Freq L|Low Mid Gain L|High Mid Oct L|High Mid Freq L|High Mid Gain L|High Oct L|High Freq L|High Gain L|Ch1 Enable|Ch2 Enable|Low Oct R|Low Freq R|Low Gain R|Low Mid Oct R|Low Mid Freq R|Low Mid Gain R|High Mid Oct R|High Mid Freq R|High Mid Gain R|High Oct R|High Freq R|High Gain R|MS Mode|Spread",
          {}, {} },
        { "MAS_MLA2", "MAS_MLA2_1", &enginesOf<MAS_MLA2>,
          "Ratio Left|Input Left|Attack Left|Output Left|Release Left|Meter Select Left|Comp In Left|Link|Ratio Right|Input Right|Attack Right|Output Right|Release Right|Meter Select Right|Comp In Right",
          {}, {} },
        { "IC_EE", "IC_EE_1", &enginesOf<IC_EE>,
          "Enable|Freq",
          {}, {} },
        { "RND_MBT", "RND_MBT_1", &enginesOf<RND_MBT>,
          "Input Trim|HPF Freq|HPF In|LF Freq|LF Freq Gain|EQ In|HF Freq|HF Freq Gain|Threshold|SC HPF|Comp In|Release|Ratio In|Blend|Color Gain|Width In|Width HPF|Width|Silk In|Blue|Harmonica|Red|Zener Drive|Output Trim|Bypass",
          {}, {} },
        { "RND_NEWT", "RND_NEWT_1", &enginesOf<RND_NEWT>,
          "Mic Gain|Phase|Trim|HPF|HPF Freq|EQ In|LF Gain|LF Freq|Mid Freq|Mid Gain|HF Freq|HF Gain|Comp In|Threshold|Release|Gain|Pre EQ|Silk|Texture",
          { 0, 2, 4, 6, 8, 9, 11, 13, 14, 15, 18, 17 }, { 3, 5, 7, 10, 12, 16 } },
        { "RND_5254", "RND_5254_1", &enginesOf<RND_5254>,
          "HPF Freq L|HPF L|Threshold L|Ratio L|Fast L|Gain L|Timing L|Blend L|Comp In|Meter Sel L|Link|Meter Sel R|HPF Freq R|HPF R|Threshold R|Ratio R|Fast R|Gain R|Timing R|Blend R",
          {}, {} },
        { "ELY_XFILT", "ELY_XFILT_1", &enginesOf<ELY_XFILT>,
          "Low Gain|Low Freq|Low Mid Gain|Low Mid Freq|Hit It|Low Cut|Low Mid Q|High Mid Q|High Cut|Passive Massage|High Mid Gain|High Mid Freq|High Gain|High Freq",
          {}, {} },
        { "TEG_CREME", "TEG_CREME_1", &enginesOf<TEG_CREME>,
          "SC Lowcut|SC EQ Comp Order|Low Boost|Threshold|Low Freq|Attack|High Freq|Release|High Boost|Ratio|Output",
          {}, {} },
        { "TEG_MAG2", "TEG_MAG2_1", &enginesOf<TEG_MAG2>,
          "Threshold|Timing|Ratio|Makeup|Intensity|Flux Mode|Output",
          {}, {} },
        { "HA_ZULU", "HA_ZULU_1", &enginesOf<HA_ZULU>,
          "Deck Left|Bias Left|Enahance Left|Headroom Left|Deck Right|Bias Right|Enahance Right|Headroom Right|Tape Left|Tape Right",
          {}, {} },
        { "AS_XL305R", "AS_XL305R_1", &enginesOf<AS_XL305R>,
          "Input L|Input R|Mix L|Mix R|LowFreq L|LowFreq R|LowMidFreq L|LowMidFreq R|HighMidFreq L|HighMidFreq R|HighFreq L|HighFreq R|Parallel L|Parallel R|Mono Drive|Mono Return",
          {}, {} },
        { "AS_BCOMP", "AS_BCOMP_1", &enginesOf<AS_BCOMP>,
          "Threshold|Ratio|Attack|Release|Makeup Gain|Sidechain In/Out|Compress In/Out",
          {}, {} },
        { "MA_ELOPP", "MA_ELOPP_1", &enginesOf<MA_ELOPP>,
          "Gain L|HPF L|Reduction L|Comp/Limit L|Meter Select|Link|Comp/Limit R|Reduction R|HPF R|Gain R",
          {}, {} },
        { "RND_542", "RND_542_2", &enginesOf<RND_542>,
          "Trim L|Saturation L|IPS L|Blend L|Silk L|Texture L|Trim R|Saturation R|IPS R|Blend R|Silk R|Texture R|Tape Effect L|Tape Effect R",
          {}, {} },
        { "ELY_XMAX", "ELY_XMAX_1", &enginesOf<ELY_XMAX>,
          "ThreshLow|ThreshMid|ThreshSide|ControlFreq|ControlTime|ControlLink|Punch|LowMo|GainLow|GainMid|GainSide|ShapeTone|ShapeClip|ShapeLevel",
          {}, {} },
        { "UA_2_1176", "UA_2_1176_1", &enginesOf<UA_2_1176>,
          "Attack L|Input L|Release L|Output L|Meter Sel L|Ratio L|Link|Attack R|Input R|Release R|Output R|Meter Sel R|Ratio R",
          {}, {} },
        { "RND_SUM", "RND_SUM_1", &enginesOf<RND_SUM>,
          "Ch1 Level|Ch9 Level|Ch1 Pan|Ch9 Pan|Ch2 Level|Ch10 Level|Ch2 Pan|Ch10 Pan|Ch3 Level|Ch11 Level|Ch3 Pan|Ch11 Pan|Ch4 Level|Ch12 Level|Ch4 Pan|Ch12 Pan|Ch5 Level|Ch13 Level|Ch5 Pan|Ch13 Pan|Ch6 Level|Ch14 Level|Ch6 Pan|Ch14 Pan|Ch7 Level|Ch15 Level|Ch7 Pan|Ch15 Pan|Ch8 Level|Ch16 Level|Ch8 Pan|Ch16 Pan|Silk|Texture|Stereo1",
          {}, {} },
        { "WESA_NG", "WESA_NG_1", &enginesOf<WESA_NG>,
          "Threshold L|Attack L|THD L|Makeup L|Iron Makeup L|Ratio L|Iron L|Iron Pad L|Mix L|Release L|Sidechain L|Channel Config|Threshold R|Attack R|THD R|Makeup R|Iron Makeup R|Ratio R|Iron R|Iron Pad R|Mix R|Release R|Sidechain R",
          {}, {} },
        { "GR_MAQ2NV", "GR_MAQ2NV_1", &enginesOf<GR_MAQ2NV>,
          "Bypass L|High Pass L|Low En L|Low Gain L|Low Freq L|Low Shelf L|LowMid En L|LowMid Gain L|LowMid Freq L|LowMid Q L|HighMid En L|HighMid Gain L|HighMid Freq L|HighMid Q L|High En L|High Gain L|High Freq L|High Shelf L|High Pass R|Low Gain R|Low Freq R|Low Mid Gain R|Low Mid Freq R|High Mid Gain R|High Mid Freq R|High Gain R|High Freq R",
          {}, {} },
        { "PDL1", "PDL1_1", &enginesOf<PDL1>,
          "Pl Vol 1|Pl Vol 2|Pl Drive Enable|Pl Knee|Pl Attack|Pl Tone|Pl Release|Pl Drive|Pl Limiter|Pl Sustain|Pl Swell|Pl Bypass|DB Left Vol 1|DB Left Gain|DB Left Engage 1|DB Left Drive 1|DB Left Tone 1|DB Left Select|DB Left Vol 2|DB Left Tone 2|DB Left Pol|DB Left Drive 2|DB Left Clean|DB Left Engage 2|DB Right Vol 1|DB Right Gain|DB Right Engage 1|DB Right Drive 1|DB Right Tone 1|DB Right Select|DB Right Vol 2|DB Right Tone 2|DB Right Pol|DB Right Drive 2|DB Right Clean|DB Right Engage 2|Jul Rate|Jul Div|Jul Bypass|Jul Shape|Jul Depth|Jul Lag|Jul DCV|Jul Tap|Av Time|Av Exp|Av Activate|Av Repeats|Av Decay|Av Type|Av Tone|Av Mix 1|Av Mix 2|Av Ratio|Av Tap",
          {}, {} },
        { "TELE_M15", "TELE_M15_1", &enginesOf<TELE_M15>,
          "Wind|Rec/Play|Stop|Input Gain",
          {}, {} },
        { "INFRA_CON", "INFRA_CON_1", &enginesOf<INFRA_CON>,
          "Cut 1 Left|Gain 1 Left|Cut 1 Right|Gain 1 Right|Insert 1|Insert 2|Insert 3|Cut 2 Left|Gain 2 Left|Cut 2 Right|Gain 2 Right|Trans Left|Trans Right",
          {}, {} },
        { "INFRA_TRANS", "INFRA_TRANS_1", &enginesOf<INFRA_TRANS>,
          "Trans Left|Trans Right",
          {}, {} },
        { "DANG_BAX", "DANG_BAX_1", &enginesOf<DANG_BAX>,
          "Low Cut Freq|Low Shelf Freq|Low Gain Left|Low Gain Right|High Gain Left|High Gain Right|High Shelf Freq|High Cut Freq|Engage",
          {}, {} },
        { "MA_VAMSTR", "MA_VAMSTR_1", &enginesOf<MA_VAMSTR>,
          "Bypass L|Limit/Compress L|Recovery L|Threshold L|Output L|Attack L|Mid Side In|Dual Input|link|Mid Side Out|Output R|Attack R|Recovery R|Threshold R|Limit/Compress R|Bypass R",
          {}, {} },
        { "ETEC_DK", "ETEC_DK_1", &enginesOf<ETEC_DK>,
          "Attack Left|Level Left|Release Left|Attack Right|Level Right|Release Right|Limit|Power",
          {}, {} },
        { "GT_GLORY", "GT_GLORY_1", &enginesOf<GT_GLORY>,
          "Input|Threshold|SideChainLF|Attack|SideChainHF|Release|Release Mode|Ratio|Glory|Output|Meter Select",
          {}, {} },
        { "OVER_3706", "OVER_3706_1", &enginesOf<OVER_3706>,
          "Engage|Non Linear|Input|Output|Blend|Attack|Release|Ratio",
          {}, {} },
        { "SSL_BUSPLUS", "SSL_BUSPLUS_1", &enginesOf<SSL_BUSPLUS>,
          "Low THD L|Threshhold L|Ratio L|Feedback L|4K Mode L|Attack L|Release L|Makeup L|Post DEQ L|Fine L|Mix L|SC HPF L|LF Gain L|G Series L|LF Comp Exp L|LF DEQ L|HF Comp Exp L|HF DEQ L|CH 1 In|Mid Solo|HF Band L|HF Fast L|HF Fast Auto L|LF Fast L|LF Fast Auto L|Mode|CH2 In|Side Solo|HF Band R|HF Fast R|HF Fast Auto R|LF Fast R|LF Fast Auto R|LF Comp Exp R|LF DEQ R|HF Comp Exp R|HF DEQ R|SC HPF R|LF Gain R|G Series R|Makeup R|Post DEQ R|Fine R|Mix R|4K Mode R|Attack R|Release R|Feedback R|Low THD R|Threshhold R|Ratio R|Dist L|Dist R|Dist Mode L|Dist Mode R",
          {}, {} },
        { "MAAG_K", "MAAG_K_1", &enginesOf<MAAG_K>,
          "Input Atten|Input Gain|Comp Range|Ratio|Threshold|Side Chain|Attack|Release|FB FF|K Comp In|K Comp Thresh|Gain Left|LMF In|LMF Freq|LMF Q|Gain Right|Air In|Air Freq|Makeup Gain|Soft Limit|Engage",
          { 0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 13, 15, 17, 18 }, { 8, 9, 12, 14, 16, 19, 20 } },
        { "ELY_ALPHA", "ELY_ALPHA_1", &enginesOf<ELY_ALPHA>,
          "Threshold Left|EQ Gain Left|Direct Left|Feed Fwd Left|EQ On Left|Mix Left|Attack Left|EQ Freq Left|Compressed Left|Attack Auto Left|EQ x10 Left|Gain Left|Release Left|SC Gain Left|Trans Left|Release Auto Left|SC On Left|Soft Clip Left|Ratio Left|SC Freq Left|Soft Clip On Left|Mid Side|Active|Link|Threshold Right|EQ Gain Right|Direct Right|Feed Fwd Right|EQ On Right|Mix Right|Attack Right|EQ Freq Right|Compressed Right|Attack Auto Right|EQ x10 Right|Gain Right|Release Right|SC Gain Right|Trans Right|Release Auto Right|SC On Right|Soft Clip Right|Ratio Right|SC Freq Right|Soft Clip On Right",
          {}, {} },
        { "RND_MBC", "RND_MBC_1", &enginesOf<RND_MBC>,
          "SC HPF Left|freqLeft|gainLeft|thresholdLeft|releaseLeft|Limiter|Transformer|Link|Silk|Texture|SC HPF Right|freqRight|gainRight|thresholdRight|releaseRight",
          {}, {} },
        { "GYRAF_G24", "GYRAF_G24_1", &enginesOf<GYRAF_G24>,
          "Threshold L|Threshold R|Ratio L|Ratio R|Attack L|Attack R|Release L|Release R|Feed L|Feed R|Elliptic L|Elliptic R|Control|Emphasis|Output|Bypass",
          {}, {} },
        { "FR_315", "FR_315_1", &enginesOf<FR_315>,
          "HPF Left|HPF Right|LPF Left|LPF Right|Lo Q Left|Lo Freq Left|Lo Q Right|Lo Freq Right|Lo Range|Lo Gain Left|Lo Gain Right|Lo Shelf|Lo Mid Q Left|Lo Mid Freq Left|Lo Mid Q Right|Lo Mid Freq Right|Lo Mid Range|Lo Mid Gain Left|Lo Mid Gain Right|Hi Mid Q Left|Hi Mid Freq Left|Hi Mid Q Right|Hi Mid Freq Right|Hi Mid Range|Hi Mid Gain Left|Hi Mid Gain Right|Hi Q Left|Hi Freq Left|Hi Q Right|Hi Freq Right|Hi Gain Left|Hi Gain Right|Hi Shelf|Vari Left|Coarse Left|Vari Right|Coarse Right|Fine Left|Med Left|Fine Right|Med Right",
          {}, {} },
        { "FA_TMEQ", "FA_TMEQ_1", &enginesOf<FA_TMEQ>,
          "Input Left|Lo Cut On Left|Lo Cut Freq Left|Input Right|Lo Cut On Right|Lo Cut Freq Right|Lo Boost Gain Left|Lo Boost Range Left|Lo Boost On Left|Lo Boost Freq Left|Lo Boost Gain Right|Lo Boost Range Right|Lo Boost On Right|Lo Boost Freq Right|Lo Mid Gain Left|Lo Mid B/C Left|Lo Mid Q Left|Lo Mid On Left|Lo Mid Freq Left|Lo Mid Gain Right|Lo Mid B/C Right|Lo Mid Q Right|Lo Mid On Right|Lo Mid Freq Right|Bypass|Hi Mid Gain Left|Hi Mid B/C Left|Hi Mid Q Left|Hi Mid On Left|Hi Mid Freq Left|Hi Mid Gain Right|Hi Mid B/C Right|Hi Mid Q Right|Hi Mid On Right|Hi Mid Freq Right|Hi Boost Gain Left|Hi Boost Range Left|Hi Boost On Left|Hi Boost Freq Left|Hi Boost Gain Right|Hi Boost Range Right|Hi Boost On Right|Hi Boost Freq Right|Output Left|Hi Cut On Left|Hi Cut Freq Left|Output Right|Hi Cut On Right|Hi Cut Freq Right",
          {}, {} },
        { "TC_CV", "TC_CV_1", &enginesOf<TC_CV>,
          "Presence Left|Drive Left|Overdrive Left|Bias Left|Function Left|LPF Left|Output Range Left|Output Left|Output Right|Output Range Right|Function Right|LPF Right|Bias Right|Drive Right|Overdrive Right|Presence Right",
          {}, {} },
        { "CS_HEDD", "CS_HEDD_1", &enginesOf<CS_HEDD>,
          "Triode|Pentode|Tape",
          {}, {} },
        { "MA_VAMU_V9", "MA_VAMU_V9_1", &enginesOf<MA_VAMU_V9>,
          "Bypass L|Limit/Compress L|Recovery L|Threshold L|Output L|Attack L|SCHP L|Dual Input|Link|SC HP R|Output R|Attack R|Recovery R|Threshold R|Limit/Compress R|Bypass R",
          {}, {} },
        { "AV_VT737SP", "AV_VT737SP_1", &enginesOf<AV_VT737SP>,
          "Preamp Gain|High Pass Freq|High Gain|HPF On/Off|EQ->Comp|Threshold|Attack|Meter Mode|Ratio|Compressor|Release|Bass|Bass Freq|Low Mid Hi Q|Low Mid|Low Mid Freq|Low Mid X10|Hi Mid Hi Q|Hi Mid|Hi Mid Freq|Hi Mid X10|Treble|Treble Freq|SC Mids|Output|EQ On/Off",
          {}, {} },
        { "BM_LIM2", "BM_LIM2_1", &noEngines,
          "Engage|Mid/Side|Input Gain|Output Gain|Link|Attack|Width|Release|IRel|SC Mid Boost|SC Mid Boost Freq|SC HPF|"
          "HPF Freq|GR Range|GR Range Value|Color|OddA|OddA Drive|OddA Freq|OddA Mix|OddB|OddB Drive|OddB Freq|OddB Mix|"
          "Color M/S|Color Focus|Color M/S Link|OddB Odd/Even|Clipper|Clipper Mix|Clipper Trim|Clipper Saturation|"
          "Clipper Hard Clip",
          {}, {} },
        { "AS_ECOMP", "AS_ECOMP_1", &enginesOf<AS_ECOMP>,
          "Link|Slam|Blend|Width|Threshold|Ratio|Attack|Release|Makeup Gain|Sidechain|Iron|Compress",
          {}, {} },
        { "RND_OPFET", "RND_OPFET_1", &enginesOf<RND_OPFET>,
          "Input Gain|FET Attack|FET In|FET Threshold|FET SC HPF|FET Gain|FET Release|FET Ratio|FET Grit|FET Blend|X Over In|X Over Freq|Flip|Opto Attack|Opto In|Opto Threshold|Opto SC HPF|Opto Gain|Opto Release|Opto Ratio|Opto Grit|Opto Blend|Output Gain",
          { 0, 1, 3, 5, 6, 9, 11, 13, 15, 17, 18, 21, 22 }, { 2, 4, 7, 8, 10, 12, 14, 16, 19, 20 } },
        { "LOOP_SA", "LOOP_SA_1", &enginesOf<LOOP_SA>,
          "Drive Left|Process Left|Lo Safe Left|Hi Smooth Left|Dry Left|Wet Left|Drive Right|Process Right|Lo Safe Right|Hi Smooth Right|Dry Right|Wet Right",
          {}, {} },
        { "API_2500P", "API_2500P_1", &enginesOf<API_2500P>,
          "Threshold|Attack|Ratio|Release|Variable|Knee|Thrust|Type|Link|Shape|Gain Type|Gain|In|Blend|Mix|Meter Select",
          {}, {} },
        { "WA_T805", "WA_T805_1", &enginesOf<WA_T805>,
          "Gain L|Bias L|HF L|Out L|Gain R|Bias R|HF R|Out R",
          {}, {} },
        { "CHAND_CB", "CHAND_CB_1", &enginesOf<CHAND_CB>,
          "High Pass L|Low Pass L|Bass Shelf/Bell L|Bass Freq L|Bass Gain L|Bass Q L|Pres2 Freq L|Pres2 Gain L|Pres2 Q L|Pres1 Freq L|Pres1 Gain L|Pres1 Q L|Treble Freq L|Treble Gain L|Treble Q L|Treble Shelf/Bell L|Output L|In L|In R|Bass Shelf/Bell R|Output R|Bass Freq R|Bass Gain R|Bass Q R|Pres2 Freq R|Pres2 Gain R|Pres2 Q R|Pres1 Freq R|Pres1 Gain R|Pres1 Q R|Treble Freq R|Treble Gain R|Treble Q R|Treble Shelf/Bell R|High Pass R|Low Pass R",
          {}, {} },
        { "BIN_603M", "BIN_603M_1", &enginesOf<BIN_603M>,
          "Playhead 1|Playhead 2|Playhead 3|Playhead 4|Echo|Rec|Input Level|Length|Speed|EQ",
          {}, {} },
        { "RND_5057", "RND_5057_1", &enginesOf<RND_5057>,
          "Mono 1/2|Mono 3/4|Mono 5/6|Mono 7/8|Silk|Texture|Trim",
          {}, {} },
    };

    // Test lists and failures name the model, not the row's bytes.
    [[maybe_unused]] void PrintTo (const PanelCase& c, std::ostream* os)
    {
        *os << c.model;
    }

    // Gives GoogleTest the ending of each test's name, so a single panel can be picked with a
    // filter such as *UA_1176. Without it the tests would end in bare row numbers, which change
    // when a row is inserted.
    std::string caseName (const ::testing::TestParamInfo<PanelCase>& info)
    {
        return info.param.model;
    }

    // Tells which kinds of control must have a two-frame image. For these the frame count in the
    // row is not consulted; the image test expects 2 whatever it says.
    bool isTwoHalves (const PanelControl& c)
    {
        return c.kind == PanelWidgetKind::twoState || c.kind == PanelWidgetKind::led || c.kind == PanelWidgetKind::stepButton
            || c.kind == PanelWidgetKind::imageButton;
    }

    /** Every visible child lies inside its parent, all the way down. */
    void expectChildrenInside (const juce::Component& parent, const juce::String& path)
    {
        // Goes depth first and judges each child against its direct parent only. That is enough
        // for the whole tree: if each visible level lies within the one above it, the deepest
        // child lies within the panel.
        for (auto* child : parent.getChildren())
        {
            // Skipping a hidden child skips its whole subtree as well, so parts that are switched
            // off at build time may lie anywhere.
            if (! child->isVisible())
                continue;

            // The child's index is added because several children may share a name or have none. A
            // path then reads like "UA_1176/Input#3", which still points at one component.
            const auto where = path + "/" + child->getName() + "#" + juce::String (parent.getIndexOfChildComponent (child));
            // Both rectangles are in the parent's coordinates: getLocalBounds starts at 0,0 and
            // getBounds is relative to the parent. Touching the edge counts as inside, so in a
            // parent 100 wide a child at x 80 with width 20 passes and one with width 21 fails.
            // The check is not fatal, so one run reports each misplaced child.
            EXPECT_TRUE (parent.getLocalBounds().contains (child->getBounds()))
                << where << " at " << child->getBounds().toString() << " outside " << parent.getLocalBounds().toString();
            expectChildrenInside (*child, where);
        }
    }

    // GoogleTest constructs this anew for each test and row, so parameter values moved by one test
    // cannot leak into the next through the fixture's members.
    struct AllPanels : public ::testing::TestWithParam<PanelCase>
    {
        // The body runs after both members below have been initialised, so the unit is made before
        // the state is set, and the state is set before the test body builds a panel.
        AllPanels() { fixture.setState (2); }

        // The tests reach the class entry through here for its create function and its background
        // image, which are the same ones the application's panel list holds.
        const PanelClass& panelClass() const
        {
            const auto* c = findPanelClass (GetParam().model);
            EXPECT_NE (c, nullptr);
            return *c;
        }

        // Returns the session's own list by reference, not a copy. A change made through it is
        // therefore made to the same parameters that the panels are built on.
        AudioParameter::ParamList& params() { return fixture.session().getEquipParams (GetParam().unitName); }

        // Calls the class's create function directly, so an exception from a faulty binding
        // reaches the test. The guarded route, createUnitPanel, would log the failure and hand
        // back a plain background panel instead.
        std::unique_ptr<EquipComp> build()
        {
            auto panel = panelClass().create (fixture.session(), unit, params());
            // The containment and rendering tests need a real size, and here it comes from the
            // panel's own image dimensions. Laid out at another size, the children would be
            // compared with the wrong bounds.
            panel->setSize (panel->getImageWidth(), panel->getImageHeight());
            return panel;
        }

        // Splits at "|" alone, so names keep their spaces and slashes: "Limit/Compress|Gain" gives
        // two names, at 0 and 1. The position of each must be the index of its parameter.
        juce::StringArray names() const { return juce::StringArray::fromTokens (GetParam().names, "|", ""); }

        // Declared before the unit because members are destroyed in reverse: the unit member lets
        // go of its share first, while the session still exists.
        SessionFixture fixture;
        // The 23 given here comes back as the first half of each pair read from the sink, so the
        // comparisons in the binding test have to use the same number.
        std::shared_ptr<Equip> unit = SessionFixture::makeUnit (GetParam().unitName, GetParam().model, 23, 8);
    };
}

TEST_P (AllPanels, buildsHeadlessWithEveryChildInsideThePanel)
{
    auto panel = build();
    // Fatal on purpose: without a size, nothing said below about children or the rendered picture
    // would mean anything.
    ASSERT_GT (panel->getWidth(), 0);
    ASSERT_GT (panel->getHeight(), 0);
    // A panel could have a size and children and still lack its picture, so the background is
    // checked apart from the dimensions.
    EXPECT_EQ (panel->getBackground().isValid(), true);
    expectChildrenInside (*panel, GetParam().model);

    // Rendering runs the paint code of the panel and its visible children without a window, which
    // building alone does not do. Equal widths mean the picture was made at one pixel per unit.
    const auto image = renderComponent (*panel);
    EXPECT_EQ (image.getWidth(), panel->getWidth());
}

TEST_P (AllPanels, rowsBindTheCatalogueControlsByNameAndEachReachesTheServer)
{
    auto panel = build();
    const auto expected = names();
    // The names and the parameters are indexed with the same number below, so a difference in
    // length has to stop the test here. It also catches a control added to the catalogue but not
    // to the table.
    ASSERT_EQ ((int) params().size(), expected.size());
    // Holds the indices already dealt with. In the branch without engines its final size also
    // proves that no control was left out.
    std::set<int> moved;
    // Flushed now, so that a change still waiting from construction cannot be credited to the
    // first widget moved.
    panel->sendPendingControls();  // what building the widgets marked

    for (auto* engine : GetParam().engines (*panel))
    {
        // A row and its widget share the number r, which is what lets the table's description be
        // checked against the component made from it.
        for (int r = 0; r < engine->getNumRows(); ++r)
        {
            const auto& row = *engine->getRow (r);

            // Has to come before the std::get below, which throws std::bad_variant_access when the
            // row holds a meter rather than a control.
            if (! PanelWidgets::isBound (row))
                continue;

            const auto index = std::get<PanelControl> (row).index;
            SCOPED_TRACE (juce::String (GetParam().model) + " row " + juce::String (r) + ", control " + juce::String (index));
            // Guards the two lookups that follow: an index equal to the number of names is already
            // out of range. The trace above it adds the model, row and control to any failure.
            ASSERT_TRUE (juce::isPositiveAndBelow (index, expected.size()));
            // The parameter's full name carries a prefix ending in ": ", and the part after the
            // first such mark is compared. With a prefix "X", "X: Attack" gives "Attack". A name
            // without the mark gives an empty string in JUCE and so does not match a control's
            // name.
            EXPECT_EQ (params()[(size_t) index]->getName (256).fromFirstOccurrenceOf (": ", false, false), expected[index]);
            // The check in the other direction: the row says which control it binds, and here the
            // widget itself is asked. A widget attached to a neighbouring parameter would pass the
            // name check and fail this one.
            EXPECT_EQ (parameterIndexOf (*panel, engine->getWidget (r)), index);

            // The insert reports false for an index already in the set. The name and widget checks
            // above have still run for this second row; only the move is left out.
            if (! moved.insert (index).second)
                continue;  // a lamp bound to a control already moved

            // Emptied before each move, so that a message found afterwards comes from this widget
            // and not from an earlier one.
            fixture.sink->clear();
            moveWidget (*engine->getWidget (r));
            // Moving a widget only marks its control as pending; this call does the sending. Read
            // before it, the sink could still be empty.
            panel->sendPendingControls();
            const auto sent = sentControls (*fixture.sink);
            // Asks that the moved control is among those sent, not that it is the only one, since
            // a panel's own rules may change further controls along with it.
            EXPECT_NE (std::find (sent.begin(), sent.end(), std::make_pair (23, index)), sent.end());
        }
    }

    // Panels with engines are finished here, and for them a catalogue control without a row is
    // accepted. The full count at the end applies just to panels whose widgets had to be searched
    // for.
    if (! GetParam().engines (*panel).empty())
        return;

    // A panel without the engine: every control of the list is bound somewhere under it.
    for (const auto& [index, widget] : boundDescendants (*panel))
    {
        SCOPED_TRACE (juce::String (GetParam().model) + " control " + juce::String (index));
        EXPECT_EQ (params()[(size_t) index]->getName (256).fromFirstOccurrenceOf (": ", false, false), expected[index]);
        // Inserted without a test for duplicates, so a second widget on the same control is moved
        // and checked as well, while the set still counts the control once.
        moved.insert (index);
        fixture.sink->clear();
        moveWidget (*widget);
        panel->sendPendingControls();
        const auto sent = sentControls (*fixture.sink);
        EXPECT_NE (std::find (sent.begin(), sent.end(), std::make_pair (23, index)), sent.end());
    }

    // The set holds distinct indices, so equal sizes mean that no control is missing. For BM_LIM2
    // that takes 33 different controls, and two widgets on one control cannot make up for an
    // absent one.
    EXPECT_EQ ((int) moved.size(), expected.size());
}

TEST_P (AllPanels, aListEndingBeforeTheHighestBoundControlThrowsAndLeavesNothingBound)
{
    // Stays at -1 when nothing is bound, which the assertion after the block turns into a failure.
    int highest = -1;

    {
        // This panel exists only to find the highest index. The block destroys it before the
        // failing creation; left alive, it would react to the parameter change at the end and fill
        // the sink that has to stay empty.
        auto panel = build();

        // Takes the maximum over all engines together, since the highest control may sit in either
        // half of a two-engine panel.
        for (auto* engine : GetParam().engines (*panel))
            for (int r = 0; r < engine->getNumRows(); ++r)
                if (PanelWidgets::isBound (*engine->getRow (r)))
                    highest = std::max (highest, std::get<PanelControl> (*engine->getRow (r)).index);

        // The same search for a panel without engines, where the first half of each pair is the
        // control's index.
        if (GetParam().engines (*panel).empty())
            for (const auto& bound : boundDescendants (*panel))
                highest = std::max (highest, bound.first);
    }

    // Also protects the next line, where a highest of -1 would place the end of the range before
    // its beginning.
    ASSERT_GE (highest, 0);
    // The range keeps the indices from 0 to highest - 1, so the highest bound control is the first
    // one missing. If that is 11, the list has 11 entries and index 11 is just past its end. This
    // is the nearest miss there is: a check that is off by one would let it through.
    const AudioParameter::ParamList shortList (params().begin(), params().begin() + highest);
    // Another type of exception, or none, fails the test. The session and unit are the usual ones,
    // so the short list is the only thing wrong with this call.
    EXPECT_THROW (panelClass().create (fixture.session(), unit, shortList), std::out_of_range);

    // Nothing of the failed panel listens any more: a change sends nothing.
    fixture.sink->clear();
    auto* parameter = params()[(size_t) highest];
    // Goes to the far end of the normalised range, so the value really changes wherever it stood:
    // 0.8 becomes 0, while 0.5 and 0.2 become 1. Writing the present value again might send
    // nothing even with a listener attached.
    parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
    // Gives changes that travel through the message loop a chance to arrive. Without the wait an
    // empty sink would prove nothing.
    pumpMessages (150);
    EXPECT_TRUE (sentControls (*fixture.sink).empty());
}

TEST_P (AllPanels, everyImageIsInTheStandInListWithTheRowsFrameCount)
{
    juce::StringArray errors;
    const auto entries = readImageLists (juce::File (FERROLUX_IMAGE_LISTS_DIR), errors);
    // Not fatal, so a bad line in the lists is reported together with the images that cannot be
    // found because of it.
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    auto panel = build();
    // The last argument limits the check to whether the image is listed, leaving its frame count
    // open.
    auto check = [&] (const char* image, int frames, bool anyCount)
    {
        SCOPED_TRACE (image);
        // Rows name an image relative to the equipment folder while the list holds the longer
        // path, so the prefix has to be added before the search.
        const auto* entry = findImageEntry (entries, juce::String ("Images/Equipment/") + image);
        // Inside a lambda a fatal assertion returns from the lambda alone. A missing image is thus
        // reported and the remaining ones are still checked, without its null entry being read.
        ASSERT_NE (entry, nullptr);

        // A mismatch matters where the image is drawn: a strip is cut by its frame count, so a
        // wrong count would show slices of two neighbouring positions.
        if (! anyCount)
        {
            EXPECT_EQ (entry->frames, frames);
        }
    };

    // The background is no row of any engine, so it is checked on its own, as a picture of a
    // single frame.
    check (panelClass().background, 1, false);

    // Where there are no engines this loop does nothing, and the background is the only image
    // checked.
    for (auto* engine : GetParam().engines (*panel))
    {
        for (int r = 0; r < engine->getNumRows(); ++r)
        {
            // Gives a null pointer when the row holds the other alternative, so the same line
            // tests the type and fetches the control.
            if (const auto* control = std::get_if<PanelControl> (engine->getRow (r)))
            {
                // A text box draws no image; a hidden control is never drawn, so one image
                // may serve several counts.
                if (control->kind != PanelWidgetKind::textBox)
                {
                    // Example: a visible stepButton must have 2 frames even if its row says
                    // otherwise, a visible control of a kind with no fixed count must have exactly
                    // the row's number, and a hidden one passes with any count as long as its
                    // image is listed.
                    check (control->image, isTwoHalves (*control) ? 2 : control->frames, (control->flags & PanelFlag::hidden) != 0);
                }
            }
            else
            {
                // What is not a control has to be a meter here. A further kind of row would make
                // this std::get throw and so fail the test instead of passing unnoticed.
                const auto& meter = std::get<PanelMeter> (*engine->getRow (r));
                // Meters have no exemption: their frame count must match the list exactly.
                check (meter.image, meter.frames, false);
            }
        }
    }
}

TEST_P (AllPanels, linkableListsHoldTheControlsInLinkOrder)
{
    auto panel = build();

    // Turns the panel's component pointers back into parameter indices, so that they can be
    // compared with the numbers in the table.
    auto indices = [&] (const std::vector<juce::Component*>& list)
    {
        std::vector<int> found;

        for (auto* c : list)
            found.push_back (parameterIndexOf (*panel, c));

        return found;
    };

    // Comparing vectors checks length, members and order at once. For HD_BG2 the sliders must come
    // out as 0, 3, 6; the same three in another order would fail. The order matters because
    // linking two units pairs their controls by position in these lists.
    EXPECT_EQ (indices (panel->getLinkableSliders()), GetParam().linkableSliders);
    EXPECT_EQ (indices (panel->getLinkableButtons()), GetParam().linkableButtons);

    // The lists hold plain component pointers, so the compiler cannot keep a button out of the
    // slider list. The cast gives null for a wrong type, and also for a null entry.
    for (auto* c : panel->getLinkableSliders())
        EXPECT_NE (dynamic_cast<juce::Slider*> (c), nullptr);

    // The same check for the other list, with juce::Button as the base that toggles and image
    // buttons have in common.
    for (auto* c : panel->getLinkableButtons())
        EXPECT_NE (dynamic_cast<juce::Button*> (c), nullptr);
}

// Runs the same route twice, first with the full list and then with none, to cover both outcomes
// of the guarded creation.
TEST_P (AllPanels, theGuardedCreationBuildsTheRealPanel)
{
    // Has to exist before the first creation, so that the lines logged while the panel is being
    // built are caught.
    LogCapture log;
    auto panel = createUnitPanel (GetParam().model, fixture.session(), unit, params());
    // Fatal because the next line dereferences the pointer.
    ASSERT_NE (panel, nullptr);
    // On a dereferenced pointer to a polymorphic class typeid gives the type of the actual object.
    // The fallback is exactly EquipComp, so a different type means that the panel's own class was
    // built. A dynamic_cast could not tell them apart, since the derived panels are EquipComps
    // too.
    EXPECT_NE (typeid (*panel), typeid (EquipComp));
    // A panel may log its own doings (the bus compressor's rules do); no failure, though.
    const auto failures = [&log]
    {
        // The log is captured by reference and filtered again at each call, so the same lambda can
        // be used after the second creation and sees the lines added since.
        juce::StringArray found;

        // The prefix begins with a space and must match from the first character of the line, so a
        // panel's other messages are not counted.
        for (const auto& line : log.lines)
            if (line.startsWith (" panel, "))
                found.add (line);

        return found;
    };
    EXPECT_TRUE (failures().isEmpty()) << failures().joinIntoString ("\n");

    // With no parameters at all, the rack gets the background alone and one log line.
    const AudioParameter::ParamList none;
    // The first panel is still alive here, which allows its background to be compared with the
    // fallback's below.
    auto fallback = createUnitPanel (GetParam().model, fixture.session(), unit, none);
    ASSERT_NE (fallback, nullptr);
    // Tested for equality this time: the object must be the plain base class, not a half-built
    // panel of the real one.
    EXPECT_EQ (typeid (*fallback), typeid (EquipComp));
    // No children means that no widget from the failed attempt was left on the panel.
    EXPECT_EQ (fallback->getNumChildComponents(), 0);
    // The fallback must still load the same background, so the rack keeps the unit's place at its
    // usual width. A missing image would give a width of 0.
    EXPECT_EQ (fallback->getBackground().getWidth(), panel->getBackground().getWidth());
    // The log is not cleared between the two creations, but the first was just checked to have
    // left no failure, so this single line belongs to the second. It is fatal because the next
    // line reads element 0.
    ASSERT_EQ (failures().size(), 1);
    // Only the start is fixed, up to the colon after the model. The reason that follows comes from
    // the exception and may be worded freely.
    EXPECT_TRUE (failures()[0].startsWith (" panel, could not build " + juce::String (GetParam().model) + ": ")) << failures()[0];
}

// Makes one test for each pairing of a row with a TEST_P above, so a new row in the table is
// covered by all six without further code.
INSTANTIATE_TEST_SUITE_P (Panels, AllPanels, ::testing::ValuesIn (cases), caseName);

// Guards against a class that is added to the panel list but not to the table. The parameterised
// tests cannot notice that, because they run only over the rows that exist.
TEST (PanelClassList, everyClassHasARowInThisTest)
{
    // Holds std::string rather than the rows' char pointers, so models are matched by their text.
    // Equal texts in two source files may have different addresses.
    std::set<std::string> tested;

    for (const auto& c : cases)
        tested.insert (c.model);

    // The catalogue holds no controls for these: their own tests build them on borrowed lists.
    for (const auto* model : { "LG_AR1", "CH_KOMP" })
        tested.insert (model);

    // A set counts an element as 0 or 1, so a failure here means that the class has neither a row
    // nor an exemption in the list above. The opposite case, a row whose class does not exist, is
    // caught by the lookup in the fixture.
    for (const auto& c : panelClasses())
        EXPECT_EQ (tested.count (c.model), 1u) << c.model;
}
