// The fault switch behind inject_disk_fault.
#include <atomic>
#include <cstring>

#include "runtime/disk_faults.h"

namespace jsfx::platform {

namespace {

constinit std::atomic<DiskFault> injected{DiskFault::None};

} // namespace

void inject_disk_fault(DiskFault fault) {
    injected.store(fault);
}

DiskFault injected_disk_fault() {
    return injected.load();
}

DiskFault disk_fault_for_open(const char* mode) {
    const bool writes = mode && std::strpbrk(mode, "wa+") != nullptr;
    return writes ? injected.load() : DiskFault::None;
}

} // namespace jsfx::platform
