#pragma once

#include "base/SessionTypes.h"

#include <utility>
#include <vector>

namespace ClientAudio { class chain_info; }

/** A chain of units that the server offers as one (from one chain_info of the granting CONN_RSP). */
class Chain
{
public:
    /** Null when the chain has no rows. Session thread. `units` is copied into the record. */
    static std::shared_ptr<Chain> create (const ClientAudio::chain_info& info, const EquipMap& units);

    Chain (int chainId, juce::String name, juce::String category,
           std::vector<std::pair<int, int>> rows, EquipMap equipMap);

    const int chainId;
    const juce::String name, category;
    const std::vector<std::pair<int, int>> rows;   // left/right unit ids, 1 to 9 rows
    const EquipMap equipMap;                       // the units as they were at the grant

    int getFirstUnitId() const { return rows.front().first; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chain)
};
