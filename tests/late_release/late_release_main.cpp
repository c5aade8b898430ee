// Runs a plug-in instance that the host library releases only late at exit.
#include "late_release/late_host.h"

#ifndef TS_BUNDLE_PATH
#define TS_BUNDLE_PATH ""
#endif

int main(int argc, char** argv) {
    return run_and_keep_until_exit(argc > 1 ? argv[1] : TS_BUNDLE_PATH);
}
