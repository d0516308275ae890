#pragma once

#include "editor/tests/EditorTestSupport.h"
#include "session/Equip.h"
#include "testing/SessionFixture.h"
#include "testing/SessionTestSupport.h"

#include <gtest/gtest.h>

/** A processor whose session has been granted the stand-in server's fixture (units 5 to 14,
    chain 3 "Console Chain"); messages go to the recording sink. Message thread. */
struct GrantedSession : SessionFixture
{
    explicit GrantedSession (const std::string& serverName = "Halvorin")
    {
        SessionTestAccess access (session());
        access.forceConnectionState (1);
        access.deliver (sessiontest::fixtureGrant (serverName));
        pumpMessages (20);   // the steps the grant posts to the message thread
        sink->clear();
    }

    std::shared_ptr<Equip> unit (int id) { return session().getEquip (id); }

    /** Appends a rack position for (left, right) to the live rack. */
    juce::ValueTree addPosition (int left, int right)
    {
        auto p = session().makeRackPosition (left, right);
        session().getRackTree().appendChild (p, nullptr);
        return p;
    }

    std::vector<RecordingSink::Record> sent (ClientAudio::msg_base::id_e id) const { return sink->withId (id); }
};
