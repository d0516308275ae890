#pragma once

#include "base/SessionTypes.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <memory>
#include <vector>

namespace ClientAudio
{
    class equip_info;
    class equip_status;
}

/** Meter readings of one unit: a fixed number of slots, each one whole 64-bit atomic value.
    Written by the Session thread or the audio thread, read by the panels. */
class MeterValues
{
public:
    explicit MeterValues (int numSlots);

    int size() const noexcept { return numSlots; }

    /** 0.0 for an index outside the slots. Any thread. */
    double operator[] (int i) const noexcept;

    /** Ignores an index outside the slots. Any thread (the audio thread included). */
    void set (int i, double value) noexcept;

private:
    int numSlots;
    std::unique_ptr<std::atomic<double>[]> values;
};

/** One reservation of a unit. Times in ms since 1970 UTC. */
struct Reservation
{
    int32_t id = 0;
    int64_t startMs = 0, endMs = 0;
    juce::String email;

    bool operator== (const Reservation& o) const
    {
        return id == o.id && startMs == o.startMs && endMs == o.endMs && email == o.email;
    }
};

/** How a menu row shows a unit. */
struct StatusDisplay
{
    bool enabled = false;
    juce::uint32 argb = 0xffffffff;
    juce::String text;
};

/** The record of one remote equipment unit, as the server's equipment list and status give it.
    Created by the granting CONN_RSP, shared by std::shared_ptr, cleared when the link is lost.
    Broadcasts "reservations updated" when a status changed its reservation list. */
class Equip : public juce::ActionBroadcaster
{
public:
    /** Session thread. `needsUpdate`: the catalogue does not know the unit. */
    Equip (const ClientAudio::equip_info& info, bool needsUpdate);
    ~Equip() override;

    const int equipId;
    const int bookingId;              // equip_number: the id reservations carry
    const int channels;               // 1 mono, 2 stereo
    const int value9;
    const bool isOnline;
    const bool newUserExempt;
    const double resBaseCost, resSlotCost;
    const int productId = 0;          // no wire field carries it
    const bool needsPluginUpdate;

    std::atomic<bool> startsChain { false }, endsChain { false };
    std::atomic<int> status { 6 };    // availability; 6 until the first status
    std::atomic<int> usage { 0 };     // 0 idle, 1 another user, 2 this rack
    std::atomic<float> minutesPerCredit { 0.0f };
    std::atomic<bool> selectableWithoutCredits { false };
    std::atomic<int> previewTime { 0 };
    std::atomic<int> timeBankSecs { 0 };

    MeterValues meterValues;

    const juce::String& getModel() const noexcept        { return model; }
    const juce::String& getName() const noexcept         { return name; }
    const juce::String& getLongName() const noexcept     { return longName; }
    const juce::String& getManufacturer() const noexcept { return manufacturer; }
    const juce::String& getCategory() const noexcept     { return category; }
    const juce::String& getConverter() const noexcept    { return converter; }
    const juce::String& getFormat() const noexcept       { return format; }

    /** The subscription tier ("Essential", "Pro", "Elite"). Any thread. */
    juce::String getLevel() const;

    /** Display texts by slot; "" or ignored outside the slots. Message thread / Session thread. */
    juce::String getMeterText (int index) const;
    void setMeterText (int index, const juce::String& text);

    /** A copy of the unit's reservations. Any thread. */
    std::vector<Reservation> getReservations() const;

    /** Applies one status entry of STATUS_RSP. Session thread. */
    void update (const ClientAudio::equip_status& entry);

    /** Model "RND_SUM" or "RND_5057". */
    bool isSumming() const;

    /** The unit's row in the equipment menus (rule order as the menus need it). Message thread. */
    StatusDisplay getStatusDisplay (bool rackEmpty, float credits) const;

    /** The availability text and colour of the favourites list; leaves both as they were for
        states it has no text for. Message thread. */
    void getStatus (juce::String& text, juce::Colour& colour, bool rackEmpty, float credits) const;

    /** Whole seconds until the next reservation of another user starting after now; 86400 when none. */
    int secondsUntilOthersReservation (const juce::String& email) const;

    /** The same with an explicit "now" (ms since 1970), for tests. */
    int secondsUntilOthersReservation (const juce::String& email, int64_t nowMs) const;

private:
    const juce::String model, name, longName, manufacturer, category, converter, format;

    mutable juce::CriticalSection lock;   // innermost: reservations, level and meter texts
    juce::String level;
    std::vector<Reservation> reservations;
    juce::StringArray meterTexts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Equip)
};
