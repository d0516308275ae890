#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <unordered_set>
#include <vector>

/** Turns the rack's fixed list of equipment controls into host parameters.

    The constructor adds one parameter per control of every unit the client knows to
    the processor's parameter tree, in the fixed catalogue order, and files each unit's
    parameters under its unit key ("AD_HAM2_1") in control-index order: position i of a
    unit's list is the control index the server messages carry.

    The processor owns the parameters; the lists only point at them. `Session` derives
    from this class and is destroyed before the processor, so the pointers stay valid
    for this object's whole life.
*/
class AudioParameter
{
public:
    using ParamList = std::vector<juce::RangedAudioParameter*>;

    /** Fills the given tree with the whole catalogue. The tree must still be empty of
        catalogue ids and must not have been given its state yet.
        Thread: the one constructing the processor, before any other can reach it.
        Throws std::logic_error when the tree refuses a parameter (an id it already holds).
    */
    explicit AudioParameter (juce::AudioProcessorValueTreeState& parameterTree);

    /** Returns the list of the unit with this key. A key the catalogue does not hold
        gets a new, empty list, which is kept from then on. The returned list keeps its
        address for this object's life, so a caller may hold on to it.
        Thread: message thread.
    */
    ParamList& getEquipParams (juce::String unitKey);

    /** True when the unit key has a list, or the model is one the client knows
        although it has no controls.
        Thread: any (the session thread tests the server's equipment list with it).
    */
    bool isKnownEquip (juce::String unitKey, juce::String modelId) const;

protected:
    /** One entry per unit, its parameters in control-index order; pointers do not own.
        getEquipParams may add entries at any time after construction, so other code
        reaches the map through getEquipParams and isKnownEquip, which hold the lock.
    */
    std::map<juce::String, ParamList> equipParams;

    /** Model ids of equipment the client knows although it has no controls. */
    std::unordered_set<juce::String> equipWithoutParams;

private:
    /** Guards equipParams: getEquipParams may add a key on the message thread while
        the session thread runs isKnownEquip. Taken innermost but for the Sender's and
        the logger's locks.
    */
    mutable juce::CriticalSection catalogueLock;

    JUCE_DECLARE_NON_COPYABLE (AudioParameter)
};
