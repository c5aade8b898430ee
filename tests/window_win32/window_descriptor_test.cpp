// The descriptor of this test binary. (The file name lets the suite's glob pick it up; it
// holds no tests of its own.)
#include "support/window_descriptor.h"
