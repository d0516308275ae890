#pragma once

#include "panels/framework/EquipComp.h"
#include "panels/framework/TextButtonCustom.h"
#include "panels/units/bm_lim2/BMClipperTab.h"
#include "panels/units/bm_lim2/BMColorTab.h"
#include "panels/units/bm_lim2/BMGainReductionMeter.h"
#include "panels/units/bm_lim2/BMLevelMeter.h"
#include "panels/units/bm_lim2/BMLimiterTab.h"
#include "panels/units/bm_lim2/BMLookAndFeel.h"

/** The mastering limiter with colour stage and clipper: ENGAGE and M/S, six meters drawn in
    code (input pair, gain-reduction pair, output pair) and a tab container with the COLOR,
    LIMITER and CLIPPER pages, which the panel owns. Opens on LIMITER. Takes no part in L/R
    linking. Message thread.
*/
class BM_LIM2 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "BM_LIM2/bm_lim2_bg.jpg";
    static constexpr int colorPage = 0, limiterPage = 1, clipperPage = 2;

    /** Throws std::out_of_range for a list shorter than 33; nothing then stays bound. */
    BM_LIM2 (Session& session, std::shared_ptr<Equip> unit, const AudioParameter::ParamList& params);
    ~BM_LIM2() override;

    void resized() override;

    /** Feeds the meters from the record: input [0]/[1] and [2]/[3], gain reduction [8] and
        [9], output [4]/[5] and [6]/[7]; a missing value reads as 0. */
    void refreshMeters() override;

    TextButtonCustom engage;
    TextButtonCustom midSide;
    BMLevelMeter firstInput { true };
    BMLevelMeter secondInput { false };
    BMGainReductionMeter firstReduction { true };
    BMGainReductionMeter secondReduction { false };
    BMLevelMeter firstOutput { true };
    BMLevelMeter secondOutput { false };
    ColorTab colorTab;
    LimiterTab limiterTab;
    ClipperTab clipperTab;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::Label inCaption;
    juce::Label outCaption;

private:
    // Last member, so it is destroyed first, after the destructor has taken it off the panel.
    BMLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BM_LIM2)
};
