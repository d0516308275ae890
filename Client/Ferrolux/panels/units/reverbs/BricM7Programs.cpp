/*
 * Builds the reverb's table of 236 factory programs and the names its preset menu shows, and
 * converts menu item ids to table indexes and back. Constant rows are turned once, at program
 * start, into entries with a display name, a finished dump and a flag for default settings. The
 * menu lists are kept apart from the rows and tied to them by order alone: the banks laid end to
 * end must give the same sequence as the table. A menu result becomes an index first, and
 * findBricFactoryProgram then turns that index, or a stored preset number, into an entry.
 */
#include "panels/units/reverbs/BricM7Programs.h"

#include "panels/units/reverbs/BricM7Tables.h"

namespace
{
    // The unit's own settings of three programs; the data area of every
    // other program is not known here (see FactoryRow::data).
    constexpr BricDataArea largeAmbienceData {{
        0x00, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x0F,
        0x00, 0x05, 0x00, 0x03, 0x00, 0x03, 0x00, 0x00, 0x01, 0x0D, 0x00, 0x0D, 0x01, 0x04, 0x00, 0x0E,
        0x00, 0x0D, 0x00, 0x0A, 0x01, 0x0E, 0x02, 0x08, 0x00, 0x0C, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    }};
    // Used by row 37 alone, the first of the bank Halls. The other halls have no data of their own
    // and don't borrow this area: they get the one from row 0. Entries count by position, 64 in
    // each of the three areas, so a value may be changed in place but none inserted or dropped.
    constexpr BricDataArea largeHallData {{
        0x00, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x08, 0x01, 0x0C,
        0x00, 0x05, 0x00, 0x07, 0x00, 0x02, 0x00, 0x05, 0x01, 0x0B, 0x00, 0x0B, 0x01, 0x03, 0x01, 0x04,
        0x00, 0x0D, 0x00, 0x08, 0x00, 0x07, 0x02, 0x09, 0x00, 0x0D, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    }};
    // Used by row 97 alone. Nonlin B, C and D in rows 98 to 100 carry nullptr, so their dumps
    // combine their own names with the Large Ambience data rather than with these values.
    constexpr BricDataArea nonlinAData {{
        0x00, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0D, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    }};

    // One program as it is written in the source: two literals and a pointer, so the whole table
    // is constant and ready before any code runs at start-up. A row's position is the program's
    // number, the one kept in the "Factory Preset" parameter. A row inserted in the middle would
    // therefore give every later program a new number, and a stored 37 would no longer mean Large
    // Hall. The same insertion would also have to be made in the bank lists of
    // makeBankProgramNames.
    struct FactoryRow
    {
        // The text for the panel's program button, with the bank in front. The bank part is only
        // for reading: no code here takes it apart, and a program belongs to a bank through its
        // position in the table.
        const char* displayName;
        // Not a key for finding a program, because names repeat between banks: "Large & Dark"
        // stands in rows 3, 18 and 43. Only the row number tells such programs apart.
        const char* nameField;     // the name the unit receives; five differ from the display name by one letter
        // Points to one of the three constant areas above and owns nothing. Rows 0, 37 and 97 have
        // one. Whether it is null is also kept in the finished entry, as its last value, so the
        // difference between own and default settings isn't lost once the dump is built.
        const BricDataArea* data;  // nullptr: default settings, the first program's data area
    };

