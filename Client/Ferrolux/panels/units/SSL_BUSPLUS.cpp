/*
 * Runs a two-channel panel whose switches decide which other controls are enabled. A click lands
 * in buttonClicked, which changes related controls (stepping the mode, copying left to right in a
 * linked mode, clearing the other solo) and then usually calls RefreshUI. That gathers the switch
 * states, lets SslBusPlusRules judge them and applies the result. Changes made in code notify too,
 * so one click can enter buttonClicked again before it ends. The Dist amounts live in two hidden
 * sliders, stepped by plus and minus buttons and shown by labels. While a state loads, direct
 * messages to the unit are held back.
 */
#include "panels/units/SSL_BUSPLUS.h"

#include "panels/framework/EquipImages.h"
#include "panels/framework/Indicator.h"
#include "panels/framework/SliderDiscrete.h"
#include "session/Equip.h"
#include "session/Session.h"

namespace
{
    using enum PanelWidgetKind;
    using R = SslBusPlusRules;

    constexpr auto hidden = PanelFlag::hidden;
    constexpr auto knobBlue = "SSL_BUSPLUS/knob_large_blue_90f.png";
    constexpr auto knobBlack = "SSL_BUSPLUS/knob_large_black_90f.png";
    constexpr auto stepped = "SSL_BUSPLUS/knob_large_blue_11f.png";
    constexpr auto small = "SSL_BUSPLUS/knob_small_90f.png";

