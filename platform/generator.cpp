#include "platform/generator.h"

#include "platform/backend.h"

namespace generator {
namespace {
std::uint32_t value = 1;
std::uint64_t drawn = 0;
}  // namespace

void srand(std::uint32_t seed) {
    value = seed;
    drawn = 0;
}

int rand() {
    value = value * 22695477u + 1u;
    ++drawn;
    return int((value >> 16) & 0x7FFF);
}

std::uint32_t state() {
    return value;
}

std::uint64_t draws() {
    return drawn;
}

}  // namespace generator

int random(int n) {
    // The product is formed in 32 bits, as the original library did.
    return int(std::int32_t(generator::rand()) * std::int32_t(n) / 32768);
}

void randomize() {
    generator::srand(backend().time_seed());
}
