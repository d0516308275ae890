/*
 * Checks the built catalogue against fixed expectations, because saved projects depend on its
 * order, ids and ranges. Each fixture test starts with a fresh host and catalogue, so lists added
 * by one test cannot reach another. One test hashes the whole listing to catch any change, and the
 * table-driven ones check chosen rows by name so that a failure points to its cause. The rest
 * cover lookups by unit and model, the ids derived for VST3, access from two threads and a second
 * construction on the same tree.
 */
#include "catalogue/AudioParameterTable.h"
#include "catalogue/CatalogueParameters.h"
#include "CatalogueDump.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{
    // The published parameter listing: order, names, ids, kinds, ranges, defaults and
    // steps of all host parameters. Saved host projects depend on every byte of it.
    constexpr auto expectedListingSha256 = "0d6d4e5d6ad7e321f5786cd3c9d0ea3289c098db20baffefee0f67979d5815fd";

    std::string sha256Hex (const std::string& data)
    {
        // sodium_init returns 1 when the library is already set up, so only a negative result
        // counts as failure.
        if (sodium_init() < 0)
            return {};

        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256 (digest, reinterpret_cast<const unsigned char*> (data.data()), data.size());

        static constexpr char hex[] = "0123456789abcdef";
        std::string text;

        for (auto byte : digest)
        {
            // The high four bits come first, so the byte 13 is written as "0d" and keeps its
            // leading zero.
            text += hex[byte >> 4];
            text += hex[byte & 15];
        }

        return text;
    }

    struct Catalogue : public ::testing::Test
    {
        // Must be declared before the catalogue: it is then built first and destroyed last, and
        // the catalogue's lists point at parameters that belong to it.
        CatalogueHost host;
        CatalogueProbe catalogue { host.parameterTree };

        juce::RangedAudioParameter& parameter (const juce::String& unitKey, size_t index)
        {
            auto& list = catalogue.getEquipParams (unitKey);
            // An ASSERT cannot be used in a function that returns a value, so this records the
            // failure and goes on. The at() below then throws for a bad index, which ends the test
            // instead of reading past the list. An unknown unit key takes the same path, since it
            // yields an empty list.
            EXPECT_LT (index, list.size()) << unitKey;
            return *list.at (index);
        }
    };
}

TEST_F (Catalogue, listingMatchesThePublishedParameterSet)
{
    const auto listing = makeCatalogueDump (host, catalogue);
    const auto hash = sha256Hex (listing);

    // Count and size are checked besides the hash because they hint at the kind of change: a lost
    // row alters both, while a renamed control of equal length alters only the hash.
    EXPECT_EQ (std::count (listing.begin(), listing.end(), '\n'), 1795);
    EXPECT_EQ (listing.size(), 139156u);

    if (hash != expectedListingSha256)
    {
        // A hash cannot tell which row differs, so the listing is written out for comparison with
        // a known one.
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("catalogue-listing-mismatch.tsv");
        file.replaceWithData (listing.data(), listing.size());
        ADD_FAILURE() << "listing sha256 " << hash << ", expected " << expectedListingSha256
                      << "; listing written to " << file.getFullPathName();
    }
}

