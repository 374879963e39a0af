// Allocations made by the benchmark program so far (operator new replaced).
#pragma once

long allocations_so_far();
