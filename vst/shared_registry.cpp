// Process-wide map from instance id to shared object. Entries are weak: the registry
// never keeps an instance alive, and a look-up after the last holder let go finds
// nothing.
#include <map>
#include <memory>
#include <mutex>

#include "vst/shared.h"

namespace jsfx::vst3 {

namespace {

struct SharedRegistry {
    std::mutex mutex;
    std::map<int64_t, std::weak_ptr<Shared>> entries;
    int64_t counter = 1;
};

SharedRegistry& registry() {
    static SharedRegistry instance;
    return instance;
}

}  // namespace

void register_shared(const std::shared_ptr<Shared>& shared) {
    if (!shared) return;
    SharedRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    shared->instance_id = r.counter++;
    r.entries[shared->instance_id] = shared;
}

void unregister_shared(const Shared& shared) {
    SharedRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.entries.erase(shared.instance_id);
}

std::shared_ptr<Shared> find_shared(int64_t id) {
    SharedRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto found = r.entries.find(id);
    if (found == r.entries.end()) return nullptr;
    return found->second.lock();
}

}  // namespace jsfx::vst3
