/*
 * Assembles the limiter panel: it binds two switches to the first two parameters, hands the M/S
 * button and the input meters to the pages that need them, and lays the meters out beside a tab
 * container. Meter values flow one way, from the unit's record through a conversion to float into
 * the six meters, each time refreshMeters runs.
 */
#include "panels/units/bm_lim2/BM_LIM2.h"

#include "panels/units/bm_lim2/BMPageWidgets.h"
#include "session/Equip.h"
#include "session/Session.h"

namespace
{
    constexpr juce::uint32 transparent = 0x00000000;

    void styleCaption (juce::Label& caption, const juce::String& text)
    {
        caption.setJustificationType (juce::Justification::horizontallyCentred);
        caption.setFont (juce::Font (12.0f, juce::Font::plain));
        caption.setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
        caption.setText (text, juce::dontSendNotification);
    }
}

// Members are built in the header's declaration order, not the order written here, so midSide and
// the input meters must stay declared before the pages that take them. The unit pointer is moved
// into the base, so later code reaches it through getUnit().
BM_LIM2::BM_LIM2 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      engage (s.getParameterTree(), BMPageWidgets::idAt (params, 0)),
      midSide (s.getParameterTree(), BMPageWidgets::idAt (params, 1)),
      colorTab (s, params, midSide),
      limiterTab (s, params, midSide, &firstInput, &secondInput),
      clipperTab (s, params)
{
    lookAndFeel.setColour (juce::TextButton::buttonColourId, juce::Colour (transparent));
    lookAndFeel.setColour (juce::ComboBox::backgroundColourId, juce::Colour (transparent));
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff555555));
    setLookAndFeel (&lookAndFeel);

    // Passing false leaves ownership with this panel, since the pages are members. The order of
    // these calls must match colorPage, limiterPage and clipperPage.
    tabs.addTab ("COLOR", juce::Colour (transparent), &colorTab, false);
    tabs.addTab ("LIMITER", juce::Colour (transparent), &limiterTab, false);
    tabs.addTab ("CLIPPER", juce::Colour (transparent), &clipperTab, false);
    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (transparent));
    // The first tab added becomes current, so the opening page has to be chosen explicitly.
    tabs.setCurrentTabIndex (limiterPage, true);
    tabs.setTabBarDepth (40);
    auto& bar = tabs.getTabbedButtonBar();
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0x99ffffff));
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colour (0xff48ffff));
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colour (transparent));

    BMLookAndFeel::styleTextButton (engage, "ENGAGE");
    BMLookAndFeel::styleTextButton (midSide, "M/S");
    styleCaption (inCaption, "IN");
    styleCaption (outCaption, "OUT");

    for (auto* c : std::initializer_list<juce::Component*> { &inCaption, &outCaption, &firstInput, &secondInput, &firstReduction,
                                                            &secondReduction, &firstOutput, &secondOutput, &tabs, &engage, &midSide })
        addAndMakeVisible (c);
}

BM_LIM2::~BM_LIM2()
{
    setLookAndFeel (nullptr);
}

void BM_LIM2::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    inCaption.setBounds (32, h - 20, 52, 18);
    outCaption.setBounds (inCaption.getRight() + 44, h - 20, 52, 18);

    firstInput.setBounds (27, 40, 30, h - 58);
    const auto top = firstInput.getY();
    const auto height = firstInput.getHeight();
    juce::Component* left = &firstInput;

    // Each meter overlaps its left neighbour by 6 pixels, giving x = 27, 51, 75 and so on. In a
    // panel 380 high the reduction meters start at y 47 with height 293, the same stretch as the
    // level meters' scale (40 + 7, height 322 - 29).
    for (auto* meter : std::initializer_list<juce::Component*> { &secondInput, &firstReduction, &secondReduction, &firstOutput, &secondOutput })
    {
        const auto reduction = meter == &firstReduction || meter == &secondReduction;
        meter->setBounds (left->getRight() - 6, reduction ? top + 7 : top, 30, reduction ? height - 29 : height);
        left = meter;
    }

    tabs.setBounds (220, 10, w - 220, h - 10);
    engage.setBounds (16, 7, 70, 22);
    midSide.setBounds (112, 7, 70, 22);
}

void BM_LIM2::refreshMeters()
{
    if (getUnit() == nullptr)
        return;

    const auto& values = getUnit()->meterValues;
    // The conversion keeps finite doubles finite and lets NaN and infinities through, which the
    // meter models ignore.
    const auto at = [&values] (int i) { return BMScale::toSingle (values[i]); };

    firstInput.setLevel (at (0), at (1));
    secondInput.setLevel (at (2), at (3));
    firstReduction.setGainReduction (at (8));
    secondReduction.setGainReduction (at (9));
    firstOutput.setLevel (at (4), at (5));
    secondOutput.setLevel (at (6), at (7));
}