    // In table order. Rows with nullptr carry default settings, not the
    // unit's own settings of that program.
    const FactoryRow factoryRows[] =
    {
        // 0-14 Ambience
        { "Ambience: Large Ambience ", "Large Ambience", &largeAmbienceData },
        { "Ambience: Med Ambience ", "Med Ambience", nullptr },
        { "Ambience: Small Ambience ", "Small Ambience", nullptr },
        { "Ambience: Large & Dark   ", "Large & Dark", nullptr },
        { "Ambience: Medium & Dark  ", "Medium & Dark", nullptr },
        { "Ambience: Small & Dark   ", "Small & Dark", nullptr },
        { "Ambience: Large & Bright ", "Large & Bright", nullptr },
        { "Ambience: Med & Bright   ", "Med & Bright", nullptr },
        { "Ambience: Small & Bright ", "Small & Bright", nullptr },
        { "Ambience: Deep Ambience ", "Deep Ambience", nullptr },
        { "Ambience: Long Ambience ", "Long Ambience", nullptr },
        { "Ambience: Clear Ambience ", "Clear Ambience", nullptr },
        { "Ambience: Heavy Ambience ", "Heavy Ambience", nullptr },
        { "Ambience: Bass  XXL ", "Bass  XXL", nullptr },
        { "Ambience: Percussion Air ", "Percussion Air", nullptr },
        // 15-36 Chambers
        { "Chambers: Large Chamber ", "Large Chamber", nullptr },
        { "Chambers: Medium Chamber ", "Medium Chamber", nullptr },
        { "Chambers: Small Chamber ", "Small Chamber", nullptr },
        { "Chambers: Large & Dark ", "Large & Dark", nullptr },
        { "Chambers: Small & Dark ", "Small & Dark", nullptr },
        { "Chambers: Large & Bright ", "Large & Bright", nullptr },
        { "Chambers: Small & Bright ", "Small & Bright", nullptr },
        { "Chambers: Kick Chamber ", "Kick Chamber", nullptr },
        { "Chambers: Snare Chamber ", "Snare Chamber", nullptr },
        { "Chambers: Vocal Chamber ", "Vocal Chamber", nullptr },
        { "Chambers: A&M Chamber ", "A&M Chamber", nullptr },
        { "Chambers: CD Chamber ", "CD Chamber", nullptr },
        { "Chambers: Old Chamber ", "Old Chamber", nullptr },
        { "Chambers: Deep Chamber ", "Deep Chamber", nullptr },
        { "Chambers: Amb Chamber A ", "Amb Chamber A", nullptr },
        { "Chambers: Amb Chamber B ", "Amb Chamber B", nullptr },
        { "Chambers: Sunset Chamber ", "Sunset Chamber", nullptr },
        { "Chambers: A&M Chamber B ", "A&M Chamber B", nullptr },
        { "Chambers: Stone Chamber ", "Stone Chamber", nullptr },
        { "Chambers: Tiled Chamber ", "Tiled Chamber", nullptr },
        { "Chambers: Fat Chamber ", "Fat Chamber", nullptr },
        { "Chambers: Echo Chamber   ", "Echo Chamber", nullptr },
        // 37-68 Halls
        { "Halls: Large Hall ", "Large Hall", &largeHallData },
        { "Halls: Medium Hall ", "Medium Hall", nullptr },
        { "Halls: Small Hall ", "Small Hall", nullptr },
        { "Halls: Large & Near ", "Large & Near", nullptr },
        { "Halls: Medium & Near  ", "Medium & Near", nullptr },
        { "Halls: Small & Near ", "Small & Near", nullptr },
        { "Halls: Large & Dark", "Large & Dark", nullptr },
        { "Halls: Large & Deep ", "Large & Deep", nullptr },
        { "Halls: Medium & Deep ", "Medium & Deep", nullptr },
        { "Halls: Concert Hall ", "Concert Hall", nullptr },
        { "Halls: Gold Hall ", "Gold Hall", nullptr },
        { "Halls: Kelmith Hall ", "Kelmith Hall", nullptr },
        { "Halls: Dense Hall ", "Dense Hall", nullptr },
        { "Halls: Clear Hall ", "Clear Hall", nullptr },
        { "Halls: Brass Hall ", "Brass Hall", nullptr },
        { "Halls: Amsterdam Hall ", "Amsterdam Hall", nullptr },
        { "Halls: Berliner Hall ", "Berliner Hall", nullptr },
        { "Halls: Boston Hall A ", "Boston Hall A", nullptr },
        { "Halls: Boston Hall B ", "Boston Hall B", nullptr },
        { "Halls: Chicago Hall ", "Chicago Hall", nullptr },
        { "Halls: Vienna Hall ", "Vienna Hall", nullptr },
        { "Halls: Worcester Hall ", "Worcester Hall", nullptr },
        { "Halls: The ArchDuke ", "The ArchDuke", nullptr },
        { "Halls: Troy Hall ", "Troy Hall", nullptr },
        { "Halls: Saint Sylvain ", "Saint Sylvain", nullptr },
        { "Halls: Mechanics Hall ", "Mechanics Hall", nullptr },
        { "Halls: Saint Gerold ", "Saint Gerold", nullptr },
        { "Halls: Hulbo Hall A ", "Hulbo Hall A", nullptr },
        { "Halls: Hulbo Hall B ", "Hulbo Hall B", nullptr },
        { "Halls: Reflect Hall A ", "Reflect Hall A", nullptr },
        { "Halls: Reflect Hall B ", "Reflect Hall B", nullptr },
        { "Halls: Piano Hall ", "Piano Hall", nullptr },
        // 69-82 Halls 2
        { "Halls 2: Large Hall ", "Large Hall", nullptr },
        { "Halls 2: Large & Stage  ", "Large & Stage", nullptr },
        { "Halls 2: Medium Hall ", "Medium Hall", nullptr },
        { "Halls 2: Med & Stage ", "Med & Stage", nullptr },
        { "Halls 2: Small Hall ", "Small Hall", nullptr },
        { "Halls 2: Small & Stage ", "Small & Stage", nullptr },
        { "Halls 2: Large Church ", "Large Church", nullptr },
        { "Halls 2: Small Church ", "Small Church", nullptr },
        { "Halls 2: Jazz Hall ", "Jazz Hall", nullptr },
        { "Halls 2: West Hall ", "West Hall", nullptr },
        { "Halls 2: Concert A ", "Concert A", nullptr },
        { "Halls 2: Concert B ", "Concert B", nullptr },
        { "Halls 2: Live Hall ", "Live Hall", nullptr },
        { "Halls 2: Koncert Piano  ", "Koncert Piano", nullptr },
        // 83-96 Interior
        { "Interior: Adjacent Floor ", "Adjacent Floor", nullptr },
        { "Interior: Adjacent Room ", "Adjacent Room", nullptr },
        { "Interior: Backstage ", "Backstage", nullptr },
        { "Interior: Bedroom ", "Bedroom", nullptr },
        { "Interior: Small Tunnel", "Small Tunnel", nullptr },
        { "Interior: Closet ", "Closet", nullptr },
        { "Interior: Deep Well ", "Deep Well", nullptr },
        { "Interior: Dining Room ", "Dining Room", nullptr },
        { "Interior: Factory Floor ", "Factory Floor", nullptr },
        { "Interior: Gym Bleachers ", "Gym Bleachers", nullptr },
        { "Interior: Kitchen ", "Kitchen", nullptr },
        { "Interior: Locker Room ", "Locker Room", nullptr },
        { "Interior: Parking Garage ", "Parking Garage", nullptr },
        { "Interior: Small Office ", "Small Office", nullptr },
        // 97-100 NonLin
        { "NonLin: Nonlin A ", "Nonlin A", &nonlinAData },
        { "NonLin: Nonlin B ", "Nonlin B", nullptr },
        { "NonLin: Nonlin C ", "Nonlin C", nullptr },
        { "NonLin: Nonlin D ", "Nonlin D", nullptr },
        // 101-124 Plates
        { "Plates: Bright Plate ", "Bright Plate", nullptr },
        { "Plates: Dark Plate ", "Dark Plate", nullptr },
        { "Plates: London Plate ", "London Plate", nullptr },
        { "Plates: Snare Plate A ", "Snare Plate A", nullptr },
        { "Plates: Snare Plate B ", "Snare Plate B", nullptr },
        { "Plates: Vocal Plate ", "Vocal Plate", nullptr },
        { "Plates: Old Plate ", "Old Plate", nullptr },
        { "Plates: Rich Plate ", "Rich Plate", nullptr },
        { "Plates: Gold Plate ", "Gold Plate", nullptr },
        { "Plates: Dense Plate ", "Dense Plate", nullptr },
        { "Plates: Silver Plate ", "Silver Plate", nullptr },
        { "Plates: Percussion ", "Percussion", nullptr },
        { "Plates: Echo Plate ", "Echo Plate", nullptr },
        { "Plates: CD Plate A ", "CD Plate A", nullptr },
        { "Plates: CD plate B ", "CD Plate B", nullptr },
        { "Plates: Large Plate ", "Large Plate", nullptr },
        { "Plates: Small Plate ", "Small Plate", nullptr },
        { "Plates: Fat Plate ", "Fat Plate", nullptr },
        { "Plates: Crystal Plate ", "Crystal Plate", nullptr },
        { "Plates: Sun Plate A ", "Sun Plate A", nullptr },
        { "Plates: Sun Plate B ", "Sun Plate B", nullptr },
        { "Plates: Sun Plate C ", "Sun Plate C", nullptr },
        { "Plates: Vocal Plate B ", "Vocal Plate B", nullptr },
        { "Plates: Repro Plate ", "Repro Plate", nullptr },
        // 125-138 Plates 2
        { "Plates 2: Plate A ", "Plate A", nullptr },
        { "Plates 2: Small Plate ", "Small Plate", nullptr },
        { "Plates 2: Snare Plate ", "Snare Plate", nullptr },
        { "Plates 2: Dark Plate ", "Dark Plate", nullptr },
        { "Plates 2: Rich Plate A ", "Rich Plate A", nullptr },
        { "Plates 2: Rich Plate B ", "Rich Plate B", nullptr },
        { "Plates 2: Thin Plate ", "Thin Plate", nullptr },
        { "Plates 2: Vocal Plate A ", "Vocal Plate A", nullptr },
        { "Plates 2: Vocal Plate B ", "Vocal Plate B", nullptr },
        { "Plates 2: Drum Plate ", "Drum Plate", nullptr },
        { "Plates 2: Large Plate ", "Large Plate", nullptr },
        { "Plates 2: Fat Plate ", "Fat Plate", nullptr },
        { "Plates 2: Alpha Plate ", "Alpha Plate", nullptr },
        { "Plates 2: Vocal Shimmer ", "Vocal Shimmer", nullptr },
        // 139-174 Rooms
        { "Rooms: Studio A ", "Studio A", nullptr },
        { "Rooms: Studio B Close ", "Studio B Close", nullptr },
        { "Rooms: Studio B Far ", "Studio B Far", nullptr },
        { "Rooms: Studio C ", "Studio C", nullptr },
        { "Rooms: Studio D ", "Studio D", nullptr },
        { "Rooms: Studio E ", "Studio E", nullptr },
        { "Rooms: Deep Stone ", "Deep Stone", nullptr },
        { "Rooms: Music Room ", "Music Room", nullptr },
        { "Rooms: Heavy Room ", "Heavy Room", nullptr },
        { "Rooms: Large Wooden ", "Large Wooden", nullptr },
        { "Rooms: Small Wooden ", "Small Wooden", nullptr },
        { "Rooms: Large Tiled ", "Large Tiled", nullptr },
        { "Rooms: Medium Tiled ", "Medium Tiled", nullptr },
        { "Rooms: Small Tiled ", "Small Tiled", nullptr },
        { "Rooms: Drum & Chamber ", "Drum & Chamber", nullptr },
        { "Rooms: Marvick Room ", "Marvick Room", nullptr },
        { "Rooms: Small Vox Room ", "Small Vox Room", nullptr },
        { "Rooms: Glass Room ", "Glass Room", nullptr },
        { "Rooms: Percussion ", "Percussion", nullptr },
        { "Rooms: Marble Foyer ", "Marble Foyer", nullptr },
        { "Rooms: Large Q room ", "Large Q Room", nullptr },
        { "Rooms: Small Q Room ", "Small Q Room", nullptr },
        { "Rooms: Large Red Room ", "Large Red Room", nullptr },
        { "Rooms: Red Room ", "Red Room", nullptr },
        { "Rooms: Blue Room ", "Blue Room", nullptr },
        { "Rooms: Large Room ", "Large Room", nullptr },
        { "Rooms: Small Room ", "Small Room", nullptr },
        { "Rooms: Front Room ", "Front Room", nullptr },
        { "Rooms: Center Room ", "Center Room", nullptr },
        { "Room: Back Room ", "Back Room", nullptr },
        { "Rooms: Studio K ", "Studio K", nullptr },
        { "Rooms: Bramo Room ", "Bramo Room", nullptr },
        { "Rooms: Corn Room ", "Corn Room", nullptr },
        { "Rooms: Oakland Room ", "Oakland Room", nullptr },
        { "Rooms: SF Perf Room ", "SF Perf Room", nullptr },
        { "Rooms: Long Wood Room ", "Long Wood Room", nullptr },
        // 175-196 Rooms 2
        { "Rooms 2: Music Club ", "Music Club", nullptr },
        { "Rooms 2: Large Room ", "Large Room", nullptr },
        { "Rooms 2: Med Room ", "Med Room", nullptr },
        { "Rooms 2: Small Room ", "Small Room", nullptr },
        { "Rooms: Lg Wood Room  ", "Lg Wood Room", nullptr },
        { "Rooms 2: Sm Wood Room ", "Sm Wood Room", nullptr },
        { "Rooms 2: Large Chamber ", "Large Chamber", nullptr },
        { "Rooms 2: Small Chamber ", "Small Chamber", nullptr },
        { "Rooms 2: Bright Chamber ", "Bright Chamber", nullptr },
        { "Rooms2: Tiled Room ", "Tiled Room", nullptr },
        { "Rooms 2: Fat Chamber ", "Fat Chamber", nullptr },
        { "Rooms 2: Studio 1 ", "Studio 1", nullptr },
        { "Rooms 2: Studio 2 ", "Studio 2", nullptr },
        { "Rooms 2: Studio 3 ", "Studio 3", nullptr },
        { "Rooms 2: Studio 4 ", "Studio 4", nullptr },
        { "Rooms 2: Guitar Room ", "Guitar Room", nullptr },
        { "Rooms 2: Marble Room ", "Marble Room", nullptr },
        { "Rooms 2: Deep Chamber ", "Deep Chamber", nullptr },
        { "Rooms 2: Dark Chamber ", "Dark Chamber", nullptr },
        { "Rooms2: Vocal Chamber ", "Vocal Chamber", nullptr },
        { "Rooms 2: Wide Room ", "Wide Room", nullptr },
        { "Rooms 2: Lush Room ", "Lush Room", nullptr },
        // 197-215 Spaces
        { "Spaces: North Church ", "North Church", nullptr },
        { "Spaces: East Church ", "East Church", nullptr },
        { "Spaces: South Church ", "South Church", nullptr },
        { "Spaces: West Church ", "West Church", nullptr },
        { "Spaces: Cinema Room ", "Cinema Room", nullptr },
        { "Spaces: Scoring Stage ", "Scoring Stage", nullptr },
        { "Spaces: Bath house ", "Bath House", nullptr },
        { "Spaces: Car Park ", "Car Park", nullptr },
        { "Spaces: Arena ", "Arena", nullptr },
        { "Spaces: Redwood Valley ", "Redwood Valley", nullptr },
        { "Spaces: Tanglewood ", "Tanglewood", nullptr },
        { "Spaces: Academy Yard ", "Academy Yard", nullptr },
        { "Spaces: Hillside ", "Hillside", nullptr },
        { "Spaces: Cavern ", "Cavern", nullptr },
        { "Spaces: Stone Quarry ", "Stone Quarry", nullptr },
        { "Spaces: Europa ", "Europa", nullptr },
        { "Spaces: Gated Space ", "Gated Space", nullptr },
        { "Spaces: Reflect Chapel ", "Reflect Chapel", nullptr },
        { "Spaces: Reflect Church ", "Reflect Church", nullptr },
        // 216-235 Spaces 2
        { "Spaces 2: Open Space ", "Open Space", nullptr },
        { "Spaces 2: Med Space ", "Med Space", nullptr },
        { "Spaces 2: Small Space ", "Small Space", nullptr },
        { "Spaces 2: Vox Ambience ", "Vox Ambience", nullptr },
        { "Spaces 2: Big Bottom ", "Big Bottom", nullptr },
        { "Spaces 2: Cathedral ", "Cathedral", nullptr },
        { "Spaces 2: Grand Stage ", "Grand Stage", nullptr },
        { "Spaces 2: Lush Church ", "Lush Church", nullptr },
        { "Spaces 2: Grand Church ", "Grand Church", nullptr },
        { "Spaces 2: Concert Wave ", "Concert Wave", nullptr },
        { "Spaces 2: Long Vox Space ", "Long Vox Space", nullptr },
        { "Spaces 2: Dark Warm Room ", "Dark Warm Room", nullptr },
        { "Spaces 2: Live Room ", "Live Room", nullptr },
        { "Spaces 2: Shimmering Sky ", "Shimmering Sky", nullptr },
        { "Spaces 2: Oak Ballroom ", "Oak Ballroom", nullptr },
        { "Spaces 2: lce House ", "Ice House", nullptr },
        { "Spaces 2: lce Beads ", "Ice Beads", nullptr },
        { "Spaces 2: Music Forest ", "Music Forest", nullptr },
        { "Spaces 2: Waving Bloom ", "Waving Bloom", nullptr },
        { "Spaces 2: Brick Chamber ", "Brick Chamber", nullptr },
    };

