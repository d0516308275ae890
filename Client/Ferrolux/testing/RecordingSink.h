#pragma once

#include "session/Session.h"

#include "ClientAudioIntf.pb.h"

#include <mutex>
#include <vector>

/** Keeps every message a Session hands over, whether it was to go out at once and when it was
    handed over. Any thread. */
class RecordingSink : public MessageSink
{
public:
    struct Record
    {
        std::shared_ptr<ClientAudio::msg_base> msg;
        bool immediate = false;
        juce::uint32 timeMs = 0;
    };

    void take (std::shared_ptr<ClientAudio::msg_base> msg, bool immediate) override;

    std::vector<Record> all() const;
    std::vector<Record> withId (ClientAudio::msg_base::id_e id) const;
    std::vector<int> ids() const;
    void clear();

private:
    mutable std::mutex lock;
    std::vector<Record> records;
};
