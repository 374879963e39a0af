// Counts every allocation of the benchmark program. Kept in a file of its own so the compiler
// never pairs these definitions with the allocations it inlines elsewhere.
#include <cstdlib>
#include <new>

#include "bench/alloc_counter.h"

namespace {
long count = 0;
}

long allocations_so_far() {
    return count;
}

void* operator new(std::size_t size) {
    ++count;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
