/*
 * Checks the status text and enabled state that equipment menu rows show for one unit and for a
 * chain of units. Each test sets the session's credits, builds Equip records with a chosen status,
 * usage and price, wraps them in a row and reads the result back through a layout pass. The
 * session supplies what the records lack, the credit balance and the current rack, so a test
 * changes either of them before it shows the row.
 */
#include "panels/framework/EquipMenuItem.h"
#include "testing/SessionFixture.h"

#include <gtest/gtest.h>

namespace
{
    struct Rows : public ::testing::Test
    {
        SessionFixture fixture;

        // Price is held as minutes per credit: the default 4.8 gives 60 / 4.8 = 12.50 credits an
        // hour. The name joins model and id, so distinct ids give distinct names.
        std::shared_ptr<Equip> unit (int id, int status, int usage, float minutesPerCredit = 4.8f,
                                     bool online = true, bool needsUpdate = false, const char* model = "UA_1176")
        {
            ClientAudio::equip_info info;
            info.set_short_name ((juce::String (model) + "_" + juce::String (id)).toStdString());
            info.set_model (model);
            info.set_equip_id (id);
            info.set_channels (2);
            info.set_enabled (online);
            auto e = std::make_shared<Equip> (info, needsUpdate);
            e->status = status;
            e->usage = usage;
            e->minutesPerCredit = minutesPerCredit;
            return e;
        }

        void putInRack (int left, int right)
        {
            fixture.session().getRackTree().appendChild (fixture.session().makeRackPosition (left, right), nullptr);
        }

        // setSize calls resized only when the size changes, so the explicit call gives a row that
        // is already 300 by 20 another layout pass.
        static std::pair<juce::String, bool> show (MenuItem& row)
        {
            row.setSize (300, 20);
            row.resized();
            return { row.statusLabel.getText(), row.isEnabled() };
        }
    };
}

TEST_F (Rows, chainStatusFollowsTheFirstRuleThatApplies)
{
    fixture.session().credits = 10.0f;

    struct Case
    {
        const char* what;
        std::vector<std::shared_ptr<Equip>> units;
        juce::String text;
        bool enabled;
    };

    // In the first case both the update and the repair rule match, which pins their order. Rates
    // add up over a chain: the priced case is 60 / 4.8 + 60 / 8 = 12.50 + 7.50 = 20.00.
    const Case cases[] = {
        { "update beats repair", { unit (1, 7, 0), unit (2, 5, 0, 4.8f, true, true) }, "Update Plugin", false },
        { "offline", { unit (1, 5, 0), unit (2, 5, 0, 4.8f, false) }, "Unavailable", false },
        { "repair", { unit (1, 7, 0), unit (2, 5, 0) }, "Out For Repair", false },
        { "all reserved", { unit (1, 4, 0), unit (2, 4, 0) }, "Reserved", true },
        { "costs nothing", { unit (1, 5, 0, 0.0f), unit (2, 3, 0, 0.0f) }, "Free", true },
        { "priced", { unit (1, 3, 0, 4.8f), unit (2, 3, 0, 60.0f / 7.5f) }, "20.00 cr/hr", true },
        { "in another rack", { unit (1, 3, 2), unit (2, 3, 0) }, "In Rack", false },
        { "used by someone", { unit (1, 3, 1), unit (2, 3, 0) }, "Unavailable", false },
        { "empty", {}, "", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChainMenuItem row ("Chain", c.units, &fixture.session(), false);
        EXPECT_EQ (show (row), std::make_pair (c.text, c.enabled));
    }

    // At 4.8 minutes per credit, 0.05 credits last 0.24 minutes.
    fixture.session().credits = 0.05f;
    ChainMenuItem broke ("Chain", { unit (1, 3, 0) }, &fixture.session(), false);
    EXPECT_EQ (show (broke), std::make_pair (juce::String ("No Credits"), false));
}

TEST_F (Rows, chainWhoseUnitsAreAllInTheCurrentRackShowsItsPrice)
{
    fixture.session().credits = 10.0f;
    // Usage 2 gives "In Rack" for a unit outside this rack. Here both ids sit in the session's own
    // rack, so the price shows instead: 60 / 6 twice is 20.00.
    auto a = unit (31, 3, 2, 6.0f);
    auto b = unit (32, 3, 2, 6.0f);
    putInRack (31, 32);

    ChainMenuItem row ("Chain", { a, b }, &fixture.session(), false);
    EXPECT_EQ (show (row), std::make_pair (juce::String ("20.00 cr/hr"), true));

    ChainMenuItem withBusy ("Chain", { a, b, unit (33, 3, 1) }, &fixture.session(), false);
    EXPECT_EQ (show (withBusy).first, "Unavailable");
}

TEST_F (Rows, unitRowTakesTheRecordsStatusAndTheRackState)
{
    fixture.session().credits = 10.0f;
    EquipMenuItem priced ("Comp", unit (5, 3, 0, 0.0f), &fixture.session());
    EXPECT_EQ (show (priced), std::make_pair (juce::String ("0.00 cr/hr"), true));
    EXPECT_EQ (priced.statusLabel.getBounds(), juce::Rectangle<int> (205, 0, 95, 20));

    auto summing = unit (10, 5, 0, 0.0f, true, false, "RND_SUM");
    EquipMenuItem first ("Sum", summing, &fixture.session());
    EXPECT_EQ (show (first).first, "Free");
    // The row object stays the same; one filled position in the rack is enough to turn the summing
    // unit from free to blocked.
    putInRack (5, 5);
    EXPECT_EQ (show (first), std::make_pair (juce::String ("First Device Only"), false));

    int w = 0, h = 0;
    first.getIdealSize (w, h);
    EXPECT_EQ (w, 300);
    EXPECT_EQ (h, 20);
}

TEST_F (Rows, dualMonoRowShowsThePairsPriceNotTheRacks)
{
    fixture.session().credits = 10.0f;

    // The live rack is empty (it would cost nothing); the pair costs 12.50 per unit.
    ChainMenuItem pair ("Comp", { unit (41, 3, 0), unit (42, 3, 0) }, &fixture.session(), true);
    EXPECT_EQ (show (pair), std::make_pair (juce::String ("25.00 cr/hr"), true));
}
