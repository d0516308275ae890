#pragma once

#include "panels/units/reverbs/BricM7Sysex.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/*  The BRIC_M7's 236 factory programs in 12 banks. A program is named by
    its position only (names repeat across banks): factory-program menu item
    n, table entry n - 1 and the value n - 1 of "BRIC_M7_1: Factory Preset"
    are the same program.

    Built during static initialisation and only read afterwards, on the
    message thread; no lock.
*/

/** The 12 bank titles, each filled with blanks to 8 characters. */
extern const juce::StringArray bricBankNames;

/** Per bank, in the order of bricBankNames, its program names as the menu
    shows them, each filled with blanks to 15 characters.
*/
extern const std::vector<juce::StringArray> bricBankProgramNames;

/** One factory program. */
struct BricFactoryProgram
{
    /** What the factory-preset button shows: the bank word, ": ", the
        program name and its trailing blanks, exactly as the unit lists it. */
    juce::String displayName;

    /** The complete program dump, F0 to F7, with the CRC of its own bytes. */
    BricProgramDump dump;

    /** True for the programs whose own settings are not known here: their
        data area is a copy of the first program's ("Large Ambience"), under
        their own name and with their own checksum. Only entries 0, 37 and
        97 carry the unit's own settings. */
    bool carriesDefaultSettings;
};

/** The 236 factory programs in bank order. */
extern const std::vector<BricFactoryProgram> bricFactoryPrograms;

/** The entry at `index`, or nullptr when the index names no entry.
    Message thread (any thread once built).
*/
const BricFactoryProgram* findBricFactoryProgram (int index) noexcept;

/** The factory-program menu's item id for the program at `position` in
    bank `bank`: item ids run from 1 across all banks. Returns 0 for a bank
    or position that does not exist.
*/
int bricFactoryMenuItemId (int bank, int position) noexcept;

/** The table entry a factory-program menu result selects: item n selects
    entry n - 1; 0 (dismissed) and any result outside 1 .. 236 select none.
*/
std::optional<int> bricFactoryEntryForMenuResult (int result) noexcept;
