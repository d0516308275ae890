#include "panels/framework/ControlMgr.h"

#include "ClientAudioIntf.pb.h"
#include "catalogue/CatalogueParameters.h"
#include "session/Equip.h"
#include "infra/SafeNames.h"
#include "session/Session.h"

namespace
{
    constexpr int burstInterval = 100;

    AudioParameter::ParamList& paramsFor (Session& session, const std::shared_ptr<Equip>& unit)
    {
        return session.getEquipParams (unit != nullptr ? unit->getName() : juce::String());
    }
}

ControlMgr::ControlMgr (Session& session, std::shared_ptr<Equip> unitToUse)
    : ownerSession (&session),
      unit (std::move (unitToUse)),
      params (&paramsFor (session, unit)),
      paramsAtConstruction (params),
      pendingIndices (params->size(), 0)
{
    addListeners();
}

ControlMgr::~ControlMgr()
{
    stopTimer (0);

    if (params == nullptr)
        juce::Logger::writeToLog (" control mgr, destructor, params null");
    else if (params != paramsAtConstruction)
        juce::Logger::writeToLog (" control mgr, destructor, params pointer changed");
    else
        removeListeners();
}

void ControlMgr::addListeners()
{
    auto& tree = ownerSession->getParameterTree();

    for (auto* p : *params)
        if (p != nullptr)
            tree.addParameterListener (p->getParameterID(), this);
}

void ControlMgr::removeListeners()
{
    auto& tree = ownerSession->getParameterTree();

    for (auto* p : *params)
        if (p != nullptr)
            tree.removeParameterListener (p->getParameterID(), this);
}

void ControlMgr::stopListeningTo (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) params->size()))
        return;

    if (auto* p = (*params)[(size_t) index])
        ownerSession->getParameterTree().removeParameterListener (p->getParameterID(), this);
}

int ControlMgr::indexOfParameter (const juce::String& parameterId) const noexcept
{
    const auto& list = *params;

    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] != nullptr && list[i]->getParameterID() == parameterId)
            return (int) i;

    return -1;
}

void ControlMgr::parameterChanged (const juce::String& parameterId, float)
{
    const auto index = indexOfParameter (parameterId);

    if (index < 0)
        return;

    const juce::ScopedLock sl (pendingLock);

    if (! pendingIndices[(size_t) index])
    {
        pendingIndices[(size_t) index] = 1;
        ++numPending;
    }

    if (! isTimerRunning (0))
    {
        burstStartMs = juce::Time::getMillisecondCounter();
        startTimer (0, burstInterval);
    }
}

float ControlMgr::realValueFor (const juce::RangedAudioParameter& parameter, float normalised)
{
    const auto& range = parameter.getNormalisableRange();
    const auto v = std::isnan (normalised) ? 0.0f : juce::jlimit (0.0f, 1.0f, normalised);
    return range.snapToLegalValue (range.convertFrom0to1 (v));
}

void ControlMgr::timerCallback (int timerId)
{
    if (timerId != 0)
        return;

    {
        // JUCE's timer thread can fire a new timer early when it was busy before the timer
        // started; the burst still waits its full interval.
        const juce::ScopedLock sl (pendingLock);
        const auto elapsed = (int) (juce::Time::getMillisecondCounter() - burstStartMs);

        if (numPending > 0 && elapsed >= 0 && elapsed < burstInterval)
        {
            startTimer (0, burstInterval - elapsed);
            return;
        }
    }

    sendPendingControls();
}

void ControlMgr::sendPendingControls()
{
    stopTimer (0);
    const juce::ScopedLock sl (pendingLock);

    for (size_t i = 0; i < pendingIndices.size() && numPending > 0; ++i)
    {
        if (! pendingIndices[i])
            continue;

        pendingIndices[i] = 0;
        --numPending;

        if (auto* p = (*params)[i])
        {
            try
            {
                ownerSession->sendSetControl (unit->equipId, (int) i, realValueFor (*p, p->getValue()));
            }
            catch (const std::exception& e)
            {
                // A timer callback must never let a send failure escape.
                juce::Logger::writeToLog (" control mgr, send failed: " + sanitiseForLog (e.what()));
            }
        }
    }

    clearPending();
}

void ControlMgr::clearPending()
{
    std::fill (pendingIndices.begin(), pendingIndices.end(), 0);
    numPending = 0;
}

