// The preset store: numbered user presets, one file per slot in a bank folder under a
// per-user root, copied to and from gmem by the script.
#pragma once

#include <string>

#include "runtime/program.h"

namespace jsfx {

inline constexpr int kPresetSlots = 99;

// Process-wide; an empty root disables the store. The folder is not created here.
void set_preset_root(const std::string& root);

// preset_load(slot, dest, max [, bank]): a negative slot probes for the bank folder
// (0 present, -1 missing); otherwise copies the slot's values into gmem[dest ..] and
// returns how many, zeroing the rest of the max cells.
double preset_load(Program& p, int argc, double* const* argv);
// preset_save(slot, src, count, name_at, name_max [, bank]): stores count values from
// gmem[src ..] under the name read from gmem[name_at ..]; count 0 deletes the slot.
// Returns 1 on success, else 0.
double preset_save(Program& p, int argc, double* const* argv);

} // namespace jsfx
