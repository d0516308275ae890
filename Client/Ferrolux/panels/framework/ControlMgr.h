#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "catalogue/AudioParameter.h"

#include <memory>
#include <vector>

class Session;
class Equip;

namespace ClientAudio { class msg_controls; }

/** Ties one remote unit's controls to the audio server. Every change of one of the unit's
    parameters (a widget, host automation, a preset) marks the control; 100 ms after the
    first change of a burst each marked control goes out once as SET_CONTROL with the value
    it has then. A whole unit state goes as one CONTROLS message.

    The base of every equipment panel (through EquipComp). parameterChanged runs on whichever
    thread changed the parameter; everything else on the message thread.
*/
class ControlMgr : public juce::MultiTimer,
                   public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Listens to every parameter of the unit's list (looked up by its instance name). M. */
    ControlMgr (Session& session, std::shared_ptr<Equip> unit);
    ~ControlMgr() override;

    /** Timer 0 sends the pending controls; panels may use other ids and pass every id on. M. */
    void timerCallback (int timerId) override;

    /** What timer 0 does once the burst's 100 ms are over: sends every pending control as
        SET_CONTROL with its current real value and empties the pending set. M. */
    void sendPendingControls();

    /** Any thread: marks the control and starts the 100 ms timer unless it runs. */
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    /** Applies a stored unit state (PARAM children, whatever their tag) and sends it as one
        CONTROLS message; with no element, sends the current values again. Controls pending
        before are dropped, and setting the values sends no SET_CONTROL. Controls that the
        load moves in turn (a linked partner, a radio group, a panel's own rules) go into the
        same message, and every entry carries the value its parameter holds at the end, so
        the unit ends as the panel shows. A partner that follows later (asynchronously) goes
        out as SET_CONTROL after it. M. */
    virtual void loadState (juce::XmlElement* element);

    /** Appends one PARAM element per control: "id", "name" (at most 100 characters) and the
        normalised "value", and "step" where a control stands on the step above its range. M. */
    virtual void saveState (juce::XmlElement& parent);

    /** The value the server gets for a normalised value: clamped to 0..1, converted to the
        parameter's range and snapped to a legal value (single precision). */
    static float realValueFor (const juce::RangedAudioParameter& parameter, float normalised);

    Session& getSession() const noexcept { return *ownerSession; }
    const std::shared_ptr<Equip>& getUnit() const noexcept { return unit; }
    const AudioParameter::ParamList& getParams() const noexcept { return *params; }

    /** Index of a parameter id in the unit's list, or -1. Any thread. */
    int indexOfParameter (const juce::String& parameterId) const noexcept;

protected:
    /** Stops marking changes of the control at index (a control the panel sends by other
        means): from now on its parameter changes send nothing. A change already pending
        still goes out. For the panel's life; a loaded state still carries the control. An
        index outside the list does nothing. M. */
    void stopListeningTo (int index);

    Session* ownerSession;
    std::shared_ptr<Equip> unit;
    AudioParameter::ParamList* params;

private:
    void addListeners();
    void removeListeners();
    void clearPending();
    void addLoadsSideEffects (ClientAudio::msg_controls& controls);
    static void takeStoredStep (juce::RangedAudioParameter& parameter, const juce::XmlElement& stored);

    AudioParameter::ParamList* const paramsAtConstruction;
    // One flag per control, so marking a change never allocates (automation may arrive on
    // the audio thread); guarded by pendingLock like the set it stands for.
    std::vector<char> pendingIndices;
    int numPending = 0;
    juce::uint32 burstStartMs = 0;  // when the first change of the pending burst came
    juce::CriticalSection pendingLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlMgr)
};
