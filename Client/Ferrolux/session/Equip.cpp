/*
 * Keeps what the client knows about one remote unit and words it for the menus. The constructor
 * copies the fixed facts from equip_info; update() then overwrites the changing ones with each
 * status entry. Single numbers are atomics that readers load without a lock, while the level, the
 * reservations and the meter texts share one lock and are handed out as copies. The two status
 * functions walk a list of rules over this state in which the first match wins, so the order of
 * their lines is part of the result.
 */
#include "session/Equip.h"

#include "infra/SafeNames.h"

#include "ClientAudioIntf.pb.h"

namespace
{
    juce::String serverText (const std::string& s)
    {
        // The byte cap keeps the cast to int in range and bounds the decoding of a huge field; the
        // second cut counts characters, not bytes.
        return juce::String::fromUTF8 (s.data(), (int) juce::jmin (s.size(), (size_t) 65536))
                   .substring (0, SessionConst::maxServerTextLength);
    }

    constexpr juce::uint32 white = 0xffffffff;
    constexpr juce::uint32 lightGrey = 0xffd3d3d3;
    constexpr juce::uint32 lightGreen = 0xff90ee90;
    constexpr juce::uint32 inRackGreen = 0x9990ee90;
    constexpr juce::uint32 updateOrange = 0xffe56728;

    constexpr int outForRepair = 7;
    constexpr int reserved = 4;
    constexpr int freeUnit = 5;
}

//==============================================================================
MeterValues::MeterValues (int n)
    : numSlots (juce::jlimit (0, SessionConst::maxIndicators, n)),
      values (std::make_unique<std::atomic<double>[]> ((size_t) juce::jmax (1, numSlots)))
{
    // numSlots is already clamped to 0..maxIndicators, so the count in the message cannot size the
    // array beyond that. With no slots one element is still allocated, but no index reaches it.
    for (int i = 0; i < numSlots; ++i)
        values[(size_t) i].store (0.0);
}

double MeterValues::operator[] (int i) const noexcept
{
    return (i >= 0 && i < numSlots) ? values[(size_t) i].load() : 0.0;
}

void MeterValues::set (int i, double value) noexcept
{
    if (i >= 0 && i < numSlots)
        values[(size_t) i].store (value);
}

//==============================================================================
Equip::Equip (const ClientAudio::equip_info& info, bool needsUpdate)
    : equipId (info.equip_id()),
      bookingId (info.equip_number()),
      channels (info.channels()),
      value9 (info.value_9()),
      isOnline (info.enabled()),
      newUserExempt (info.new_user_exempt()),
      resBaseCost (finiteOr (info.res_base_cost(), 0.0)),
      resSlotCost (finiteOr (info.res_slot_cost(), 0.0)),
      needsPluginUpdate (needsUpdate),
      meterValues (info.num_indicators()),
      model (serverText (info.model())),
      name (serverText (info.short_name())),
      longName (serverText (info.long_name())),
      manufacturer (serverText (info.manufacturer())),
      category (serverText (info.category())),
      converter (serverText (info.converter())),
      format (serverText (info.format()))
{
    // One empty text per meter slot, so setMeterText() accepts the same indices as
    // MeterValues::set().
    for (int i = 0; i < meterValues.size(); ++i)
        meterTexts.add ({});
}

Equip::~Equip() = default;

juce::String Equip::getLevel() const
{
    const juce::ScopedLock sl (lock);
    return level;
}

juce::String Equip::getMeterText (int index) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (index, meterTexts.size()) ? meterTexts[index] : juce::String();
}

void Equip::setMeterText (int index, const juce::String& text)
{
    const juce::ScopedLock sl (lock);

    if (juce::isPositiveAndBelow (index, meterTexts.size()))
        meterTexts.set (index, text.substring (0, SessionConst::maxServerTextLength));
}

std::vector<Reservation> Equip::getReservations() const
{
    const juce::ScopedLock sl (lock);
    return reservations;
}

