#pragma once

#include <cstddef>

namespace vexiltest
{

// Counts heap allocations made by the calling thread while a ScopedAllocationCount is alive.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();
    std::size_t count() const;
};

} // namespace vexiltest
