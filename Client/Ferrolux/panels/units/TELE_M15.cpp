/*
 * Runs a tape transport panel that follows what the server reports. refreshMeters reads position,
 * length and transport state from the unit's meter values and passes a changed state to
 * applyState, which sets the lamps, the enabled buttons and the reel timer. A click goes the other
 * way: it lights its lamp at once and sends the control index through the session. The reels turn
 * by timer ticks and are not tied to the tape position.
 */
#include "panels/units/TELE_M15.h"

#include "panels/framework/FrameMaths.h"
#include "panels/framework/SliderCustom.h"
#include "panels/units/CounterFont.h"
#include "session/Equip.h"
#include "session/Session.h"

#include <algorithm>
#include <limits>

namespace
{
    using enum PanelWidgetKind;

    constexpr PanelRow rows[] = {
        PanelControl { TELE_M15::inputGain, continuous, "TELE_M15/slider_90f.png", 90, 155, 228 },
    };

    constexpr auto reelImage = "TELE_M15/tape_90f.png";
    constexpr int reelFrames = 90;
    constexpr int buttonX[] = { 0, 126, 220 };
    constexpr int buttonY = 110;

    constexpr std::int64_t rewindLead = 90;       // the rewind starts this long before the end
    constexpr std::int64_t countdownWindow = 600; // the status line counts down this long
    constexpr int windAllowedAfter = 240;         // the tape winds back only from beyond this

    /** A meter value as the server means it: single precision, truncated toward zero; NaN
        gives 0 and values beyond the int range its ends. */
    int wholeFrom (double value) noexcept
    {
        constexpr auto top = static_cast<double> (std::numeric_limits<float>::max());
        // The clamp comes before the cast because converting a double beyond the float range is
        // undefined. NaN is replaced first, as clamp would let it through. A reading of 12.9 ends
        // as 12.
        const auto single = static_cast<float> (std::isnan (value) ? 0.0 : std::clamp (value, -top, top));
        return saturatingInt (static_cast<double> (single));
    }

    juce::String twoDigits (std::int64_t v)
    {
        return juce::String (v).paddedLeft ('0', 2);
    }
}

