/*
 * Copies one chain_info message into an immutable Chain record. Rows are collected first, so a
 * message without rows yields null and the constructor can rely on at least one row.
 */
#include "session/Chain.h"

#include "ClientAudioIntf.pb.h"

std::shared_ptr<Chain> Chain::create (const ClientAudio::chain_info& info, const EquipMap& units)
{
    std::vector<std::pair<int, int>> rows;

    for (const auto& row : info.rows())
    {
        // Rows beyond the limit are dropped and the chain is still created with the ones before
        // them.
        if ((int) rows.size() == SessionConst::maxChainRows)
            break;

        rows.emplace_back (row.left(), row.right());
    }

    if (rows.empty())
        return {};

    auto text = [] (const std::string& s)
    {
        return juce::String::fromUTF8 (s.data(), (int) juce::jmin (s.size(), (size_t) 65536))
                   .substring (0, SessionConst::maxServerTextLength);
    };

    return std::make_shared<Chain> (info.chain_id(), text (info.name()), text (info.category()),
                                    std::move (rows), units);
}

Chain::Chain (int id, juce::String n, juce::String c, std::vector<std::pair<int, int>> r, EquipMap units)
    : chainId (id), name (std::move (n)), category (std::move (c)), rows (std::move (r)), equipMap (std::move (units))
{
    jassert (! rows.empty());
}