    // Every placed control sits in a 40 x 40 box: knobs draw scaled into it, switches
    // stretched, stepped knobs 1:1 and clipped. 51 and 52 hold the Dist values only.
    constexpr PanelRow rows[] = {
        //               #  widget      image                                   frames    x    y   flags    w    h
        PanelControl {   0, twoState,   "SSL_BUSPLUS/low_thd_2f.png",            0,      14,  27,  0,      40,  40 },
        PanelControl {   1, continuous, knobBlue,                               90,      14,  95,  0,      40,  40 },
        PanelControl {   2, discrete,   stepped,                                11,      15, 182,  0,      40,  40 },
        PanelControl {   3, twoState,   "SSL_BUSPLUS/fb_2f.png",                 0,      54,  27,  0,      40,  40 },
        PanelControl {   4, twoState,   "SSL_BUSPLUS/4k_mode_2f.png",            0,      94,  27,  0,      40,  40 },
        PanelControl {   5, discrete,   stepped,                                11,      87,  94,  0,      40,  40 },
        PanelControl {   6, discrete,   stepped,                                11,      87, 182,  0,      40,  40 },
        PanelControl {   7, continuous, knobBlue,                               90,     159,  95,  0,      40,  40 },
        PanelControl {   8, twoState,   "SSL_BUSPLUS/post_deq_2f.png",           0,     145,  27,  0,      40,  40 },
        PanelControl {   9, twoState,   "SSL_BUSPLUS/fine_2f.png",               0,     185,  27,  0,      40,  40 },
        PanelControl {  10, continuous, knobBlue,                               90,     160, 182,  0,      40,  40 },
        PanelControl {  11, continuous, knobBlue,                               90,     230,  95,  0,      40,  40 },
        PanelControl {  12, continuous, knobBlack,                              90,     230, 182,  0,      40,  40 },
        PanelControl {  13, twoState,   "SSL_BUSPLUS/g_ser_2f.png",              0,     237, 245,  0,      40,  40 },
        PanelControl {  14, continuous, small,                                  90,     307, 188,  0,      40,  40 },
        PanelControl {  15, twoState,   "SSL_BUSPLUS/lf_deq_2f.png",             0,     305, 245,  0,      40,  40 },
        PanelControl {  16, continuous, small,                                  90,     370, 188,  0,      40,  40 },
        PanelControl {  17, twoState,   "SSL_BUSPLUS/hf_deq_2f.png",             0,     370, 245,  0,      40,  40 },
        PanelControl {  18, twoState,   "SSL_BUSPLUS/ch1_2f.png",                0,     415,  15,  0,      40,  40 },
        PanelControl {  19, twoState,   "SSL_BUSPLUS/mid_solo_2f.png",           0,     250,  27,  0,      40,  40 },
        PanelControl {  20, twoState,   "SSL_BUSPLUS/hf_band_2f.png",            0,     423,  86,  0,      40,  40 },
        PanelControl {  21, twoState,   "SSL_BUSPLUS/hf_fast_2f.png",            0,     423, 130,  0,      40,  40 },
        PanelControl {  22, twoState,   "SSL_BUSPLUS/hf_auto_2f.png",            0,     423, 166,  0,      40,  40 },
        PanelControl {  23, twoState,   "SSL_BUSPLUS/lf_fast_2f.png",            0,     423, 214,  0,      40,  40 },
        PanelControl {  24, twoState,   "SSL_BUSPLUS/lf_auto_2f.png",            0,     423, 250,  0,      40,  40 },
        PanelControl {  25, discrete,   "SSL_BUSPLUS/4_Stage_lights_4f.png",     4,     415,  58,  0,     160,  10 },
        PanelControl {  26, twoState,   "SSL_BUSPLUS/ch2_2f.png",                0,     495,  15,  0,      40,  40 },
        PanelControl {  27, twoState,   "SSL_BUSPLUS/side_solo_2f.png",          0,     650,  27,  0,      40,  40 },
        PanelControl {  28, twoState,   "SSL_BUSPLUS/hf_band_2f.png",            0,     487,  86,  0,      40,  40 },
        PanelControl {  29, twoState,   "SSL_BUSPLUS/hf_fast_2f.png",            0,     487, 130,  0,      40,  40 },
        PanelControl {  30, twoState,   "SSL_BUSPLUS/hf_auto_2f.png",            0,     487, 166,  0,      40,  40 },
        PanelControl {  31, twoState,   "SSL_BUSPLUS/lf_fast_2f.png",            0,     487, 214,  0,      40,  40 },
        PanelControl {  32, twoState,   "SSL_BUSPLUS/lf_auto_2f.png",            0,     487, 250,  0,      40,  40 },
        PanelControl {  33, continuous, small,                                  90,     538, 188,  0,      40,  40 },
        PanelControl {  34, twoState,   "SSL_BUSPLUS/lf_deq_2f.png",             0,     537, 245,  0,      40,  40 },
        PanelControl {  35, continuous, small,                                  90,     602, 188,  0,      40,  40 },
        PanelControl {  36, twoState,   "SSL_BUSPLUS/hf_deq_2f.png",             0,     601, 245,  0,      40,  40 },
        PanelControl {  37, continuous, knobBlue,                               90,     665,  95,  0,      40,  40 },
        PanelControl {  38, continuous, knobBlack,                              90,     664, 185,  0,      40,  40 },
        PanelControl {  39, twoState,   "SSL_BUSPLUS/g_ser_2f.png",              0,     670, 245,  0,      40,  40 },
        PanelControl {  40, continuous, knobBlue,                               90,     737,  95,  0,      40,  40 },
        PanelControl {  41, twoState,   "SSL_BUSPLUS/post_deq_2f.png",           0,     720,  27,  0,      40,  40 },
        PanelControl {  42, twoState,   "SSL_BUSPLUS/fine_2f.png",               0,     760,  27,  0,      40,  40 },
        PanelControl {  43, continuous, knobBlue,                               90,     739, 183,  0,      40,  40 },
        PanelControl {  44, twoState,   "SSL_BUSPLUS/4k_mode_2f.png",            0,     813,  27,  0,      40,  40 },
        PanelControl {  45, discrete,   stepped,                                11,     808,  94,  0,      40,  40 },
        PanelControl {  46, discrete,   stepped,                                11,     808, 182,  0,      40,  40 },
        PanelControl {  47, twoState,   "SSL_BUSPLUS/fb_2f.png",                 0,     853,  27,  0,      40,  40 },
        PanelControl {  48, twoState,   "SSL_BUSPLUS/low_thd_2f.png",            0,     893,  27,  0,      40,  40 },
        PanelControl {  49, continuous, "SSL_BUSPLUS/knob_large_90f.png",       90,     883,  95,  0,      40,  40 },
        PanelControl {  50, discrete,   stepped,                                11,     883, 182,  0,      40,  40 },
        PanelControl {  51, discrete,   stepped,                                11,       0,   0,  hidden },
        PanelControl {  52, discrete,   stepped,                                11,       0,   0,  hidden },
        PanelMeter   {   2,             "SSL_BUSPLUS/meter_90f.png",            90,     290,  37 },
        PanelMeter   {   5,             "SSL_BUSPLUS/meter_90f.png",            90,     528,  37 },
    };

