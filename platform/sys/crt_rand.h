#pragma once
// The C runtime's pseudo-random generator as the game uses it: rand() gives 0..32767 and
// srand() seeds it. It is our own linear congruential generator (the classic Microsoft C
// constants), so a seeded run gives the same sequence on every machine and every libc.
// Declared in the platform namespace to stay clear of <cstdlib>'s own rand.

namespace platform {

constexpr int RAND_MAX_VALUE = 32767;

void srand(unsigned int seed);
int rand();

} // namespace platform
