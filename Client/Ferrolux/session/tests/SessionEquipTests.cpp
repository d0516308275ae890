// The unit and chain records: status rules, meter slots, reservations.

#include "testing/SessionTestSupport.h"

#include "session/Chain.h"
#include "session/Equip.h"
#include "StandinServer.h"

using namespace sessiontest;

namespace
{
    // The ids are fixed; a test varies just the model, the online flag (sent as enabled) and the
    // meter count.
    ClientAudio::equip_info unitInfo (const std::string& model, bool online = true, int indicators = 4)
    {
        ClientAudio::equip_info info;
        info.set_equip_id (5);
        info.set_model (model);
        info.set_short_name (model + "_1");
        info.set_long_name (model);
        info.set_enabled (online);
        info.set_num_indicators (indicators);
        info.set_equip_number (105);
        return info;
    }

    // One table row: a unit's inputs and the answers expected from its two status methods. Rows
    // are filled by position, so a moved field shifts the values in every row, and among the four
    // neighbouring bools that still compiles.
    struct StatusCase
    {
        const char* name;
        std::string model = "UA_1176";
        bool online = true, needsUpdate = false, rackEmpty = true, creditExempt = false;
        int status = 1, usage = 0;
        // The hourly price is 60 divided by minutesPerCredit, so 4 gives the "15.00 cr/hr" of the
        // priced rows.
        float minutesPerCredit = 4.0f, credits = 10.0f;
        StatusDisplay menu;                       // getStatusDisplay
        juce::String listText; juce::uint32 listArgb;   // getStatus ("" = unchanged)
    };
}

TEST (EquipStatus, MenuRowsAndFavouritesFollowTheirRuleOrder)
{
    // inRack is the same colour as green, with alpha 0x99 instead of 0xff.
    const juce::uint32 white = 0xffffffff, grey = 0xffd3d3d3, green = 0xff90ee90, inRack = 0x9990ee90, orange = 0xffe56728;

    // Several rows meet more than one condition, to pin which wins: a summing unit with a rack
    // beats a pending update, the update beats offline, repair (7) beats usage 2, and usage 2
    // beats reserved (4). Offline changes the menu only; the list still says "Free". With 0.05
    // credits the price stays visible but the row is disabled, unless the unit is credit exempt.
    const StatusCase cases[] =
    {
        { "summing unit with a rack",  "RND_SUM", true, true, false, false, 7, 2, 4, 10, { false, white, "First Device Only" }, "First Device Only", white },
        { "summing unit, empty rack",  "RND_5057", true, false, true, false, 5, 0, 4, 10, { true, green, "Free" }, "Free", green },
        { "needs an update",           "UA_1176", false, true, true, false, 7, 2, 4, 10, { false, orange, "Update Plugin" }, "Update Plugin", orange },
        { "offline",                   "UA_1176", false, false, true, false, 5, 0, 4, 10, { false, white, "Unavailable" }, "Free", green },
        { "out for repair before use", "UA_1176", true, false, true, false, 7, 2, 4, 10, { false, white, "Out For Repair" }, "Out For Repair", grey },
        { "in this rack",              "UA_1176", true, false, true, false, 4, 2, 4, 10, { false, inRack, "In Rack" }, "In Rack", inRack },
        { "used by another user",      "UA_1176", true, false, true, false, 5, 1, 4, 10, { false, white, "Unavailable" }, "Unavailable", grey },
        { "unknown usage",             "UA_1176", true, false, true, false, 5, 3, 4, 10, { false, white, "Unknown" }, "", 0 },
        { "reserved",                  "UA_1176", true, false, true, false, 4, 0, 4, 10, { true, green, "Reserved" }, "Reserved", green },
        { "free",                      "UA_1176", true, false, true, false, 5, 0, 4, 10, { true, green, "Free" }, "Free", green },
        { "priced",                    "UA_1176", true, false, true, false, 1, 0, 4, 10, { true, white, "15.00 cr/hr" }, "Available", white },
        { "priced, no credits",        "UA_1176", true, false, true, false, 1, 0, 4, 0.05f, { false, white, "15.00 cr/hr" }, "Unavailable", grey },
        { "priced, no credits, exempt","UA_1176", true, false, true, true, 1, 0, 4, 0.05f, { true, white, "15.00 cr/hr" }, "Available", white },
        { "price of zero",             "UA_1176", true, false, true, false, 1, 0, 0, 10, { true, white, "0.00 cr/hr" }, "Available", white },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Equip e (unitInfo (c.model, c.online), c.needsUpdate);

        ClientAudio::equip_status s;
        s.set_availability ((ClientAudio::equip_status::availability_e) c.status);
        s.set_usage ((ClientAudio::equip_status::usage_e) c.usage);
        s.set_minutes_per_credit (c.minutesPerCredit);
        s.set_credit_exempt (c.creditExempt);
        e.update (s);

        // These rows send 7 and 2, so finding 6 and 0 proves that update left the stored values
        // alone.
        if (c.needsUpdate)
        {
            EXPECT_EQ (e.status.load(), 6);   // an unsupported unit keeps its first status
            EXPECT_EQ (e.usage.load(), 0);
        }

        const auto menu = e.getStatusDisplay (c.rackEmpty, c.credits);
        EXPECT_EQ (menu.enabled, c.menu.enabled);
        EXPECT_EQ (menu.argb, c.menu.argb);
        EXPECT_EQ (menu.text, c.menu.text);

        // getStatus writes through its references. These starting values match no expected answer,
        // so a case that must write nothing can be told apart.
        juce::String text = "unchanged";
        juce::Colour colour (0x12345678);
        e.getStatus (text, colour, c.rackEmpty, c.credits);

        if (c.listText.isEmpty())
        {
            EXPECT_EQ (text, "unchanged");
            EXPECT_EQ (colour.getARGB(), 0x12345678u);
        }
        else
        {
            EXPECT_EQ (text, c.listText);
            EXPECT_EQ (colour.getARGB(), c.listArgb);
        }
    }
}

