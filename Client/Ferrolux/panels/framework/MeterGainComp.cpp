/*
 * Edits the gains, gain link and connection type of one rack position and shows its levels. A
 * control writes to the rack tree; the changed tree calls back into updateFromTree, which
 * refreshes the controls silently and arms timer 1, whose single shot sends the link through the
 * session. Timer 0 collects balance measurements and, while the strip is shown, updates the meters
 * and button states. Since a tree change refreshes both sliders at once, a new slider value must
 * be stored before another notifying write replaces it.
 */
#include "panels/framework/MeterGainComp.h"

#include "base/InterfaceTexts.h"
#include "session/Session.h"
#include "base/SessionTypes.h"
#include "infra/UserSettings.h"

#include <cmath>
#include <numeric>

namespace
{
    // Properties of a position child. Each is read with a default, so a missing one counts as 0
    // dB, unlinked or Standard.
    const juce::Identifier gainLeftId ("gain_left");
    const juce::Identifier gainRightId ("gain_right");
    const juce::Identifier gainLinkId ("gain_link");
    const juce::Identifier analogId ("analog");

    /** Whether c would be drawn: it and each parent below the top level are visible. The top
        level's own flag is left out; off the desktop it tells nothing. */
    bool shownInItsWindow (const juce::Component& c)
    {
        for (auto* p = &c; p->getParentComponent() != nullptr; p = p->getParentComponent())
            if (! p->isVisible())
                return false;

        return true;
    }
}

MeterGainComp::MeterGainComp (int rackIndexToUse, Session& sessionToUse, bool chain)
    : rackIndex (rackIndexToUse),
      isChain (chain),
      session (&sessionToUse),
      rackTree (sessionToUse.getRackTree())
{
    for (auto* slider : { &gainSliderLeft, &gainSliderRight })
    {
        slider->setRange (-20.0, 20.0, 0.1);
        slider->setColour (juce::Slider::trackColourId, juce::Colours::darkgrey.darker (0.4f));
        addAndMakeVisible (slider);
        slider->addListener (this);
    }

    // One registration serves the strip and everything in it, the gain sliders included.
    addMouseListener (this, true);

    for (auto* button : { &linkButton, &ioLinkButton })
    {
        button->setClickingTogglesState (true);
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::grey.darker (0.1f));
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::lightgreen);
        addAndMakeVisible (button);
        button->addListener (this);
    }

    connectionBox.addItem ("Standard", 1);
    connectionBox.addItem ("Analog", 2);
    connectionBox.addListener (this);
    connectionBox.setTooltip (TooltipText::connectionType);
    connectionBox.setSelectedId (1, juce::dontSendNotification);
    // Added hidden; timerCallback shows it once the link reports that analog is available.
    addChildComponent (connectionBox);

    // At index 0 the button gets no parent here, so the setVisible calls in timerCallback do not
    // bring it up.
    if (rackIndex > 0)
    {
        balanceButton.setButtonText ("Balance");
        balanceButton.addListener (this);
        balanceButton.setTooltip (TooltipText::balance);
        addAndMakeVisible (balanceButton);
    }

    // Also arms timer 1, so the strip sends its link once, about 100 ms after construction.
    updateFromTree();
    rackTree.addListener (this);
    startTimer (0, 30);
}

MeterGainComp::~MeterGainComp()
{
    stopTimer (0);
    stopTimer (1);
    gainSliderLeft.removeListener (this);
    gainSliderRight.removeListener (this);
    removeMouseListener (this);
    linkButton.removeListener (this);
    ioLinkButton.removeListener (this);
    balanceButton.removeListener (this);
    connectionBox.removeListener (this);
    rackTree.removeListener (this);
}

juce::ValueTree MeterGainComp::position (int index) const
{
    // An index outside the rack gives an invalid tree. Reads from it return their defaults, so
    // callers need to test isValid only before writing.
    return juce::isPositiveAndBelow (index, rackTree.getNumChildren()) ? rackTree.getChild (index) : juce::ValueTree();
}

void MeterGainComp::updateFromTree()
{
    const auto p = position (rackIndex);
    // Set without notification, as a notified slider would write back to the tree from inside the
    // tree's own callback.
    gainSliderLeft.setValue ((double) p.getProperty (gainLeftId, 0.0), juce::dontSendNotification);
    gainSliderRight.setValue ((double) p.getProperty (gainRightId, 0.0), juce::dontSendNotification);
    linkButton.setToggleState ((bool) p.getProperty (gainLinkId, false), juce::dontSendNotification);
    connectionBox.setSelectedId ((bool) p.getProperty (analogId, false) ? 2 : 1, juce::dontSendNotification);

    // With left at -3 and right at 1 the offset is 4, the distance sliderValueChanged keeps while
    // the gains are linked.
    if (linkButton.getToggleState())
        linkOffset = (float) (gainSliderRight.getValue() - gainSliderLeft.getValue());

    // A running timer is not restarted, so a steady drag cannot put off the send: it goes out
    // about 100 ms after the first change.
    if (! isTimerRunning (1))
        startTimer (1, 100);
}