void ControlMgr::loadState (juce::XmlElement* element)
{
    auto msg = std::make_shared<ClientAudio::msg_base>();
    msg->set_id (ClientAudio::msg_base::CONTROLS);
    auto* controls = msg->mutable_controls();
    controls->set_equip_id (unit->equipId);

    stopTimer (0);
    {
        const juce::ScopedLock sl (pendingLock);
        clearPending();
    }

    // Still listening: every control the load changes is marked, and so is every control its
    // changes move in turn (a linked partner, a radio group, a panel's own rules), which the
    // message must carry as well.
    auto apply = [&] (int index, double stored, const juce::XmlElement* child)
    {
        auto* p = (*params)[(size_t) index];

        if (p == nullptr)
            return;

        // Held to 0..1 before it is narrowed: the host and the listeners are told only values a
        // parameter can have, never 1.5 or the infinity a huge number would become as a float.
        const auto value = (float) juce::jlimit (0.0, 1.0, stored);
        p->setValue (value);

        if (child != nullptr)
            takeStoredStep (*p, *child);

        p->sendValueChangedMessageToListeners (value);
        auto* entry = controls->add_controls();
        entry->set_index (index);
        entry->set_value (realValueFor (*p, value));
    };

    const auto count = (int) params->size();

    if (element != nullptr)
    {
        for (auto* child : element->getChildIterator())
        {
            const auto index = toIntSat (readDouble (child->getStringAttribute ("id", "0")));

            // A stored id outside the unit's list cannot address a control: skip it.
            if (! juce::isPositiveAndBelow (index, count))
                continue;

            // A stored value that is not a number reads as 0, like a missing one.
            apply (index, finiteOr (readDouble (child->getStringAttribute ("value", "0")), 0.0), child);
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
            if (auto* p = (*params)[(size_t) i])
                apply (i, (double) p->getValue(), nullptr);
    }

    stopTimer (0);
    {
        const juce::ScopedLock sl (pendingLock);
        addLoadsSideEffects (*controls);
        clearPending();
    }

    try
    {
        ownerSession->send (msg);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (" control mgr, send failed: " + sanitiseForLog (e.what()));
    }
}

void ControlMgr::addLoadsSideEffects (ClientAudio::msg_controls& controls)
{
    // pendingLock held. Each control the load marked goes out with the value its parameter
    // holds now: its own entry corrected where something moved it afterwards, or a new one.
    for (size_t i = 0; i < pendingIndices.size(); ++i)
    {
        auto* p = pendingIndices[i] ? (*params)[i] : nullptr;

        if (p == nullptr)
            continue;

        const auto now = realValueFor (*p, p->getValue());
        ClientAudio::msg_set_control* last = nullptr;

        for (auto& entry : *controls.mutable_controls())
            if (entry.index() == (int) i)
                last = &entry;

        if (last == nullptr)
        {
            last = controls.add_controls();
            last->set_index ((int) i);
        }
        else if (last->value() == now)
        {
            continue;
        }

        last->set_value (now);
    }
}

void ControlMgr::takeStoredStep (juce::RangedAudioParameter& parameter, const juce::XmlElement& stored)
{
    auto* stepped = dynamic_cast<CatalogueIntParameter*> (&parameter);

    if (stepped == nullptr || stepped->getHighestStep() <= (int) stepped->range.end)
        return;

    // The step above the range counts only beside the maximum it was saved with.
    const auto step = stored.hasAttribute ("step") ? toIntSat (readDouble (stored.getStringAttribute ("step"))) : stepped->get();
    stepped->setStep (stepped->get() == (int) stepped->range.end ? juce::jmax (step, stepped->get()) : stepped->get());
}

void ControlMgr::saveState (juce::XmlElement& parent)
{
    const auto& list = *params;

    for (size_t i = 0; i < list.size(); ++i)
    {
        if (auto* p = list[i])
        {
            auto* e = parent.createNewChildElement ("PARAM");
            e->setAttribute ("id", (int) i);
            e->setAttribute ("name", p->getName (100));
            e->setAttribute ("value", (double) p->getValue());

            if (auto* stepped = dynamic_cast<const CatalogueIntParameter*> (p); stepped != nullptr && stepped->getStep() > stepped->get())
                e->setAttribute ("step", stepped->getStep());
        }
    }
}
