// Process-wide map from instance id to shared object. Entries are weak: the registry
// never keeps an instance alive, and a look-up after the last holder let go finds
// nothing. A processor a host releases after the module's statics are gone finds the
// registry gone and has nothing to unregister.
#include <map>
#include <memory>

#include "runtime/module_static.h"
#include "vst/shared.h"

namespace jsfx::vst3 {

namespace {

struct SharedRegistry {
    std::map<int64_t, std::weak_ptr<Shared>> entries;
    int64_t counter = 1;
};

ModuleStatic<SharedRegistry>& registry() {
    static ModuleStatic<SharedRegistry> r;
    static ModuleStatic<SharedRegistry>::End end{r};
    return r;
}

}  // namespace

void register_shared(const std::shared_ptr<Shared>& shared) {
    if (!shared) return;
    auto r = registry().access();
    if (!r) return;  // late at exit: the instance runs unregistered
    shared->instance_id = r->counter++;
    r->entries[shared->instance_id] = shared;
}

void unregister_shared(const Shared& shared) {
    auto r = registry().access();
    if (r) r->entries.erase(shared.instance_id);
}

std::shared_ptr<Shared> find_shared(int64_t id) {
    auto r = registry().access();
    if (!r) return nullptr;
    auto found = r->entries.find(id);
    if (found == r->entries.end()) return nullptr;
    return found->second.lock();
}

}  // namespace jsfx::vst3