void MeterGainComp::treeChanged()
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        updateFromTree();
        return;
    }

    // Waits until the message thread gives way, so the thread changing the tree must not hold a
    // lock the message thread needs, or both would stall.
    const juce::MessageManagerLock lock;
    updateFromTree();
}

// The four callbacks ignore which child changed, because adding, removing or moving one can put a
// different child at rackIndex. A change at another position therefore arms this strip's send as
// well.
void MeterGainComp::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) { treeChanged(); }
void MeterGainComp::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) { treeChanged(); }
void MeterGainComp::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) { treeChanged(); }
void MeterGainComp::valueTreeChildOrderChanged (juce::ValueTree&, int, int) { treeChanged(); }

void MeterGainComp::sliderValueChanged (juce::Slider* slider)
{
    auto p = position (rackIndex);

    if (slider == &gainSliderLeft)
    {
        // This strip is excluded from the first write because its callback would reset the left
        // slider to the old stored gain before the new one is saved. The second write notifies and
        // brings the right slider along: with an offset of 4, moving left to 2 stores 6 for right.
        if (linkButton.getToggleState() && p.isValid())
            p.setPropertyExcludingListener (this, gainRightId, gainSliderLeft.getValue() + (double) linkOffset, nullptr);

        if (p.isValid())
            p.setProperty (gainLeftId, gainSliderLeft.getValue(), nullptr);
    }
    else if (slider == &gainSliderRight)
    {
        if (linkButton.getToggleState() && p.isValid())
            p.setPropertyExcludingListener (this, gainLeftId, gainSliderRight.getValue() - (double) linkOffset, nullptr);

        if (p.isValid())
            p.setProperty (gainRightId, gainSliderRight.getValue(), nullptr);
    }
    else
    {
        return;
    }

    if (ioLinkButton.getToggleState())
        storeGains();
}

// Mirrors this position's gains onto the next one with the sign turned, so 3.5 dB here becomes
// -3.5 dB there, and sends both links at once.
void MeterGainComp::storeGains()
{
    const auto here = position (rackIndex);
    auto next = position (rackIndex + 1);
    const auto left = (float) (double) here.getProperty (gainLeftId, 0.0);

    if (next.isValid())
    {
        next.setProperty (gainLeftId, (double) -left, nullptr);

        // meterRight is made visible only by the stereo strip, so this flag tells the two layouts
        // apart and a mono strip leaves the next right gain alone.
        if (meterRight.isVisible())
            next.setProperty (gainRightId, (double) -(float) (double) here.getProperty (gainRightId, 0.0), nullptr);
    }

    // Writing to the next position calls updateFromTree, which arms timer 1; stopping it saves a
    // second send of the link sent here.
    stopTimer (1);
    session->sendSetAudioLink (rackIndex);
    session->sendSetAudioLink (rackIndex + 1);
}

void MeterGainComp::buttonClicked (juce::Button* button)
{
    if (button == &linkButton)
    {
        auto p = position (rackIndex);

        if (p.isValid())
            p.setProperty (gainLinkId, linkButton.getToggleState(), nullptr);

        // With a valid position the tree callback has already done this; here it also covers a
        // position that does not exist.
        if (linkButton.getToggleState())
            linkOffset = (float) (gainSliderRight.getValue() - gainSliderLeft.getValue());
    }
    else if (button == &balanceButton)
    {
        applyBalanceCorrection();
    }
    else if (button == &ioLinkButton)
    {
        // Switching the link on applies it straight away; switching it off leaves the next
        // position's gains as they are.
        if (ioLinkButton.getToggleState())
            storeGains();
    }
}

void MeterGainComp::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &connectionBox)
        return;

    auto p = position (rackIndex);

    if (p.isValid())
        p.setProperty (analogId, connectionBox.getSelectedId() == 2, nullptr);

    session->sendConfig();
}

void MeterGainComp::mouseDown (const juce::MouseEvent& e)
{
    for (auto* slider : { &gainSliderLeft, &gainSliderRight })
    {
        // The slider's text box is a child of it, so a double-click there counts too.
        const auto fromSlider = e.originalComponent == slider || slider->isParentOf (e.originalComponent);

        // JUCE hands mouse events to disabled components (and their listeners) too; a slider
        // that is disabled (an analog connection has no digital gain) keeps its value.
        if (fromSlider && e.getNumberOfClicks() >= 2 && slider->isEnabled())
        {
            // Posted so that the zero is set after the slider has handled this click. The
            // synchronous notification then runs sliderValueChanged, which stores it and applies
            // any links; the SafePointer covers a strip deleted in between.
            juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Slider> (slider)]
            {
                if (safe != nullptr)
                    safe->setValue (0.0, juce::sendNotificationSync);
            });
        }
    }
}

