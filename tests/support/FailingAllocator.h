// A test-only replacement of the global operator new that can make the
// system heap fail inside the add-on. Linked only into the tests that use it.
// It counts the allocations the add-on's own code asks for (those of the
// substitute host and of the test are never counted) and throws
// std::bad_alloc at the planned one.
#pragma once

namespace failing_allocator {

// Counts from 0 again; with k > 0 the k-th counted allocation fails.
void Start(long k = 0);
// Stops counting and failing.
void Stop();
// The allocations counted since Start.
long Counted();
// Whether the planned allocation failed, and whether it threw (a nothrow
// allocation answers null instead).
bool Failed();
bool Threw();

}  // namespace failing_allocator