TEST_F (Catalogue, processorHoldsTheCatalogueInOrderUnderItsUnits)
{
    const auto& parameters = host.getParameters();
    // Has to stop the test on failure, because the loop below uses the same index into the table's
    // 1795 rows.
    ASSERT_EQ (parameters.size(), 1795);

    const auto& units = catalogue.getUnitMap();
    EXPECT_EQ (units.size(), 108u);

    int ints = 0, floats = 0, steppedFloats = 0;

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterIndex(), i);
        EXPECT_EQ (p->getVersionHint(), 0x080307);
        EXPECT_EQ (p->name, juce::String (CatalogueTable::rows[(size_t) i].displayName.data(),
                                          CatalogueTable::rows[(size_t) i].displayName.size()));

        // The interval can be compared exactly: a row without a step of its own gets the same
        // 0.01f literal when its parameter is made.
        if (dynamic_cast<CatalogueIntParameter*> (p) != nullptr)
            ++ints;
        else if (dynamic_cast<CatalogueFloatParameter*> (p) != nullptr)
            ++floats, steppedFloats += p->getNormalisableRange().interval != 0.01f ? 1 : 0;
    }

    // The two kinds add up to 1795, so no parameter is of another kind.
    EXPECT_EQ (ints, 1030);
    EXPECT_EQ (floats, 765);
    EXPECT_EQ (steppedFloats, 7);

    // Walking the units in catalogue order visits the processor's parameters in order.
    int next = 0;

    // The counter runs on across units, which proves that their lists neither overlap nor leave
    // gaps: the 18 controls of AD_HAM2_1 take indices 0 to 17 and the next unit starts at 18.
    for (const auto& unit : CatalogueTable::units)
    {
        const auto& list = units.at (juce::String (unit.key.data(), unit.key.size()));
        // Stops at the first wrong length, since each later index would be shifted and fail as
        // well.
        ASSERT_EQ (list.size(), unit.numControls) << unit.key;

        for (auto* p : list)
            EXPECT_EQ (p->getParameterIndex(), next++) << p->name;
    }

    for (const auto& [key, list] : units)
        EXPECT_EQ (catalogue.getModelsWithoutParams().count (key), 0u) << key;

    EXPECT_EQ (parameters.getFirst()->getName (100), "AD_HAM2_1: In/Out L");
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (parameters.getFirst())->paramID, "AD_HAM2_1:_In/Out_L");
    EXPECT_EQ (parameters.getLast()->getName (100), "RND_5057_1: Trim");
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (parameters.getLast())->paramID, "RND_5057_1:_Trim");
}