    // Positions in rows, as getWidget expects. Controls 0 to 52 fill the first 53 rows in order
    // without gaps, so a control's number is also its row and the meters follow at 53 and 54. A
    // row inserted earlier shifts these.
    constexpr int meterRow2 = 53, meterRow5 = 54;  // rows of the two meters above
    constexpr int modeDisplayRow = R::mode;

    // Splits a two-frame picture: the upper half shows the button off, the lower half pressed or
    // toggled on. The empty middle picture makes ImageButton show the normal one under the mouse.
    void setHalves (juce::ImageButton& button, const juce::Image& image)
    {
        // The leading flags mean: take the picture's size now, do not rescale later, keep
        // proportions. A valid picture thus replaces the 40 x 40 size given by place, while the
        // position stays. The closing 0.0 makes the whole rectangle clickable, transparent pixels
        // included.
        button.setImages (true, false, true,
                          EquipImages::topHalf (image), 1.0f, juce::Colours::transparentBlack,
                          juce::Image(), 1.0f, juce::Colours::transparentBlack,
                          EquipImages::bottomHalf (image), 1.0f, juce::Colours::transparentBlack,
                          0.0f);
    }

    void setUpLabel (juce::Label& label)
    {
        label.setFont (juce::Font (18.0f, juce::Font::plain));
        label.setJustificationType (juce::Justification::horizontallyCentred);
        // The labels are later brought to the front, so clicks have to pass through to what lies
        // beneath.
        label.setInterceptsMouseClicks (false, false);
    }

    void logLine (const juce::String& line)
    {
        juce::Logger::writeToLog (line);
    }
}

