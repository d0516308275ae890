#pragma once

#include <cstddef>

/** Counts the allocations made by the calling thread while counting is switched on, through
    the test executable's replacement of the global operator new (under a sanitiser, through
    its runtime's allocation hook).
*/
namespace CountingAllocator
{
    void setCounting (bool on) noexcept;
    size_t getCount() noexcept;
    void resetCount() noexcept;

    struct Scope
    {
        Scope() noexcept { resetCount(); setCounting (true); }
        ~Scope() { setCounting (false); }
    };
}
