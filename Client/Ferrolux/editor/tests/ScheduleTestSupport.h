#pragma once

#include "session/Session.h"
#include "testing/SessionFixture.h"
#include "testing/SessionTestSupport.h"

/** A session holding the stand-in server's units and chains, as a granted connection leaves
    them, plus a unit named "TBD ..." (id 15) and a chain (id 4) whose first unit the server
    does not list. No socket: messages go to the fixture's sink. */
struct ScheduleSession
{
    /** extraUnitName: one more unit (id 16) with that long name. */
    explicit ScheduleSession (const char* extraUnitName = nullptr)
    {
        auto grant = sessiontest::fixtureGrant();
        auto* rsp = grant->mutable_conn_rsp();

        auto spare = rsp->equip_list (0);
        spare.set_equip_id (15);
        spare.set_short_name ("SPARE_UNIT_1");
        spare.set_long_name ("TBD Spare Unit");
        spare.set_equip_number (115);
        *rsp->add_equip_list() = spare;

        if (extraUnitName != nullptr)
        {
            auto extra = rsp->equip_list (0);
            extra.set_equip_id (16);
            extra.set_short_name ("EXTRA_UNIT_1");
            extra.set_long_name (extraUnitName);
            extra.set_equip_number (116);
            *rsp->add_equip_list() = extra;
        }

        auto missing = rsp->chain_list (0);
        missing.set_chain_id (4);
        missing.set_name ("Missing Chain");
        missing.clear_rows();
        auto* row = missing.add_rows();
        row->set_left (99);
        row->set_right (99);
        *rsp->add_chain_list() = missing;

        fixture.setState (1);
        SessionTestAccess (session()).deliver (grant);
    }

    Session& session() { return fixture.session(); }

    juce::XmlElement& schedule() { return *session().uiState->getChildByName ("schedule"); }

    SessionFixture fixture;
};