std::optional<float> MeterGainComp::balanceMeasurement (const AudioLinkState& ref, const AudioLinkState& cur)
{
    constexpr auto floor = 0.001f;

    // Keeps zero out of the divisions and the logarithm. Because the whole test is negated, a NaN
    // level also yields no measurement.
    if (! (ref.levelLeft > floor && ref.levelRight > floor && cur.levelLeft > floor && cur.levelRight > floor))
        return std::nullopt;

    // With equal reference levels and current levels of 0.5 left and 0.25 right, the result is 20
    // log10 (1 / 0.5), about +6 dB: positive means the right side has become weaker.
    return 20.0f * std::log10 ((ref.levelRight / ref.levelLeft) / (cur.levelRight / cur.levelLeft));
}

void MeterGainComp::recordBalance (float dB)
{
    // The 51st measurement has count 50 and overwrites slot 0, the oldest.
    balanceRing[(size_t) (balanceCount % 50)] = dB;
    ++balanceCount;
}

float MeterGainComp::getBalanceMean() const
{
    // The divisor is fixed, so ten measurements of 6 dB in a fresh ring give a mean of 1.2, not 6.
    return std::accumulate (balanceRing.begin(), balanceRing.end(), 0.0f) / 50.0f;
}

void MeterGainComp::applyBalanceCorrection()
{
    const auto mean = getBalanceMean();

    // Imbalances up to 0.2 dB are left alone, and the negated test also turns away NaN.
    if (! (std::abs (mean) > 0.2f))
        return;

    juce::Logger::writeToLog (" balancing, correction: " + juce::String (mean) + " ");
    auto p = position (rackIndex);

    // Half the correction goes to each side: a mean of 6 lowers left by 3 and raises right by 3.
    // Left must be stored before right is moved, because storing it reloads both sliders from the
    // tree and would undo an unsaved right gain. The silent setValue keeps the gain link from
    // acting on the correction.
    gainSliderLeft.setValue (gainSliderLeft.getValue() - mean / 2.0f, juce::dontSendNotification);

    if (p.isValid())
        p.setProperty (gainLeftId, gainSliderLeft.getValue(), nullptr);

    gainSliderRight.setValue (gainSliderRight.getValue() + mean / 2.0f, juce::dontSendNotification);

    if (p.isValid())
        p.setProperty (gainRightId, gainSliderRight.getValue(), nullptr);
}

void MeterGainComp::timerCallback (int timerId)
{
    if (timerId == 1)
    {
        // Makes timer 1 a one-shot; the next tree change arms it again.
        stopTimer (1);
        session->sendSetAudioLink (rackIndex);
        return;
    }

    if (timerId != 0)
        return;

    // A chain is measured against the link at index 0, thus across all that precedes it; other
    // strips use the link just before their own.
    const auto ref = session->getAudioLinkState (isChain ? 0 : rackIndex - 1);
    const auto cur = session->getAudioLinkState (rackIndex);

    if (const auto measurement = balanceMeasurement (ref, cur))
        recordBalance (*measurement);

    // The strip of a slot that is not selected, or on a page not in front, keeps measuring
    // but leaves its controls alone until it is shown again.
    if (! shownInItsWindow (*this))
        return;

    // A meter is drawn again only when its picture changed.
    meterLeft.show (cur.levelLeft, cur.overLeft);
    meterRight.show (cur.levelRight, cur.overRight);

    if (connectionBox.isVisible() != cur.analogAvailable)
        connectionBox.setVisible (cur.analogAvailable);

    const auto analogHere = (bool) position (rackIndex).getProperty (analogId, false);
    const auto analogBefore = rackIndex >= 1 && (bool) position (rackIndex - 1).getProperty (analogId, false);

    // Being enabled must be the opposite of analogHere, so equal values mean the control is in the
    // wrong state, and only then is it changed.
    for (auto* c : std::initializer_list<juce::Component*> { &gainSliderLeft, &gainSliderRight, &linkButton })
        if (c->isEnabled() == analogHere)
            c->setEnabled (! analogHere);

    // The correction needs a digital gain here and a link before it that is not analog either.
    balanceButton.setEnabled (! analogHere && ! analogBefore);

    if (session->getUserSettings().isStudioServer())
    {
        balanceButton.setVisible (false);
        ioLinkButton.setVisible (false);
        return;
    }

    // The strip's left edge decides its role: in the right half of the window it offers the
    // balance correction, otherwise the I/O link.
    auto* top = getTopLevelComponent();
    const auto x = top->getLocalPoint (this, juce::Point<int>()).x;

    if (x > top->getWidth() / 2)
    {
        balanceButton.setVisible (true);
        ioLinkButton.setVisible (false);
    }
    else
    {
        balanceButton.setVisible (false);
        ioLinkButton.setVisible (true);
        // Past the end of the rack this reads false, so the last position does not disable the
        // button.
        const auto analogNext = (bool) position (rackIndex + 1).getProperty (analogId, false);
        ioLinkButton.setEnabled (! analogHere && ! analogNext);
    }
}

