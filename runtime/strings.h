// String handles and the string built-ins. A handle is a script number selecting a
// slot (0..1023), a literal (10000+), a named string (90000+) or a temporary (190000+).
#pragma once

#include <string>

#include "runtime/program.h"

namespace jsfx {

inline constexpr size_t kStringLengthLimit = 16384;

// Handle resolved for reading: null when it selects nothing; an unset slot reads as
// a shared empty string that is never written.
const std::string* read_string(Program& p, double handle);
// Handle resolved for writing: null when it selects nothing writable; creates a slot.
std::string* write_string(Program& p, double handle);

// Built-ins; unless noted each returns its first argument's value.
double strlen(Program& p, double* s);
double strcpy(Program& p, double* d, double* s);
double strcat(Program& p, double* d, double* s);
double strncpy(Program& p, double* d, double* s, double* max);  // max may be null
double strncat(Program& p, double* d, double* s, double* max);  // max may be null
double strcpy_substr(Program& p, int argc, double* const* argv);
double strcmp(Program& p, double* a, double* b);
double stricmp(Program& p, double* a, double* b);
double str_getchar(Program& p, int argc, double* const* argv);
double str_setchar(Program& p, int argc, double* const* argv);
double str_setlen(Program& p, double* d, double* len);
double sprintf(Program& p, int argc, double* const* argv);
double match(Program& p, double* pattern, double* text);
double matchi(Program& p, double* pattern, double* text);

}  // namespace jsfx
