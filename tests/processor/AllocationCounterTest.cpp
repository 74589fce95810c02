// The allocation tests are only as good as their counter: it must see operator new on its own
// thread while in scope, in the regular build and under the sanitizers alike, and nothing else.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "AllocationCounter.h"

using vexiltest::ScopedAllocationCount;

namespace
{
// Where the optimiser cannot see it, so an allocation stored here is never elided with its release.
void* volatile escaped = nullptr;
} // namespace

TEST(AllocationCounter, CountsTheCallingThreadsAllocationsWhileInScope)
{
    auto before = std::make_unique<int>(1);
    ScopedAllocationCount allocations;
    EXPECT_EQ(allocations.count(), 0u) << "allocations before the scope";

    std::thread other([] {
        std::vector<std::unique_ptr<int>> elsewhere;
        for (int i = 0; i < 100; ++i)
            elsewhere.push_back(std::make_unique<int>(i));
    });
    other.join();
    const auto afterThread = allocations.count(); // starting a thread allocates a little here too
    EXPECT_LT(afterThread, 100u) << "another thread's allocations";

    auto counted = std::make_unique<long[]>(16);
    escaped = counted.get();
    EXPECT_EQ(allocations.count(), afterThread + 1);
    counted.reset();
    before.reset();
    EXPECT_EQ(allocations.count(), afterThread + 1) << "releases";
}
