#pragma once

#include "panels/framework/MeterComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class Session;
struct AudioLinkState;

/** The I/O strip at one end of a rack slot's title strip: the digital gains of one audio
    link of the rack, its connection type, the gain link, the balance correction, the I/O
    link across a unit and the link's two level meters. Its state lives in the rack tree's
    position child; changes go to the server as SET_AUDIO_LINK (the connection type as part
    of the configuration). Message thread; rack tree changes made elsewhere are taken under
    the message-manager lock.
*/
class MeterGainComp : public juce::Component,
                      public juce::MultiTimer,
                      public juce::ValueTree::Listener,
                      public juce::Slider::Listener,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener
{
public:
    MeterGainComp (int rackIndex, Session& session, bool isChain);
    ~MeterGainComp() override;

    /** One balance measurement: the change of the right-to-left ratio across the preceding
        device, negated, in dB; nothing unless all four levels exceed 0.001. */
    static std::optional<float> balanceMeasurement (const AudioLinkState& reference, const AudioLinkState& current);

    /** Stores a measurement in the ring of the last 50. */
    void recordBalance (float dB);

    /** The mean of the 50 ring slots (slots not yet filled count as 0). */
    float getBalanceMean() const;

    void updateFromTree();
    void storeGains();
    void applyBalanceCorrection();

    void mouseDown (const juce::MouseEvent& e) override;
    void timerCallback (int timerId) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}
    void comboBoxChanged (juce::ComboBox* box) override;

    const int rackIndex;
    float linkOffset = 0.0f;
    bool isChain = false;

    juce::Slider gainSliderLeft { juce::Slider::LinearVertical, juce::Slider::TextBoxAbove };
    juce::Slider gainSliderRight { juce::Slider::LinearVertical, juce::Slider::TextBoxAbove };
    juce::TextButton linkButton { "Link L/R" };
    juce::ComboBox connectionBox;
    juce::TextButton balanceButton;
    MeterComp meterLeft;
    MeterComp meterRight;
    juce::TextButton ioLinkButton { "I/O Link" };

protected:
    /** Scale lines and labels over the meters; g is the slider whose right edge carries the
        gain labels. */
    void paintScale (juce::Graphics& g, bool stereo, const juce::Slider& gainSlider);

    Session* session;
    juce::ValueTree rackTree;

private:
    juce::ValueTree position (int index) const;
    void treeChanged();

    std::vector<float> balanceRing = std::vector<float> (50, 0.0f);
    int balanceCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterGainComp)
};

/** The strip of a two-channel unit (or a dual slot, or a chain): both meters. */
class StereoMeterGainComp : public MeterGainComp
{
public:
    StereoMeterGainComp (int rackIndex, Session& session, bool isChain = false);
    StereoMeterGainComp (int rackIndex, Session* session, bool isChain = false);

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
};

/** The strip of a one-channel unit: the left meter and gain only. */
class MonoMeterGainComp : public MeterGainComp
{
public:
    MonoMeterGainComp (int rackIndex, Session& session, bool isChain = false);
    MonoMeterGainComp (int rackIndex, Session* session, bool isChain = false);

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
};