TEST (EquipStatus, BadNumbersFromTheServerAreNeutralised)
{
    // Asks for 1048576 meters, so a huge count from the server cannot set the size of the array.
    Equip e (unitInfo ("UA_1176", true, 1 << 20), false);
    EXPECT_EQ (e.meterValues.size(), 4096);   // capped

    ClientAudio::equip_status s;
    s.set_minutes_per_credit (std::numeric_limits<double>::quiet_NaN());
    e.update (s);
    EXPECT_EQ (e.minutesPerCredit.load(), 0.0f);
    // Zero minutes per credit must show a price of zero, not the infinity that 60 / 0 would give.
    EXPECT_EQ (e.getStatusDisplay (true, 10.0f).text, "0.00 cr/hr");

    s.set_minutes_per_credit (1.0e300);   // beyond float: infinite, then 0
    e.update (s);
    EXPECT_EQ (e.minutesPerCredit.load(), 0.0f);

    Equip negative (unitInfo ("UA_1176", true, -5), false);
    // A negative count leaves no slots, so index 0 is already out of range: it reads as 0.0 for a
    // value and as an empty string for a text.
    EXPECT_EQ (negative.meterValues.size(), 0);
    EXPECT_EQ (negative.meterValues[0], 0.0);
    negative.meterValues.set (0, 1.0);   // ignored
    negative.setMeterText (0, "x");
    EXPECT_EQ (negative.getMeterText (0), "");
}

TEST (EquipReservations, ReplacedAsAWholeAndAnnouncedOnlyWhenChanged)
{
    Equip e (unitInfo ("UA_1176"), false);
    ActionRecorder recorder;
    e.addActionListener (&recorder);

    // One time stamp serves both the reservations and the queries below, so the expected seconds
    // are exact however long the test runs.
    const auto now = juce::Time::currentTimeMillis();
    ClientAudio::equip_status s;
    auto* r = s.add_reservations();
    r->set_reservation_id (1);
    r->set_start_ms (now + 600000);
    r->set_end_ms (now + 1200000);
    r->set_email ("other@example.org");
    auto* mine = s.add_reservations();
    mine->set_reservation_id (2);
    mine->set_start_ms (now + 60000);
    mine->set_end_ms (now + 120000);
    mine->set_email ("me@example.org");

    e.update (s);
    e.update (s);   // same list: no second announcement
    pumpUntil ([&] { return recorder.texts.size() >= 1; }, 1000);
    // The extra 50 ms gives an unwanted second announcement time to arrive; without it the
    // comparison could pass too early.
    pump (50);
    EXPECT_EQ (recorder.texts, juce::StringArray ("reservations updated"));
    EXPECT_EQ (e.getReservations().size(), 2u);

    // The caller's own reservations are skipped: the first caller sees the one starting in 600000
    // ms (600 s), the second the one in 60000 ms (60 s). At now + 700000 the other reservation has
    // already begun, so none lies ahead and the answer is 86400, one day in seconds.
    EXPECT_EQ (e.secondsUntilOthersReservation ("me@example.org", now), 600);
    EXPECT_EQ (e.secondsUntilOthersReservation ("other@example.org", now), 60);
    EXPECT_EQ (e.secondsUntilOthersReservation ("me@example.org", now + 700000), 86400);

    // An empty list also replaces the old one: both reservations go, and that change is announced.
    s.clear_reservations();
    e.update (s);
    pumpUntil ([&] { return recorder.texts.size() >= 2; }, 1000);
    EXPECT_EQ (recorder.texts.size(), 2);
    EXPECT_TRUE (e.getReservations().empty());
    // recorder is declared after e and so is destroyed first; e must not be left with a pointer to
    // it.
    e.removeActionListener (&recorder);
}

TEST (ChainRecord, KeepsAtMostNineRowsAndNeedsOne)
{
    ClientAudio::chain_info info;
    info.set_chain_id (4);
    info.set_name ("Long");
    EXPECT_EQ (Chain::create (info, {}), nullptr);

    for (int i = 0; i < 12; ++i)
    {
        auto* row = info.add_rows();
        row->set_left (i);
        row->set_right (200);
    }

    const auto chain = Chain::create (info, {});
    ASSERT_NE (chain, nullptr);
    EXPECT_EQ (chain->rows.size(), 9u);
    // left runs from 0 to 11, so a last value of 8 shows that the first nine rows were kept and
    // the final three dropped.
    EXPECT_EQ (chain->rows.back().first, 8);
    EXPECT_EQ (chain->getFirstUnitId(), 0);
}
