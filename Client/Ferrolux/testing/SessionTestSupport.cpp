#include "testing/SessionTestSupport.h"

#include "StandinServer.h"

namespace sessiontest
{
    std::shared_ptr<ClientAudio::msg_base> fixtureGrant (const std::string& serverName)
    {
        auto msg = message (ClientAudio::msg_base::CONN_RSP);
        auto* rsp = msg->mutable_conn_rsp();
        rsp->set_granted (true);
        rsp->set_server_name (serverName);

        // Assigning through the added element copies the entry, so changing the reply leaves the
        // defaults alone.
        for (const auto& u : StandinServer::defaultEquipment())
            *rsp->add_equip_list() = u;

        for (const auto& c : StandinServer::defaultChains())
            *rsp->add_chain_list() = c;

        return msg;
    }
}

bool haveWindowManager()
{
    // Probed on the first call only; later changes to the display go unnoticed.
    static const bool answer = []
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            return false;

        // wmctrl asks the manager itself, so only a running one answers.
        juce::ChildProcess probe;
        // A missing wmctrl, no exit within 5 seconds or a non-zero exit code all mean false.
        return probe.start (juce::StringArray { "wmctrl", "-m" }) && probe.waitForProcessToFinish (5000)
               && probe.getExitCode() == 0;
    }();

    return answer;
}
