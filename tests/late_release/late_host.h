// A host that releases its plug-in objects late: it keeps the instance it runs until its
// own library's static objects are destroyed, which happens after the plug-in's.
#pragma once

#include "late_release_host_export.h"

// Loads the bundle, runs one instance (processor and connected controller) for a few
// blocks and a state round trip, and keeps it. Returns 0 when that worked. The instance
// is released, and the bundle unloaded, at exit after the plug-in's statics are gone;
// a failure found then ends the process with exit code 3.
extern "C" LATE_RELEASE_HOST_EXPORT int run_and_keep_until_exit(const char* bundle_path);