TEST_F (Catalogue, namesKeepTheirPrefixesBlanksAndUnitKeys)
{
    struct Case { const char* unitKey; size_t index; const char* name; const char* id; };
    // These rows are the ones where a name cannot be worked out from its unit key: some lack the
    // instance number, and SSL_BUSPLUS_1 uses the prefix SSL_BP. The two BRIC_M7_1 mixes end in
    // four blanks, each of which must become its own underscore in the id.
    const Case cases[] = {
        { "CS_HEDD_1",     0,  "CS_HEDD: Triode",             "CS_HEDD:_Triode" },
        { "NEVE_33609N_1", 0,  "NEVE_33609N: Limit Thresh L", "NEVE_33609N:_Limit_Thresh_L" },
        { "SSL_BUSPLUS_1", 0,  "SSL_BP: Low THD L",           "SSL_BP:_Low_THD_L" },
        { "BRIC_M7_1",     16, "BRIC_M7_1: Wet Mix    ",      "BRIC_M7_1:_Wet_Mix____" },
        { "BRIC_M7_1",     17, "BRIC_M7_1: Dry Mix    ",      "BRIC_M7_1:_Dry_Mix____" },
        { "AV_VT737SP_1",  4,  "AV_VT737SP_1: EQ->Comp",      "AV_VT737SP_1:_EQ->Comp" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& p = parameter (c.unitKey, c.index);
        EXPECT_EQ (p.name, c.name);
        EXPECT_EQ (p.paramID, c.id);
    }

    // Units whose names carry another prefix are filed only under their unit key.
    EXPECT_TRUE (catalogue.getEquipParams ("CS_HEDD").empty());
    // Asking for an unknown key files an empty list under it, so these two lookups change the map,
    // though only for this test.
    EXPECT_TRUE (catalogue.getEquipParams ("SSL_BP_1").empty());
}

TEST_F (Catalogue, rangesAndStepsAreThoseHostsStored)
{
    struct Case { const char* unitKey; size_t index; const char* name; float minimum, maximum, step, initial; };
    const Case cases[] = {
        { "ALT_RS124_1", 1,  "ALT_RS124_1: Attack/Release", 0.0f,   9.0f,   0.01f, 0.0f },  // wider than 0..1, still 0.01
        { "BRIC_M7_1",   1,  "BRIC_M7_1: Modulation",       0.0f,   10.0f,  1.0f,  0.0f },
        { "BRIC_M7_1",   18, "BRIC_M7_1: Reverb Time",      0.0f,   135.0f, 1.0f,  12.0f },
        { "BM_LIM2_1",   5,  "BM_LIM2_1: Attack",           0.1f,   250.0f, 0.1f,  10.0f }, // its own range
        { "BM_LIM2_1",   3,  "BM_LIM2_1: Output Gain",      -10.0f, 12.0f,  0.1f,  0.0f },
        { "BM_LIM2_1",   12, "BM_LIM2_1: HPF Freq",         0.0f,   18.0f,  1.0f,  4.0f },  // a float stepping by 1
        { "DA_FET3_1",   14, "DA_FET3_1: Gain Right",       0.0f,   1.0f,   0.01f, 0.52f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& p = parameter (c.unitKey, c.index);
        ASSERT_EQ (p.name, c.name);

        const auto& range = p.getNormalisableRange();
        EXPECT_EQ (range.start, c.minimum);
        EXPECT_EQ (range.end, c.maximum);
        EXPECT_EQ (range.interval, c.step);
        // A skew of 1 keeps the mapping linear; another value would shift stored automation even
        // with the same limits.
        EXPECT_EQ (range.skew, 1.0f);

        // The pointer cast only asks whether this is a float; the reference cast in the other
        // branch throws std::bad_cast if the parameter is of neither kind.
        if (auto* f = dynamic_cast<CatalogueFloatParameter*> (&p))
            EXPECT_EQ (f->get(), c.initial);
        else
            EXPECT_EQ (dynamic_cast<CatalogueIntParameter&> (p).get(), (int) c.initial);
    }

    // Steps of 0.01 allow values between whole numbers.
    auto& attackRelease = parameter ("ALT_RS124_1", 1);
    // 4.37 in 0..9 travels as about 0.4856 and must come back as 4.37, where a step of 1 would
    // return 4. The tolerance covers float rounding in the two conversions.
    attackRelease.setValueNotifyingHost (attackRelease.convertTo0to1 (4.37f));
    EXPECT_NEAR (attackRelease.convertFrom0to1 (attackRelease.getValue()), 4.37f, 1.0e-5f);
}

TEST_F (Catalogue, instancesOfOneModelHaveTheirOwnParameters)
{
    auto& first = parameter ("ALT_RS124_1", 0);
    auto& second = parameter ("ALT_RS124_2", 0);
    ASSERT_EQ (first.name, "ALT_RS124_1: Volume");
    ASSERT_EQ (second.name, "ALT_RS124_2: Volume");

    const auto before = second.getValue();
    // Moves to the end farther from the current value, so the parameter changes whatever its
    // default is. Both instances start from the same default, which is why the second one's value
    // can serve as the reference for the first.
    first.setValueNotifyingHost (first.getValue() > 0.5f ? 0.0f : 1.0f);

    EXPECT_NE (first.getValue(), before);
    EXPECT_EQ (second.getValue(), before);
}

TEST_F (Catalogue, unknownUnitGetsAnEmptyListThatIsKeptFromThenOn)
{
    // Has to come before getEquipParams is called with this key, because that call is what makes
    // the unit known.
    EXPECT_FALSE (catalogue.isKnownEquip ("FOO_NEW_1", "FOO_NEW"));

    // Taken before the new key is added, so the later address check shows that an insertion leaves
    // existing lists where they are, as std::map guarantees.
    auto& known = catalogue.getEquipParams ("AD_HAM2_1");
    auto& added = catalogue.getEquipParams ("FOO_NEW_1");
    EXPECT_TRUE (added.empty());
    EXPECT_EQ (catalogue.getUnitMap().size(), 109u);

    // The new entry makes the unit known whatever its model, and lists keep their addresses.
    EXPECT_TRUE (catalogue.isKnownEquip ("FOO_NEW_1", "FOO_NEW"));
    EXPECT_EQ (&catalogue.getEquipParams ("FOO_NEW_1"), &added);
    EXPECT_EQ (&catalogue.getEquipParams ("AD_HAM2_1"), &known);
    EXPECT_EQ (known.size(), 18u);
}

TEST_F (Catalogue, knownEquipmentIsByUnitKeyOrByModelWithoutControls)
{
    struct Case { const char* unitKey; const char* model; bool known; };
    // The cases cannot influence each other, because isKnownEquip only searches and adds no key.
    // WHATEVER_7 is known through its model alone, and the lower-case pair shows that both lookups
    // respect case.
    const Case cases[] = {
        { "AD_HAM2_1",  "ANYTHING",  true },
        { "AD_HAM2_1",  "",          true },
        { "AA_GAL_1",   "AA_GAL",    true },
        { "WHATEVER_7", "WAVES_L2",  true },
        { "MY_ADDA_1",  "MY_ADDA",   true },
        { "AD_HAM2_3",  "AD_HAM2",   false }, // a model with controls is known only by its units
        { "RND_542_1",  "RND_542",   false },
        { "FOO_NEW_1",  "FOO_NEW",   false },
        { "",           "",          false },
        { "ad_ham2_1",  "aa_gal",    false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.unitKey) + " / " + c.model);
        EXPECT_EQ (catalogue.isKnownEquip (c.unitKey, c.model), c.known);
    }

    // Copied into an ordered set so that a failure prints the models in a stable order, not in
    // hash order.
    const std::set<juce::String> models (catalogue.getModelsWithoutParams().begin(), catalogue.getModelsWithoutParams().end());
    EXPECT_EQ (models, (std::set<juce::String> { "AA_GAL", "AA_LOOP", "AA_ORION", "DOL_A361", "EU_LOOP",
                                                 "FR_LOOP", "LYNX_LOOP", "MY_ADDA", "PAC_MICRO", "WAVES_L2" }));
}

TEST_F (Catalogue, everyIdGivesItsOwnVst3ParameterId)
{
    // The VST3 wrapper publishes each parameter under the hash of its id with the top bit
    // cleared; two ids with one hash would make one of them unreachable by automation.
    // The wrapper's own preset and bypass parameters use two fixed ids.
    constexpr juce::uint32 presetId = 0x70727374, bypassId = 0x62797073;
    std::set<juce::uint32> seen;

    for (auto* p : host.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter*> (p)->paramID;
        // Going through an unsigned type makes the masking plain for negative hashes: -1 becomes
        // 0x7fffffff. Two ids whose hashes differ only in the top bit would collide here, which a
        // check of the full hashes would miss.
        const auto vstId = (juce::uint32) id.hashCode() & 0x7fffffffu;

        EXPECT_TRUE (seen.insert (vstId).second) << id;
        EXPECT_NE (vstId, presetId) << id;
        EXPECT_NE (vstId, bypassId) << id;
    }

    EXPECT_EQ (seen.size(), 1795u);
}

TEST_F (Catalogue, lookupsFromTwoThreadsSeeAConsistentMap)
{
    // The session thread tests units while the message thread may add lists.
    std::atomic<bool> stop { false };
    // Wrong answers are counted in an atomic and judged on the main thread after the join.
    std::atomic<int> wrong { 0 };

    std::thread reader ([&]
    {
        // RND_5057_1 stays filed throughout and NOPE_1 is never added, so a different answer would
        // mean that the reader saw the map in the middle of an insertion.
        while (! stop)
            if (! catalogue.isKnownEquip ("RND_5057_1", "") || catalogue.isKnownEquip ("NOPE_1", "NOPE"))
                ++wrong;
    });

    // Each new key inserts a node and may rebalance the tree that the reader is searching;
    // catalogueLock keeps the two apart.
    for (int i = 0; i < 2000; ++i)
        catalogue.getEquipParams ("EXTRA_" + juce::String (i));

    // Must precede the join, which would otherwise wait forever for the reader's loop to end.
    stop = true;
    reader.join();

    EXPECT_EQ (wrong, 0);
    EXPECT_EQ (catalogue.getUnitMap().size(), 108u + 2000u);
}

TEST (CatalogueConstruction, refusesATreeThatAlreadyHoldsItsIds)
{
    CatalogueHost host;
    CatalogueProbe first (host.parameterTree);
    // The second catalogue asks for the same first id, so its constructor throws at the first row.
    // The unchanged count below confirms that the refused attempt left no parameter behind.
    EXPECT_THROW (CatalogueProbe second (host.parameterTree), std::logic_error);
    EXPECT_EQ (host.getParameters().size(), 1795);
}