TELE_M15::TELE_M15 (Session& s, std::shared_ptr<Equip> e, const AudioParameter::ParamList& params)
    : EquipComp (s, std::move (e), backgroundFile),
      windButton ("TELE_M15/button_wind.png"),
      recPlayButton ("TELE_M15/button_rec_play.png"),
      stopButton ("TELE_M15/button_stop.png"),
      widgets (*this, s, params, rows),
      leftReel (0, reelImage, reelFrames),
      rightReel (1, reelImage, reelFrames)
{
    for (int i = wind; i <= stop; ++i)
        addAndMakeVisible (transportButton (i));

    widgets.getSlider (inputGain)->setSliderStyle (juce::Slider::LinearHorizontal);

    for (int i = wind; i <= stop; ++i)
    {
        transportButton (i).setClickingTogglesState (false);
        transportButton (i).addListener (this);
        stopListeningTo (i);  // host changes of the transport send nothing
    }

    addAndMakeVisible (leftReel);
    addAndMakeVisible (rightReel);  // both at frame 0 until the tape first runs

    const juce::Font counterFont (CounterFont::typeface());

    for (auto* counter : { &autoRewindCounter, &positionCounter })
    {
        counter->setFont (counterFont.withHeight (18.0f));
        counter->setColour (juce::Label::textColourId, juce::Colour (0xffff0000).brighter (0.4f));
        counter->setJustificationType (juce::Justification::left);
    }

    statusLine.setFont (juce::Font (18.0f, juce::Font::plain));
    statusLine.setColour (juce::Label::textColourId, juce::Colour (0xffff0000).darker (0.4f));
    statusLine.setJustificationType (juce::Justification::horizontallyCentred);

    for (auto* label : { &autoRewindCounter, &positionCounter, &statusLine })
    {
        // Text only: the status line reaches over the buttons' top edge.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
}

TELE_M15::~TELE_M15()
{
    // The timer and the listeners are dropped here, while the buttons and reels they use still
    // exist.
    stopTimer (reelTimer);

    for (int i = wind; i <= stop; ++i)
        transportButton (i).removeListener (this);
}

// An index other than wind and recPlay yields Stop, so callers keep to 0..2.
SwitchCustom& TELE_M15::transportButton (int index) noexcept
{
    return index == wind ? windButton : (index == recPlay ? recPlayButton : stopButton);
}

void TELE_M15::resized()
{
    widgets.layout();

    for (int i = wind; i <= stop; ++i)
    {
        const auto& image = transportButton (i).getImage();
        transportButton (i).setBounds (buttonX[i], buttonY, image.getWidth(), image.getHeight() / 2);
    }

    leftReel.setBounds (480, 2, leftReel.getFrameWidth(), leftReel.getFrameHeight());
    rightReel.setBounds (760, 2, rightReel.getFrameWidth(), rightReel.getFrameHeight());
    autoRewindCounter.setBounds (677, 130, 210, 35);
    positionCounter.setBounds (677, 190, 210, 35);
    // Placed from the Wind button's bounds, so it must follow the loop above. With buttonY at 110
    // it spans 83 to 118 and covers the buttons' top 8 pixels.
    statusLine.setBounds (windButton.getRight() - 10, windButton.getY() - 27, 270, 35);
}

juce::String TELE_M15::formatTime (std::int64_t seconds)
{
    // Each part is held at 0 separately, because the remainder of a negative count is itself
    // negative. 3725 gives 1, 2 and 5, so 01:02:05; -90 gives 0, -1 and -30, so 00:00:00.
    const auto hours = std::max<std::int64_t> (seconds / 3600, 0);
    const auto minutes = std::max<std::int64_t> ((seconds % 3600) / 60, 0);
    const auto secs = std::max<std::int64_t> (seconds % 60, 0);
    return twoDigits (hours) + ":" + twoDigits (minutes) + ":" + twoDigits (secs);
}

void TELE_M15::setLamps (int lit)
{
    // No notification, since a notified change would arrive in buttonClicked and send a transport
    // command.
    for (int i = wind; i <= stop; ++i)
        transportButton (i).setToggleState (i == lit, juce::dontSendNotification);
}

// Called on a change of state, not on each refresh: startTimer restarts a running timer, so
// calling it more often than every 45 ms would hold the reels still.
void TELE_M15::applyState (int state)
{
    auto enable = [this] (bool w, bool r, bool s)
    {
        windButton.setEnabled (w);
        recPlayButton.setEnabled (r);
        stopButton.setEnabled (s);
    };

    switch (state)
    {
        case 0:  setLamps (stop);    enable (true, true, true);    stopTimer (reelTimer); break;
        case 1:  setLamps (recPlay); enable (true, true, true);    startTimer (reelTimer, reelInterval); break;
        case 2:  setLamps (wind);    enable (false, false, false); stopTimer (reelTimer); break;
        case 3:  setLamps (wind);    enable (false, false, true);  stopTimer (reelTimer); break;
        default: break;  // a state this panel does not know changes nothing
    }
}

void TELE_M15::refreshMeters()
{
    const auto& meters = unit->meterValues;
    const auto position = wholeFrom (meters[0]);
    const auto length = wholeFrom (meters[1]);
    // Widened before the subtraction so that a length near the bottom of the int range cannot
    // overflow. A length of 2730 gives 2640, shown as 00:44:00.
    autoRewindPoint = (std::int64_t) length - rewindLead;

    positionCounter.setText (formatTime (position), juce::dontSendNotification);
    autoRewindCounter.setText (formatTime (autoRewindPoint), juce::dontSendNotification);

    const auto state = wholeFrom (meters[3]);

    if (state != lastState)
        applyState (state);

    lastState = state;

    // Comes after applyState, which enables Wind outright in these states, and runs on each
    // refresh because the position moves while the state stays the same. At 240 Wind is still off,
    // at 241 it is on.
    if (state == 0 || state == 1)
        windButton.setEnabled (position > windAllowedAfter);

    const auto remaining = std::max<std::int64_t> (autoRewindPoint - position, 0);
    // With the rewind point at 2640, counting begins at 2040 with 600 seconds left; past 2640 the
    // remainder stays at 0.
    const auto counting = (std::int64_t) position >= autoRewindPoint - countdownWindow;
    juce::String status;

    if (state == 2)
        status = "Auto-rewind in progress, please wait...";
    else if (state == 1 && counting)
        status = "Auto-rewind will occur in " + juce::String (remaining) + " seconds";
    else if (state == 0 && counting)
        status = "Tape remaining: " + juce::String (remaining) + " seconds";

    statusLine.setText (status, juce::dontSendNotification);
}

void TELE_M15::buttonClicked (juce::Button* button)
{
    for (int i = wind; i <= stop; ++i)
    {
        if (button == &transportButton (i))
        {
            setLamps (i);
            getSession().sendSetControl (unit->equipId, i, 1.0);
        }
    }

    EquipComp::buttonClicked (button);
}

void TELE_M15::timerCallback (int timerId)
{
    if (timerId == reelTimer)
    {
        // Each tick adds 1/60 and goes back to 0 once 0.98 is reached, so from 0 a turn takes 59
        // ticks, about 2.7 seconds. Starting at 0 and 0.5 keeps the reels out of step.
        for (auto* p : { &leftReelPosition, &rightReelPosition })
        {
            *p = (float) ((double) *p + 0.01666667);

            if (*p >= 0.98f)
                *p = 0.0f;
        }

        leftReel.setValue (leftReelPosition);
        rightReel.setValue (rightReelPosition);
    }

    EquipComp::timerCallback (timerId);
}

void TELE_M15::loadState (juce::XmlElement*)
{
}