    // Per bank, as the menu lists them; filled with blanks to 15 characters when built.
    std::vector<juce::StringArray> makeBankProgramNames()
    {
        // The list sizes are as important as the names, since bricFactoryMenuItemId adds them up
        // to find where a bank starts. They are 15, 22, 32, 14, 14, 4, 24, 14, 36, 22, 19 and 20,
        // which makes 236, the number of rows in the table. With one name missing from Ambience,
        // every item from Chambers on would get an id one too low and load the program before the
        // one shown.
        std::vector<juce::StringArray> banks
        {
            // Ambience
            {
                "Large Ambience",
                "Med Ambience",
                "Small Ambience",
                "Large & Dark",
                "Medium & Dark",
                "Small & Dark",
                "Large & Bright",
                "Med & Bright",
                "Small & Bright",
                "Deep Ambience",
                "Long Ambience",
                "Clear Ambience",
                "Heavy Ambience",
                "Bass  XXL",
                "Percussion Air"
            },
            // Chambers
            {
                "Large Chamber",
                "Medium Chamber",
                "Small Chamber",
                "Large & Dark",
                "Small & Dark",
                "Large & Bright",
                "Small & Bright",
                "Kick Chamber",
                "Snare Chamber",
                "Vocal Chamber",
                "A&M Chamber",
                "CD Chamber",
                "Old Chamber",
                "Deep Chamber",
                "Amb Chamber A",
                "Amb Chamber B",
                "Sunset Chamber",
                "A&M Chamber B",
                "Stone Chamber",
                "Tiled Chamber",
                "Fat Chamber",
                "Echo Chamber"
            },
            // Halls
            {
                "Large Hall",
                "Medium Hall",
                "Small Hall",
                "Large & Near",
                "Medium & Near",
                "Small & Near",
                "Large & Dark",
                "Large & Deep",
                "Medium & Deep",
                "Concert Hall",
                "Gold Hall",
                "Kelmith Hall",
                "Dense Hall",
                "Clear Hall",
                "Brass Hall",
                "Amsterdam Hall",
                "Berliner Hall",
                "Boston Hall A",
                "Boston Hall B",
                "Chicago Hall",
                "Vienna Hall",
                "Worcester Hall",
                "The ArchDuke",
                "Troy Hall",
                "Saint Sylvain",
                "Mechanics Hall",
                "Saint Gerold",
                "Hulbo Hall A",
                "Hulbo Hall B",
                "Reflect Hall A",
                "Reflect Hall B",
                "Piano Hall"
            },
            // Halls 2
            {
                "Large Hall",
                "Large & Stage",
                "Medium Hall",
                "Med & Stage",
                "Small Hall",
                "Small & Stage",
                "Large Church",
                "Small Church",
                "Jazz Hall",
                "West Hall",
                "Concert A",
                "Concert B",
                "Live Hall",
                "Koncert Piano"
            },
            // Interior
            {
                "Adjacent Floor",
                "Adjacent Room",
                "Backstage",
                "Bedroom",
                "Small Tunnel",
                "Closet",
                "Deep Well",
                "Dining Room",
                "Factory Floor",
                "Gym Bleachers",
                "Kitchen",
                "Locker Room",
                "Parking Garage",
                "Small Office"
            },
            // NonLin
            {
                "Nonlin A",
                "Nonlin B",
                "Nonlin C",
                "Nonlin D"
            },
            // Plates
            {
                "Bright Plate",
                "Dark Plate",
                "London Plate",
                "Snare Plate A",
                "Snare Plate B",
                "Vocal Plate",
                "Old Plate",
                "Rich Plate",
                "Gold Plate",
                "Dense Plate",
                "Silver Plate",
                "Percussion",
                "Echo Plate",
                "CD Plate A",
                "CD Plate B",
                "Large Plate",
                "Small Plate",
                "Fat Plate",
                "Crystal Plate",
                "Sun Plate A",
                "Sun Plate B",
                "Sun Plate C",
                "Vocal Plate B",
                "Repro Plate"
            },
            // Plates 2
            {
                "Plate A",
                "Small Plate",
                "Snare Plate",
                "Dark Plate",
                "Rich Plate A",
                "Rich Plate B",
                "Thin Plate",
                "Vocal Plate A",
                "Vocal Plate B",
                "Drum Plate",
                "Large Plate",
                "Fat Plate",
                "Alpha Plate",
                "Vocal Shimmer"
            },
            // Rooms
            {
                "Studio A",
                "Studio B Close",
                "Studio B Far",
                "Studio C",
                "Studio D",
                "Studio E",
                "Deep Stone",
                "Music Room",
                "Heavy Room",
                "Large Wooden",
                "Small Wooden",
                "Large Tiled",
                "Medium Tiled",
                "Small Tiled",
                "Drum & Chamber",
                "Marvick Room",
                "Small Vox Room",
                "Glass Room",
                "Percussion",
                "Marble Foyer",
                "Large Q room",
                "Small Q Room",
                "Large Red Room",
                "Red Room",
                "Blue Room",
                "Large Room",
                "Small Room",
                "Front Room",
                "Center Room",
                "Back Room",
                "Studio K",
                "Bramo Room",
                "Corn Room",
                "Oakland Room",
                "SF Perf Room",
                "Long Wood Room"
            },
            // Rooms 2
            {
                "Music Club",
                "Large Room",
                "Med Room",
                "Small Room",
                "Lg Wood Room",
                "Sm Wood Room",
                "Large Chamber",
                "Small Chamber",
                "Bright Chamber",
                "Tiled Room",
                "Fat Chamber",
                "Studio 1",
                "Studio 2",
                "Studio 3",
                "Studio 4",
                "Guitar Room",
                "Marble Room",
                "Deep Chamber",
                "Dark Chamber",
                "Vocal Chamber",
                "Wide Room",
                "Lush Room"
            },
            // Spaces
            {
                "North Church",
                "East Church",
                "South Church",
                "West Church",
                "Cinema Room",
                "Scoring Stage",
                "Bath house",
                "Car Park",
                "Arena",
                "Redwood Valley",
                "Tanglewood",
                "Academy Yard",
                "Hillside",
                "Cavern",
                "Stone Quarry",
                "Europa",
                "Gated Space",
                "Reflect Chapel",
                "Reflect Church"
            },
            // Spaces 2
            {
                "Open Space",
                "Med Space",
                "Small Space",
                "Vox Ambience",
                "Big Bottom",
                "Cathedral",
                "Grand Stage",
                "Lush Church",
                "Grand Church",
                "Concert Wave",
                "Long Vox Space",
                "Dark Warm Room",
                "Live Room",
                "Shimmering Sky",
                "Oak Ballroom",
                "lce House",
                "lce Beads",
                "Music Forest",
                "Waving Bloom",
                "Brick Chamber"
            },
        };

        // Both loops go by reference, because paddedRight returns a new string and the result has
        // to be stored back in the list. The width is a minimum: "Nonlin A" with 8 characters gets
        // 7 blanks, "Large Ambience" with 14 gets one, and a name longer than 15 would stay as it
        // is, not be cut. These padded names are for the menu only; the dumps are built from the
        // names in factoryRows, which get no padding here.
        for (auto& names : banks)
            for (auto& name : names)
                name = name.paddedRight (' ', 15);

        return banks;
    }

