#include "vst/shared.h"

#include <algorithm>

namespace jsfx::vst3 {

namespace {

// A script that declares ser_quick sees 1.0 in it while an undo point is written or
// read, so it may skip bulky data that the undo point does not need.
void set_quick_flag(Program& program, double value) {
    if (double* quick = program.lookup_variable("ser_quick")) *quick = value;
}

}  // namespace

bool EditStateSnapshot::operator==(const EditStateSnapshot& other) const {
    if (script != other.script || sliders.size() != other.sliders.size()) return false;
    for (size_t i = 0; i < sliders.size(); ++i) {
        // Plain double comparison: a NaN value never equals anything.
        if (sliders[i].first != other.sliders[i].first ||
            !(sliders[i].second == other.sliders[i].second))
            return false;
    }
    return true;
}

Shared::Shared(std::unique_ptr<Program> program, const ProgramInfo* info)
    : instance(std::move(program), info) {
    instance.program().gfx_context = &graphics;
}

Shared::~Shared() {
    // The graphics context goes before the program does; leave no dangling pointer.
    instance.program().gfx_context = nullptr;
}

void Shared::lock_announced() {
    wait_request.store(true);
    instance_lock.lock();
}

void Shared::unlock_announced() {
    wait_request.store(false);
    instance_lock.unlock();
}

EditStateSnapshot Shared::capture_snapshot() {
    Program& program = instance.program();
    EditStateSnapshot snapshot;
    set_quick_flag(program, 1.0);
    snapshot.script = instance.serialize();
    set_quick_flag(program, 0.0);
    const ProgramInfo& info = instance.info();
    snapshot.sliders.reserve(static_cast<size_t>(std::max(info.slider_count, 0)));
    for (int32_t i = 0; i < info.slider_count; ++i) {
        int32_t number = info.sliders[i].index;
        const double* value = program.slider_variable(number);
        snapshot.sliders.emplace_back(number, value ? *value : 0.0);
    }
    return snapshot;
}

bool Shared::restore_snapshot(int32_t id) {
    auto found = snapshots.find(id);
    if (found == snapshots.end()) return false;
    const EditStateSnapshot& snapshot = found->second;
    Program& program = instance.program();
    for (const auto& [number, value] : snapshot.sliders) {
        if (double* variable = program.slider_variable(number)) *variable = value;
    }
    set_quick_flag(program, 1.0);
    instance.deserialize(snapshot.script);
    set_quick_flag(program, 0.0);
    instance.sliders_dirty = true;
    if (instance.init_pending) instance.init(false);
    instance.run_slider_if_dirty();
    // The restore itself must not come back as host edits.
    for (auto& word : program.automate_mask) word.store(0);
    program.group_edit_request.store(false);
    edit_state_id.store(id);
    publish_latency(true);
    return true;
}

void Shared::publish_latency(bool mark_changed) {
    double delay = instance.program().pdc_delay;
    latency_samples.store(delay > 0.0 ? delay : 0.0);
    if (mark_changed) latency_changed.store(true);
}

}  // namespace jsfx::vst3
