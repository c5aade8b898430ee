// Local memory: element access with the sink-cell rule, and the memory built-ins.
#pragma once

#include "runtime/index.h"
#include "runtime/program.h"

namespace jsfx {

// base[offset] in translated code: out-of-range indices reach the sink cell.
inline double& mem_at(Program& p, double index) {
    uint32_t i = memory_index(index);
    return i < static_cast<uint32_t>(p.mem_size) ? p.mem[i] : p.sink;
}

// Each returns its first argument's value.
double memset(Program& p, double* dest, double* value, double* length);
double memcpy(Program& p, double* dest, double* src, double* length);
double __memtop(Program& p);

}  // namespace jsfx