    // Gives the titles of the submenus. The order must be that of the lists in
    // makeBankProgramNames, because makeFactoryPresetMenu pairs title and list by index: title 2,
    // "Halls", goes with the list that starts at "Large Hall". A title without a matching list
    // would make that loop read past the end of the vector, so a new bank needs an entry in both
    // places.
    juce::StringArray makeBankNames()
    {
        juce::StringArray names;

        // "Halls" gets three blanks to reach 8 characters, while "Ambience" and "Plates 2" already
        // have 8 and stay unchanged.
        for (auto* name : { "Ambience", "Chambers", "Halls", "Halls 2", "Interior", "NonLin",
                            "Plates", "Plates 2", "Rooms", "Rooms 2", "Spaces", "Spaces 2" })
            names.add (juce::String (name).paddedRight (' ', 8));

        return names;
    }

    // Turns each row into a finished entry, in table order, so that an index means the same in
    // both. All dumps are made here, once; choosing a program later only copies one. The rows and
    // data areas it reads are constants, so it can run while the global objects of the program are
    // still being set up.
    std::vector<BricFactoryProgram> initBricFactoryPrograms()
    {
        std::vector<BricFactoryProgram> programs;
        // The size comes from the table itself, so adding a row needs no count changed here, and
        // the vector gets its room in one step instead of moving the dumps as it grows.
        programs.reserve (std::size (factoryRows));

        for (const auto& row : factoryRows)
        {
            // Binds a reference, so no data area is copied at this point. The fallback names the
            // area directly instead of reading it from row 0; if row 0 were given other data, this
            // line would have to follow for the defaults to stay those of the first program.
            const auto& data = row.data != nullptr ? *row.data : largeAmbienceData;
            // For row 1 this gives "Ambience: Med Ambience " as the display name, a dump made from
            // "Med Ambience" and the Large Ambience data, and true as the mark for default
            // settings. Row 37 has its own data and gets false. Over the whole table 233 entries
            // are marked true and 3 false.
            programs.push_back ({ row.displayName, makeBricProgramDump (row.nameField, data), row.data == nullptr });
        }

        return programs;
    }
}