void Equip::update (const ClientAudio::equip_status& entry)
{
    // A unit that needs a plug-in update keeps the availability and usage it had; the rest of the
    // entry is applied as usual.
    if (! needsPluginUpdate)
    {
        status = (int) entry.availability();
        usage = (int) entry.usage();
    }

    // Tested before and after narrowing, because a finite double such as 1e300 does not fit into a
    // float.
    minutesPerCredit = finiteOr ((float) finiteOr (entry.minutes_per_credit(), 0.0), 0.0f);
    selectableWithoutCredits = entry.credit_exempt();
    previewTime = entry.value_2();
    timeBankSecs = entry.free_below_secs();

    // Built before the lock is taken, so that readers wait for the comparison and the move but not
    // for the text conversion.
    std::vector<Reservation> fresh;
    fresh.reserve ((size_t) entry.reservations_size());

    for (const auto& r : entry.reservations())
        fresh.push_back ({ r.reservation_id(), r.start_ms(), r.end_ms(), serverText (r.email()) });

    bool changed = false;

    {
        const juce::ScopedLock sl (lock);
        level = serverText (entry.level());

        // The comparison goes entry by entry, so the same reservations in another order also count
        // as a change.
        if (fresh != reservations)
        {
            reservations = std::move (fresh);
            changed = true;
        }
    }

    // Sent after the lock is released, which keeps that lock innermost.
    if (changed)
        sendActionMessage (SessionText::reservationsUpdated);
}

bool Equip::isSumming() const
{
    return model == "RND_SUM" || model == "RND_5057";
}

StatusDisplay Equip::getStatusDisplay (bool rackEmpty, float userCredits) const
{
    if (isSumming() && ! rackEmpty)   return { false, white, "First Device Only" };
    if (needsPluginUpdate)            return { false, updateOrange, "Update Plugin" };
    if (! isOnline)                   return { false, white, "Unavailable" };

    const auto st = status.load();
    const auto use = usage.load();

    if (st == outForRepair)           return { false, white, "Out For Repair" };
    if (use == 2)                     return { false, inRackGreen, "In Rack" };
    if (use == 1)                     return { false, white, "Unavailable" };
    if (use != 0)                     return { false, white, "Unknown" };
    if (st == reserved)               return { true, lightGreen, "Reserved" };
    if (st == freeUnit)               return { true, lightGreen, "Free" };

    const auto mpc = minutesPerCredit.load();
    // 60 minutes divided by the minutes per credit: 20 gives "3.00 cr/hr". A value of 0, as before
    // the first status, shows 0.00 instead of dividing by zero.
    const auto price = mpc != 0.0f ? 60.0 / (double) mpc : 0.0;
    // Less than a tenth of a credit counts as none. The row then still shows its price but is
    // disabled, unless the unit is selectable without credits.
    const bool enabled = ! (userCredits < 0.1f && ! selectableWithoutCredits.load());
    return { enabled, white, juce::String (price, 2) + " cr/hr" };
}

void Equip::getStatus (juce::String& text, juce::Colour& colour, bool rackEmpty, float userCredits) const
{
    auto set = [&] (const char* t, juce::uint32 argb)
    {
        text = t;
        colour = juce::Colour (argb);
    };

    if (isSumming() && ! rackEmpty)   return set ("First Device Only", white);
    if (needsPluginUpdate)            return set ("Update Plugin", updateOrange);

    const auto st = status.load();
    const auto use = usage.load();

    if (st == outForRepair)           return set ("Out For Repair", lightGrey);
    if (use == 2)                     return set ("In Rack", inRackGreen);
    if (use == 1)                     return set ("Unavailable", lightGrey);
    if (use != 0)                     return;   // a usage this client has no text for
    if (st == reserved)               return set ("Reserved", lightGreen);
    if (st == freeUnit)               return set ("Free", lightGreen);

    // Here missing credits change the text itself, whereas getStatusDisplay() keeps the price and
    // disables the row.
    if (userCredits < 0.1f && ! selectableWithoutCredits.load())
        return set ("Unavailable", lightGrey);

    set ("Available", white);
}

int Equip::secondsUntilOthersReservation (const juce::String& email) const
{
    return secondsUntilOthersReservation (email, juce::Time::currentTimeMillis());
}

int Equip::secondsUntilOthersReservation (const juce::String& email, int64_t nowMs) const
{
    // One day is both the answer for "none" and the upper limit: a reservation three days ahead
    // gives 86400 too. Milliseconds are cut, so a start 1999 ms ahead gives 1, and one starting
    // exactly at nowMs is not counted.
    int64_t best = 86400;

    for (const auto& r : getReservations())
        if (r.startMs > nowMs && r.email != email)
            best = std::min (best, (r.startMs - nowMs) / 1000);

    return (int) best;
}
