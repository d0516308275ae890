/*
 * Builds a summing panel with a level and a pan knob per channel and labels that follow the
 * session's channel names. A timer polls the names, and the labels are refreshed on each tick.
 * When a name has changed, neighbouring channels with equal names are paired again and their level
 * knobs put under link listeners. The pairs hold plain pointers to knobs owned by the widget set,
 * so listeners are removed before a pair list is dropped and before the panel goes away.
 */
#include "panels/units/RND_SUM.h"

#include "panels/framework/SliderCustom.h"
#include "session/Session.h"

namespace
{
    using enum PanelWidgetKind;

    // Channel by channel (level knob, pan knob), then "Texture", "Stereo1" and "Silk".
    constexpr PanelRow rows[] = {
        PanelControl {   0, continuous,     "RND_SUM/small_knob_red_90f.png",               90,   28,   76 },
        PanelControl {   2, continuous,     "RND_SUM/small_knob_black_90f.png",             90,   70,  113 },
        PanelControl {   4, continuous,     "RND_SUM/small_knob_red_90f.png",               90,  130,   76 },
        PanelControl {   6, continuous,     "RND_SUM/small_knob_black_90f.png",             90,  172,  113 },
        PanelControl {   8, continuous,     "RND_SUM/small_knob_red_90f.png",               90,  233,   76 },
        PanelControl {  10, continuous,     "RND_SUM/small_knob_black_90f.png",             90,  275,  113 },
        PanelControl {  12, continuous,     "RND_SUM/small_knob_red_90f.png",               90,  335,   76 },
        PanelControl {  14, continuous,     "RND_SUM/small_knob_black_90f.png",             90,  377,  113 },
        PanelControl {  16, continuous,     "RND_SUM/small_knob_red_90f.png",               90,  437,   76 },
        PanelControl {  18, continuous,     "RND_SUM/small_knob_black_90f.png",             90,  479,  113 },
        PanelControl {  20, continuous,     "RND_SUM/small_knob_red_90f.png",               90,  539,   76 },
        PanelControl {  22, continuous,     "RND_SUM/small_knob_black_90f.png",             90,  581,  113 },
        PanelControl {  24, continuous,     "RND_SUM/small_knob_red_90f.png",               90,  641,   76 },
        PanelControl {  26, continuous,     "RND_SUM/small_knob_black_90f.png",             90,  683,  113 },
        PanelControl {  28, continuous,     "RND_SUM/small_knob_red_90f.png",               90,  743,   76 },
        PanelControl {  30, continuous,     "RND_SUM/small_knob_black_90f.png",             90,  785,  113 },
        PanelControl {   1, continuous,     "RND_SUM/small_knob_red_90f.png",               90,   27,  154 },
        PanelControl {   3, continuous,     "RND_SUM/small_knob_black_90f.png",             90,   69,  191 },
        PanelControl {   5, continuous,     "RND_SUM/small_knob_red_90f.png",               90,  129,  154 },
        PanelControl {   7, continuous,     "RND_SUM/small_knob_black_90f.png",             90,  171,  191 },
        PanelControl {   9, continuous,     "RND_SUM/small_knob_red_90f.png",               90,  231,  154 },
        PanelControl {  11, continuous,     "RND_SUM/small_knob_black_90f.png",             90,  273,  191 },
        PanelControl {  13, continuous,     "RND_SUM/small_knob_red_90f.png",               90,  333,  154 },
        PanelControl {  15, continuous,     "RND_SUM/small_knob_black_90f.png",             90,  375,  191 },
        PanelControl {  17, continuous,     "RND_SUM/small_knob_red_90f.png",               90,  435,  154 },
        PanelControl {  19, continuous,     "RND_SUM/small_knob_black_90f.png",             90,  477,  191 },
        PanelControl {  21, continuous,     "RND_SUM/small_knob_red_90f.png",               90,  537,  154 },
        PanelControl {  23, continuous,     "RND_SUM/small_knob_black_90f.png",             90,  579,  191 },
        PanelControl {  25, continuous,     "RND_SUM/small_knob_red_90f.png",               90,  639,  154 },
        PanelControl {  27, continuous,     "RND_SUM/small_knob_black_90f.png",             90,  681,  191 },
        PanelControl {  29, continuous,     "RND_SUM/small_knob_red_90f.png",               90,  741,  154 },
        PanelControl {  31, continuous,     "RND_SUM/small_knob_black_90f.png",             90,  783,  191 },
        PanelControl {  33, continuous,     "RND_SUM/small_knob_white_90f.png",             90,  894,  119 },
        PanelControl {  34, continuous,     "RND_SUM/large_knob_red_90f.png",               90,  857,   50 },
        PanelControl {  32, switchDiscrete, "RND_SUM/rnd_5059_button_silk_3f.png",           3,  844,  134 },
    };

    constexpr int labelWidth = 100;
    constexpr int labelHeight = 35;
    constexpr int maxLabelCharacters = 10;
}

// Either selector may be null, and each use below checks for that. The panel only shows, hides or
// enables them and does not delete them.
RND_SUM::RND_SUM (Session& s, std::shared_ptr<Equip> e,
                  juce::ComboBox* linkSelectorToUse, juce::ComboBox* midSideSelectorToUse,
                  const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows),
      linkSelector (linkSelectorToUse),
      midSideSelector (midSideSelectorToUse)
{
    for (auto& label : labels)
    {
        label.setFont (juce::Font (14.0f));
        label.setJustificationType (juce::Justification::horizontallyCentred);
        // The label itself must receive the mouse for its tooltip, which carries the full channel
        // name, to appear; the second argument is for child components.
        label.setInterceptsMouseClicks (true, false);
        addAndMakeVisible (label);
    }

    // The names are polled every 750 ms, so the labels stay empty until the first tick after the
    // panel is built.
    startTimer (namesTimer, 750);
}

