#include "platform/generator.h"

#include "platform/backend.h"

namespace generator {
namespace {
std::uint32_t value = 1;
}

void srand(std::uint32_t seed) {
    value = seed;
}

int rand() {
    value = value * 22695477u + 1u;
    return int((value >> 16) & 0x7FFF);
}

std::uint32_t state() {
    return value;
}

}  // namespace generator

int random(int n) {
    // The product is formed in 32 bits, as the original library did.
    return int(std::int32_t(generator::rand()) * std::int32_t(n) / 32768);
}

void randomize() {
    generator::srand(backend().time_seed());
}