// Objects in one source file are set up from top to bottom, but the order between source files is
// open. Code that runs during the set-up of another file's globals must not count on these three
// being filled; BRIC_M7 reads them when a panel or its menu is made.
const juce::StringArray bricBankNames = makeBankNames();
// Used for both the menu's texts and the arithmetic on item ids. Because both read the same lists,
// an id always fits the item it was given to; what has to be kept right by hand is the match with
// factoryRows.
const std::vector<juce::StringArray> bricBankProgramNames = makeBankProgramNames();
// Const and never resized after it is built, so pointers to its entries stay valid until the
// program ends. Its entries are masters: the panel copies a dump before writing settings into it,
// and an edit therefore never changes the stored program.
const std::vector<BricFactoryProgram> bricFactoryPrograms = initBricFactoryPrograms();

// Looks up an entry by table index and returns nullptr for a number outside the table, so callers
// can pass a parameter's value without checking it first. The pointer leads into
// bricFactoryPrograms and must not be deleted. BRIC_M7 uses it for fresh menu choices as well as
// for the stored "Factory Preset" number, and changes nothing in the entry.
const BricFactoryProgram* findBricFactoryProgram (int index) noexcept
{
    // The size is cast to int so that the comparison is between signed numbers. With 236 entries,
    // 0 and 235 pass, while -1 and 236 give nullptr.
    if (index < 0 || index >= (int) bricFactoryPrograms.size())
        return nullptr;

    // The index can't be negative here, so the cast to size_t keeps its value. Returning the
    // address spares a copy of the name and the dump.
    return &bricFactoryPrograms[(size_t) index];
}