SSL_BUSPLUS::SSL_BUSPLUS (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      widgets (*this, s, params, rows)
{
    // The placement lists give the children their order: later entries lie on top, so the
    // Fast Auto switches cover the Fast switches where their boxes overlap.
    auto place = [this] (std::span<const R::Placement> list)
    {
        for (const auto& p : list)
        {
            if (auto* c = getElement (p.element))
            {
                addAndMakeVisible (c);
                // Adding a component that is already a child of the panel leaves its depth
                // unchanged, so toFront is what turns list order into stacking order. The false
                // keeps it from taking keyboard focus.
                c->toFront (false);
                c->setBounds (p.x, p.y, 40, 40);
            }
        }
    };

    place (R::leftChanControls);
    place (R::rightChanControls);
    place (R::topControls);
    place (R::soloDistControls);

    // The starting state before the rules first run: controls and left channel on, right
    // channel off, solos hidden.
    const auto setAll = [this] (std::span<const R::Placement> list, bool on)
    {
        for (const auto& p : list)
            if (auto* c = getElement (p.element))
                c->setEnabled (on);
    };

    logLine ("EnableControl: 1 ");
    setAll (R::topControls, true);
    logLine ("EnableLeftChan: 1 ");
    setAll (R::leftChanControls, true);
    logLine ("EnableRightChan: 0 ");
    setAll (R::rightChanControls, false);
    logLine ("EnableMidSide: 0 ");
    // place makes whatever it adds visible, so the solos are hidden after it; RefreshUI decides
    // from then on.
    getElement (R::midSolo)->setVisible (false);
    getElement (R::sideSolo)->setVisible (false);

    for (auto* c : { widgets.getWidget (meterRow2), widgets.getWidget (meterRow5) })
        c->toFront (false);

    for (auto* c : std::initializer_list<juce::Component*> { &lamp0, &lamp1, &lamp3, &lamp4, &modeLamp })
        addAndMakeVisible (c);

    setHalves (modeButton, EquipImages::loadEquipmentImage ("SSL_BUSPLUS/mode_2d.png"));
    setHalves (distModeL, EquipImages::loadEquipmentImage ("SSL_BUSPLUS/left_dist_2f.png"));
    setHalves (distModeR, EquipImages::loadEquipmentImage ("SSL_BUSPLUS/right_dist_2f.png"));
    const auto minus = EquipImages::loadEquipmentImage ("SSL_BUSPLUS/minus_2f.png");
    setHalves (distMinusL, minus);
    setHalves (distMinusR, minus);
    const auto plus = EquipImages::loadEquipmentImage ("SSL_BUSPLUS/plus_2f.png");
    setHalves (distPlusL, plus);
    setHalves (distPlusR, plus);
    // A click flips these two before buttonClicked runs, which therefore reads the new state.
    distModeL.setClickingTogglesState (true);
    distModeR.setClickingTogglesState (true);

    // Bound before the panel listens, so the buttons take their parameters' state quietly.
    distModeLBinding = std::make_unique<ButtonBinding> (*params.at (R::distModeLControl), distModeL);
    distModeRBinding = std::make_unique<ButtonBinding> (*params.at (R::distModeRControl), distModeR);

    widgets.getWidget (modeDisplayRow)->toFront (false);

    for (auto* b : listenedButtons())
        b->addListener (this);

    setUpLabel (distLabelL);
    setUpLabel (distLabelR);
    showDistValues();
    distLabelL.toFront (false);
    distLabelR.toFront (false);

    // The setup has not gone through buttonClicked, so the rules are run once by hand to replace
    // the starting state with one worked out from the controls' present values.
    RefreshUI();
}

SSL_BUSPLUS::~SSL_BUSPLUS()
{
    // The panel stops listening before the bindings go, so nothing that happens during their
    // removal can call buttonClicked.
    for (auto* b : listenedButtons())
        b->removeListener (this);

    distModeLBinding.reset();
    distModeRBinding.reset();
}

// Collects the buttons whose clicks buttonClicked must see. Adding and removing the listener both
// use this list, so they stay matched. It includes the left switches that buttonClicked copies to
// the right; a number added there has to be added here too. Null entries are dropped because the
// callers use the pointers unchecked.
std::vector<juce::Button*> SSL_BUSPLUS::listenedButtons() const
{
    std::vector<juce::Button*> buttons {
        const_cast<juce::ImageButton*> (&distModeL), const_cast<juce::ImageButton*> (&distModeR),
        const_cast<juce::ImageButton*> (&distPlusL), const_cast<juce::ImageButton*> (&distMinusL),
        const_cast<juce::ImageButton*> (&distPlusR), const_cast<juce::ImageButton*> (&distMinusR),
        switchAt (18), switchAt (26), const_cast<juce::ImageButton*> (&modeButton),
    };

    for (auto control : { 15, 17, 34, 36, 19, 27, 0, 3, 4, 8, 9, 13, 20, 21, 22, 23, 24, 30, 32 })
        buttons.push_back (switchAt (control));

    std::erase (buttons, nullptr);
    return buttons;
}

// Gives the rules one range of numbers for all parts: the named cases are the panel's own buttons
// and labels, and other numbers are looked up as parameter numbers in PanelWidgets. Loops over
// numbers check the result for null.
juce::Component* SSL_BUSPLUS::getElement (int element) const noexcept
{
    auto* self = const_cast<SSL_BUSPLUS*> (this);

    switch (element)
    {
        case R::modeButton:  return &self->modeButton;
        case R::distModeL:   return &self->distModeL;
        case R::distMinusL:  return &self->distMinusL;
        case R::distPlusL:   return &self->distPlusL;
        case R::distModeR:   return &self->distModeR;
        case R::distMinusR:  return &self->distMinusR;
        case R::distPlusR:   return &self->distPlusR;
        case R::distLabelL:  return &self->distLabelL;
        case R::distLabelR:  return &self->distLabelR;
        default:             return widgets.getControlForIndex (element);
    }
}

juce::Slider* SSL_BUSPLUS::sliderAt (int control) const noexcept
{
    // The cast yields null for a control that is not a slider, such as switch 0, as well as for a
    // missing one.
    return dynamic_cast<juce::Slider*> (widgets.getControlForIndex (control));
}

bool SSL_BUSPLUS::isOn (int control) const noexcept
{
    auto* b = switchAt (control);
    return b != nullptr && b->getToggleState();
}

bool SSL_BUSPLUS::isLinkedMode() const noexcept
{
    auto* mode = sliderAt (R::mode);
    return mode != nullptr && R::isLinkedMode (mode->getValue());
}

// Takes a snapshot for the rules from the components, not from the unit. The Dist mode buttons are
// not in the widget table, so they are read directly. The Dist amounts are left out, which is why
// stepping them needs no RefreshUI.
SslBusPlusRules::Inputs SSL_BUSPLUS::currentInputs() const
{
    R::Inputs in;
    in.mode = sliderAt (R::mode)->getValue();
    in.ch1In = isOn (R::ch1In);
    in.ch2In = isOn (R::ch2In);
    in.lfDeqL = isOn (R::lfDeqL);
    in.hfDeqL = isOn (R::hfDeqL);
    in.hfFastAutoL = isOn (R::hfFastAutoL);
    in.lfFastAutoL = isOn (R::lfFastAutoL);
    in.lfDeqR = isOn (R::lfDeqR);
    in.hfDeqR = isOn (R::hfDeqR);
    in.hfFastAutoR = isOn (R::hfFastAutoR);
    in.lfFastAutoR = isOn (R::lfFastAutoR);
    in.distModeL = distModeL.getToggleState();
    in.distModeR = distModeR.getToggleState();
    in.midSolo = isOn (R::midSolo);
    in.sideSolo = isOn (R::sideSolo);
    return in;
}

// Changes no toggle or slider value, so the repeated calls that nested clicks cause do not set off
// further clicks; the last one applies the final state.
void SSL_BUSPLUS::RefreshUI()
{
    const auto result = R::evaluate (currentInputs());

    for (const auto& line : result.log)
        logLine (line);

    // An empty answer means the rules leave that element alone and it keeps its enabled state;
    // only a present true or false is applied.
    for (int e = 0; e < R::numElements; ++e)
        if (const auto on = result.isEnabled (e))
            if (auto* c = getElement (e))
                c->setEnabled (*on);

    getElement (R::midSolo)->setVisible (result.solosVisible);
    getElement (R::sideSolo)->setVisible (result.solosVisible);
    modeLamp.setState (result.modeLamp);
    showDistValues();
}

void SSL_BUSPLUS::showDistValues()
{
    auto text = [this] (int control)
    {
        // The slider holds a double, so the label shows the nearest whole number: 3.6 appears as
        // 4. A missing slider gives an empty label.
        auto* s = sliderAt (control);
        return s != nullptr ? juce::String (std::lround (s->getValue())) : juce::String();
    };

    distLabelL.setText (text (R::distL), juce::dontSendNotification);
    distLabelR.setText (text (R::distR), juce::dontSendNotification);
}

// Sends a value to the unit without going through the panel's control. buttonClicked needs this
// because turnOn notifies nobody when the switch is already on.
void SSL_BUSPLUS::sendDirect (int control, double value)
{
    // A loaded state reaches the unit as one message, which carries these controls too.
    if (! loading)
        getSession().sendSetControl (unit->equipId, control, value);
}

// If the switch was off, its listeners run before this returns; for a listened switch such as 4
// that includes buttonClicked.
void SSL_BUSPLUS::turnOn (int control)
{
    if (auto* b = switchAt (control))
        b->setToggleState (true, juce::sendNotificationSync);
}

void SSL_BUSPLUS::stepDist (juce::Slider* dist, bool up)
{
    if (dist == nullptr)
        return;

    // Slider::setValue keeps the value within the slider's range, so a step up at the top changes
    // nothing. Stepping down is left to SliderDiscrete.
    if (up)
        dist->setValue (dist->getValue() + 1.0, juce::sendNotificationSync);
    else if (auto* d = dynamic_cast<SliderDiscrete*> (dist))
        d->stepDown();
}

// Handles user clicks and also toggles changed in code with a notification. With side solo on, a
// click on mid solo turns side off, which runs this whole method for side before mid's own
// RefreshUI. The nesting ends because setToggleState stays silent when the state is unchanged.
void SSL_BUSPLUS::buttonClicked (juce::Button* button)
{
    auto refresh = true;

    if (button == &modeButton)
    {
        auto* mode = sliderAt (R::mode);
        // Frames count from 0, so the last mode is one less than their number: with 4 frames the
        // modes run 0, 1, 2, 3 and back to 0.
        const auto last = (double) (dynamic_cast<SliderCustom*> (mode)->getFrameCount() - 1);
        const auto v = mode->getValue();
        mode->setValue (v == last ? 0.0 : v + 1.0, juce::sendNotificationSync);
        // RefreshUI may hide the solos in the new mode, where the user could not switch them off,
        // so both are cleared first.
        switchAt (R::midSolo)->setToggleState (false, juce::sendNotificationSync);
        switchAt (R::sideSolo)->setToggleState (false, juce::sendNotificationSync);
    }
    else if (button == &distModeL)
    {
        if (distModeL.getToggleState())
        {
            // Switch 4 goes on before the Dist mode is sent, so the messages leave in that order.
            // Turning the Dist mode off again leaves 4 on.
            sendDirect (4, 1.0);
            turnOn (4);

            if (isLinkedMode())
            {
                sendDirect (44, 1.0);
                turnOn (44);
            }

            sendDirect (R::distModeLControl, 1.0);
        }
        else
        {
            sendDirect (R::distModeLControl, 0.0);
        }
    }
    else if (button == &distModeR)
    {
        if (distModeR.getToggleState())
        {
            // Unlike the left button, this one touches only its own side, even in a linked mode.
            sendDirect (44, 1.0);
            turnOn (44);
            sendDirect (R::distModeRControl, 1.0);
        }
        else
        {
            sendDirect (R::distModeRControl, 0.0);
        }
    }
    else if (button == &distPlusL || button == &distMinusL)
    {
        const auto up = button == &distPlusL;
        stepDist (sliderAt (R::distL), up);

        // Each slider steps from its own value, so away from the range ends a difference remains:
        // 3 and 5 become 4 and 6.
        if (isLinkedMode())
            stepDist (sliderAt (R::distR), up);

        showDistValues();
        refresh = false;
    }
    else if (button == &distPlusR || button == &distMinusR)
    {
        stepDist (sliderAt (R::distR), button == &distPlusR);
        showDistValues();
        refresh = false;
    }
    else if (button == switchAt (R::midSolo) && button->getToggleState())
    {
        switchAt (R::sideSolo)->setToggleState (false, juce::sendNotificationSync);
    }
    else if (button == switchAt (R::sideSolo) && button->getToggleState())
    {
        switchAt (R::midSolo)->setToggleState (false, juce::sendNotificationSync);
    }
    else if (isLinkedMode())
    {
        // Copying starts from left switches only; a click on a switch outside this list changes no
        // partner. The partner receives the same state instead of being flipped, so a pair that
        // differed before is equal afterwards.
        for (int left : { 18, 0, 3, 4, 8, 9, 13, 15, 17, 20, 21, 22, 23, 24 })
        {
            if (button == switchAt (left))
            {
                if (auto* partner = switchAt (R::copyPartnerOf (left)))
                    partner->setToggleState (button->getToggleState(), juce::sendNotificationSync);

                break;
            }
        }
    }

    if (refresh)
        RefreshUI();

    EquipComp::buttonClicked (button);
}

void SSL_BUSPLUS::loadState (juce::XmlElement* element)
{
    {
        // The flag is set for this block only, and the setter restores it even if loading throws.
        // Switches changed by the load can enter buttonClicked, whose sendDirect calls then stay
        // quiet.
        const juce::ScopedValueSetter<bool> guard (loading, true);
        ControlMgr::loadState (element);
    }

    // Any run during loading may have judged a half-loaded state, and values set quietly trigger
    // none, so the rules run once more over the final values.
    RefreshUI();
}

void SSL_BUSPLUS::resized()
{
    widgets.layout();
    // The lamps are not rows of the table, so layout does not place them and they get fixed
    // positions here.
    lamp0.setBounds (300, 154, lampWidth, lampHeight);
    lamp1.setBounds (392, 154, lampWidth, lampHeight);
    lamp3.setBounds (539, 154, lampWidth, lampHeight);
    lamp4.setBounds (630, 154, lampWidth, lampHeight);
    modeLamp.setBounds (718, 164, lampWidth, lampHeight);
}

void SSL_BUSPLUS::refreshMeters()
{
    widgets.refreshMeters (*unit);

    // Each lamp carries the index of the meter it follows, which must lie within the unit's
    // meterValues.
    for (auto* lamp : lamps)
        lamp->setMeterValue (unit->meterValues[lamp->meterIndex]);
}