RND_SUM::RND_SUM (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : RND_SUM (s, std::move (e), nullptr, nullptr, params)
{
}

RND_SUM::~RND_SUM()
{
    // Stops the polling first, so that no later tick can touch the labels or rebuild the pairs
    // while the panel is being taken down.
    stopTimer (namesTimer);

    for (auto& pair : sliderPairs)
    {
        pair.left->removeListener (this);
        pair.right->removeListener (this);
    }
}

// Control numbers go by column in steps of four: upper level, lower level, upper pan, lower pan.
// Channel 1 gives 4 * 1 + 0 = 4, and channel 9, below it, gives 4 * 1 + 1 = 5. Channels 0 to 15
// thus cover controls 0 to 31. These are control numbers and not table rows, which are in another
// order.
juce::Slider& RND_SUM::levelKnob (int channel) const
{
    return *widgets.getSlider (4 * (channel % 8) + channel / 8);
}

juce::Slider& RND_SUM::panKnob (int channel) const
{
    // Pan lies two numbers after the level of the same channel: 6 for channel 1 and 7 for channel
    // 9.
    return *widgets.getSlider (4 * (channel % 8) + channel / 8 + 2);
}

void RND_SUM::resized()
{
    widgets.layout();

    // Eight labels per line, 102 pixels apart, the first line above the knobs and the second below
    // them. Channel 9 gets x = 15 + 102 * 1 = 117 and y = 241.
    for (int c = 0; c < numChannels; ++c)
        labels[(size_t) c].setBounds (15 + 102 * (c % 8), c < 8 ? 30 : 241, labelWidth, labelHeight);

    if (midSideSelector != nullptr)
        midSideSelector->setVisible (false);
}

juce::String RND_SUM::labelTextFor (const juce::String& name)
{
    // Keeps what follows the last slash, so "Drums/Kick" becomes "Kick"; a name without a slash
    // comes back whole. A name that ends in a slash leaves nothing, and the full name is used
    // instead.
    auto text = name.fromLastOccurrenceOf ("/", false, false);

    if (text.isEmpty())
        text = name;

    // The limit applies before the dots are added, so a shortened label has 13 characters:
    // "Background Vox" becomes "Background...".
    return text.length() <= maxLabelCharacters ? text : text.substring (0, maxLabelCharacters) + "...";
}

void RND_SUM::timerCallback (int timerId)
{
    if (timerId == namesTimer)
    {
        const auto names = getSession().getChannelNames();
        bool changed = false;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto name = names[c];  // "" beyond the end
            auto& cached = cachedNames[(size_t) c];

            // Compares full names, so a change in the part that the label cuts off still leads to
            // new pairs.
            if (name != cached)
            {
                cached = name;
                changed = true;
            }

            labels[(size_t) c].setTooltip (cached);
            labels[(size_t) c].setText (labelTextFor (name), juce::dontSendNotification);
        }

        // Waits until all channels have been compared, so several renamed channels cause one
        // rebuild per tick. Without a change the pairs and pan positions are left alone.
        if (changed)
            rebuildPairs (names);
    }

    // Other timer ids are handled by the base class, so each tick has to be passed on.
    ControlMgr::timerCallback (timerId);
}

void RND_SUM::rebuildPairs (const juce::StringArray& names)
{
    // Must come before the list is cleared, because the pairs hold the only record here of which
    // knobs this panel listens to.
    for (auto& pair : sliderPairs)
    {
        pair.left->removeListener (this);
        pair.right->removeListener (this);
    }

    for (auto& pair : buttonPairs)
    {
        pair.left->removeListener (this);
        pair.right->removeListener (this);
    }

    sliderPairs.clear();

    // Hidden by default and shown again below as soon as one pair is found, so it is not visible
    // when no names match.
    if (linkSelector != nullptr)
        linkSelector->setVisible (false);

    // Each channel joins at most one pair, since a match skips both. Three equal names at channels
    // 0 to 2 pair 0 with 1, and 2 is then compared with 3. A pair may also start at an odd
    // channel. The condition keeps c + 1 within range.
    for (int c = 0; c + 1 < numChannels;)
    {
        // Unnamed channels are equal to each other too, so the empty name is excluded or they
        // would all be paired.
        if (names[c].isNotEmpty() && names[c + 1] == names[c])
        {
            sliderPairs.push_back ({ &levelKnob (c), &levelKnob (c + 1), 0.0f });
            // Sets the pair's pans to 0 and 1, for existing pairs as well as new ones. A pan moved
            // by hand therefore lasts until the next change of any channel name. The notification
            // lets listeners learn of the new value.
            panKnob (c).setValue (0.0, juce::sendNotificationAsync);
            panKnob (c + 1).setValue (1.0, juce::sendNotificationAsync);

            if (linkSelector != nullptr)
            {
                linkSelector->setVisible (true);
                linkSelector->setEnabled (true);
            }

            c += 2;
        }
        else
        {
            ++c;
        }
    }

    // Comes after the loop, when the pair list is complete; the old listeners were removed at the
    // top.
    addLinkListeners();
    repaint();
}
