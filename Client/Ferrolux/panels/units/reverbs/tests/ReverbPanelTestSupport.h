#pragma once

#include "panels/units/reverbs/BRIC_M7.h"
#include "testing/SessionFixture.h"
#include "testing/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace reverbtest
{
    using Bytes = std::vector<std::uint8_t>;

    /** The MIDI data of every MIDI_CMD recorded since the last call, for unit `equipId`;
        empties the recording. */
    inline std::vector<Bytes> takeMidi (SessionFixture& f, int equipId)
    {
        std::vector<Bytes> out;

        for (const auto& r : f.sink->withId (ClientAudio::msg_base::MIDI_CMD))
        {
            const auto& m = r.msg->midi_cmd();
            EXPECT_EQ (m.equip_id(), equipId);
            EXPECT_EQ (m.channel(), 0);
            out.emplace_back (m.data().begin(), m.data().end());
        }

        f.sink->clear();
        return out;
    }

    /** Drives the clock BRIC_M7 measures its first tick with while it lives: time stands
        still until advanced. */
    class ScopedBricClock
    {
    public:
        ScopedBricClock()   { BRIC_M7::setClock ([this] { return now; }); }
        ~ScopedBricClock()  { BRIC_M7::setClock (nullptr); }

        void advance (int ms) { now += (juce::uint32) ms; }

    private:
        juce::uint32 now = 1000;
    };

    /** One tick of a BRIC_M7 panel a full interval after the last. */
    inline void tickBric (BRIC_M7& panel, ScopedBricClock& clock)
    {
        clock.advance (BRIC_M7::sendIntervalMs);
        panel.timerCallback (BRIC_M7::sendTimerId);
    }

    template <typename Array>
    Bytes bytesOf (const Array& a)
    {
        return Bytes (a.begin(), a.end());
    }

    /** Moves a parameter the way a host's automation does. */
    inline void automate (SessionFixture& f, const juce::String& displayName, float value)
    {
        auto& p = f.param (displayName);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    inline int valueOf (SessionFixture& f, const juce::String& displayName)
    {
        auto& p = f.param (displayName);
        return juce::roundToInt (p.convertFrom0to1 (p.getValue()));
    }

    /** Every item of a menu and its submenus, in order: (id, text). */
    inline std::vector<std::pair<int, juce::String>> menuItems (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<int, juce::String>> items;

        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();

            if (item.subMenu == nullptr && ! item.isSeparator)
                items.emplace_back (item.itemID, item.text);
        }

        return items;
    }
}
