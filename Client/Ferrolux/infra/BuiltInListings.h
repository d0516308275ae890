#pragma once

// The server listings a new user.xml starts with. The addresses are deployment
// configuration, set by the build (FERROLUX_LISTING_ADDR_* cache variables); development
// builds point every listing at this machine.

#ifndef FERROLUX_LISTING_ADDR_HALVORIN
 #define FERROLUX_LISTING_ADDR_HALVORIN "127.0.0.1"
#endif
#ifndef FERROLUX_LISTING_ADDR_ZEROVOVEVI
 #define FERROLUX_LISTING_ADDR_ZEROVOVEVI "127.0.0.1"
#endif
#ifndef FERROLUX_LISTING_ADDR_RIRAZ
 #define FERROLUX_LISTING_ADDR_RIRAZ "127.0.0.1"
#endif

namespace BuiltInListings
{
    struct Row
    {
        const char* name;
        const char* addr;
        int port;
    };

    inline constexpr Row rows[] =
    {
        { "Halvorin",             FERROLUX_LISTING_ADDR_HALVORIN,   47300 },
        { "Zerovovevi Veduvevir", FERROLUX_LISTING_ADDR_ZEROVOVEVI, 47302 },
        { "Riraz Idodar",         FERROLUX_LISTING_ADDR_RIRAZ,      47303 },
    };
}
