// The meeting point of one plug-in instance: processor, edit controller and editor
// reach the same program object here, under one instance lock, with the values the
// controller reports to the host and the edit-state undo points.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gfx/gfx_context.h"
#include "vst/instance.h"

namespace jsfx::vst3 {

struct EditStateSnapshot {
    std::string script;                               // serialized script state
    std::vector<std::pair<int32_t, double>> sliders;  // (number, value) in table order

    bool operator==(const EditStateSnapshot& other) const;  // NaN is never equal
};

inline constexpr int32_t kMaxEditState = 65535;

class Shared {
public:
    Shared(std::unique_ptr<Program> program, const ProgramInfo* info);
    ~Shared();

    Instance instance;
    GfxContext graphics;
    std::mutex instance_lock;
    std::atomic<bool> rate_change_active{false};
    std::atomic<double> latency_samples{0.0};
    std::atomic<bool> latency_changed{false};
    std::atomic<double> tail_samples{0.0};
    std::atomic<bool> wait_request{false};
    std::atomic<int64_t> last_state_size{0};
    std::map<int32_t, EditStateSnapshot> snapshots;
    std::atomic<int32_t> edit_state_id{0};
    std::atomic<int32_t> requested_edit_state{-1};
    int32_t next_edit_state_id = 1;
    int64_t instance_id = 0;

    // Announced locking: the audio thread blocks for this short section instead of
    // emitting silence.
    void lock_announced();
    void unlock_announced();

    // Caller holds instance_lock.
    EditStateSnapshot capture_snapshot();
    bool restore_snapshot(int32_t id);  // false when no snapshot has that number
    void publish_latency(bool mark_changed);  // latency_samples = max(pdc_delay, 0)
};

// Process-wide registry of shared objects by instance id; holds weak references only.
void register_shared(const std::shared_ptr<Shared>& shared);  // assigns instance_id
void unregister_shared(const Shared& shared);
std::shared_ptr<Shared> find_shared(int64_t id);

}  // namespace jsfx::vst3