void MeterGainComp::paintScale (juce::Graphics& g, bool stereo, const juce::Slider& gainSlider)
{
    g.setFont (11.0f);
    const auto top = meterLeft.getY();
    const auto step = meterLeft.getHeight() / 4 - 1;

    // For a meter 211 high the step is 211 / 4 - 1 = 51, which puts lines at 7, 58, 109, 160 and
    // 211 below its top, labelled 0 to -40 for level and 20 to -20 for gain. The step test stops
    // the loop from running forever while the meter has no height.
    for (int n = 0, y = top + 7; y <= top + meterLeft.getHeight() + 1 && step > 0; ++n, y += step)
    {
        g.setColour (juce::Colour (0xff555555));
        g.drawHorizontalLine (y, (float) meterLeft.getX(), (float) meterLeft.getRight());

        if (stereo)
            g.drawHorizontalLine (y, (float) meterRight.getX(), (float) meterRight.getRight());

        g.setColour (juce::Colour (0x80ffffff));
        g.drawText (juce::String (-10 * n), meterLeft.getX() - 22, y - 8, 18, 12, juce::Justification::right, true);

        const auto right = gainSlider.getRight();
        g.setColour (juce::Colour (0xb2ffffff));
        g.drawLine ((float) (right - 2), (float) y, (float) (right + 5), (float) y);
        g.drawText (juce::String (20 - 10 * n), right + 5, y - 8, 20, 12, juce::Justification::right, true);
    }
}

StereoMeterGainComp::StereoMeterGainComp (int index, Session& s, bool chain)
    : MeterGainComp (index, s, chain)
{
    addAndMakeVisible (meterLeft);
    // This visibility is also what makes storeGains mirror the right gain.
    addAndMakeVisible (meterRight);
}

// The pointer is dereferenced at once, so it must not be null.
StereoMeterGainComp::StereoMeterGainComp (int index, Session* s, bool chain)
    : StereoMeterGainComp (index, *s, chain)
{
}

void StereoMeterGainComp::resized()
{
    connectionBox.setBounds (16, 11, 103, 30);
    const auto box = connectionBox.getBounds();
    meterLeft.setBounds (28, box.getY() + 76, 5, 211);
    meterRight.setBounds (meterLeft.getRight() + 3, meterLeft.getY(), meterLeft.getWidth(), meterLeft.getHeight());
    gainSliderLeft.setBounds (meterRight.getRight() + 6, box.getY() + 39, 30, 285);
    gainSliderRight.setBounds (gainSliderLeft.getRight(), gainSliderLeft.getY(), gainSliderLeft.getWidth(), gainSliderLeft.getHeight());
    linkButton.setBounds (23, gainSliderLeft.getBottom() - 11, 90, 25);
    balanceButton.setBounds (23, linkButton.getBottom() + 2, 90, 25);
    // Shares its place with the balance button, as timerCallback hides at least one of the two on
    // each refresh.
    ioLinkButton.setBounds (23, linkButton.getBottom() + 2, 90, 25);
}

void StereoMeterGainComp::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children so that the scale lines cross the meters and the slider's edge.
    paintScale (g, true, gainSliderRight);
}

MonoMeterGainComp::MonoMeterGainComp (int index, Session& s, bool chain)
    : MeterGainComp (index, s, chain)
{
    addAndMakeVisible (meterLeft);
}

MonoMeterGainComp::MonoMeterGainComp (int index, Session* s, bool chain)
    : MonoMeterGainComp (index, *s, chain)
{
}

// The right slider and the link and balance buttons come from the base class but get no bounds
// here, so they keep zero size and do not appear.
void MonoMeterGainComp::resized()
{
    connectionBox.setBounds (16, 11, 103, 30);
    meterLeft.setBounds (45, connectionBox.getY() + 76, 5, 211);
    gainSliderLeft.setBounds (meterLeft.getRight() + 6, connectionBox.getY() + 39, 30, 285);
    ioLinkButton.setBounds (23, gainSliderLeft.getBottom() + 2, 90, 25);
}

void MonoMeterGainComp::paintOverChildren (juce::Graphics& g)
{
    // The gain labels go beside the left slider, the only one laid out in this strip.
    paintScale (g, false, gainSliderLeft);
}
