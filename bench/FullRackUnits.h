#pragma once

// The units of a full rack for the benchmarks: the eight models with the most host parameters,
// as a server would list them.

#include "panels/units/PanelClasses.h"
#include "session/Session.h"

#include "ClientAudioIntf.pb.h"

#include <algorithm>
#include <vector>

/** Equipment ids 5 to 12; the models in their order. */
inline std::vector<ClientAudio::equip_info> fullRackUnits (Session& s, juce::StringArray* modelsOut = nullptr)
{
    std::vector<std::pair<size_t, juce::String>> bySize;

    for (const auto& c : panelClasses())
        bySize.emplace_back (s.getEquipParams (juce::String (c.model) + "_1").size(), c.model);

    std::stable_sort (bySize.begin(), bySize.end(), [] (auto& a, auto& b) { return a.first > b.first; });
    std::vector<ClientAudio::equip_info> units;

    for (int i = 0; i < 8; ++i)
    {
        const auto& model = bySize[(size_t) i].second;
        ClientAudio::equip_info e;
        e.set_equip_id (5 + i);
        e.set_short_name ((model + "_1").toStdString());
        e.set_model (model.toStdString());
        e.set_long_name (("Unit " + juce::String (i + 1)).toStdString());
        e.set_manufacturer ("Bench Works");
        e.set_category ("compressor");
        e.set_channels (2);
        e.set_num_indicators (8);
        e.set_equip_number (100 + i);
        e.set_enabled (true);
        units.push_back (e);

        if (modelsOut != nullptr)
            modelsOut->add (model);
    }

    return units;
}