// Numbers the menu's items from 1 straight through all banks, so one integer is enough to name a
// program. The id is 1 plus the position plus the sizes of all earlier banks. For Large Hall, bank
// 2 and position 0, that is 1 + 0 + 15 + 22 = 38, and the program is in row 37. The last item,
// bank 11 and position 19, gets 1 + 19 + 216 = 236.
int bricFactoryMenuItemId (int bank, int position) noexcept
{
    // Returns 0 for a bank that doesn't exist. JUCE reports 0 when a menu is closed without a
    // choice, so this value can't be mistaken for a program. The test has to come before the next
    // one, which uses bank as an index.
    if (bank < 0 || bank >= (int) bricBankProgramNames.size())
        return 0;

    // The limit differs from bank to bank: position 4 is valid in Ambience with its 15 names, but
    // not in NonLin, which has 4. Without this test it would yield the id of the first plate, 1 +
    // 4 + 97 = 102.
    if (position < 0 || position >= bricBankProgramNames[(size_t) bank].size())
        return 0;

    // Starts at 1 because ids must leave 0 free.
    int itemId = 1 + position;

    // Adds the banks in front of this one. For bank 0 the loop doesn't run, so Ambience keeps ids
    // 1 to 15 and Chambers starts at 16.
    for (int b = 0; b < bank; ++b)
        itemId += bricBankProgramNames[(size_t) b].size();

    return itemId;
}

// The way back from bricFactoryMenuItemId: 38 becomes index 37, and 1 becomes 0. Bank and position
// needn't be worked out again, because the table has the same order as the banks. An empty result
// means that no program was chosen, which the caller must keep apart from index 0, a real program.
std::optional<int> bricFactoryEntryForMenuResult (int result) noexcept
{
    // The limit is the number of table entries, not the sum of the bank lists, so an index that
    // comes back is one findBricFactoryProgram accepts. Result 236 gives 235, the last entry; 0
    // and 237 give nothing.
    return bricIndexForMenuResult (result, (int) bricFactoryPrograms.size());
}
