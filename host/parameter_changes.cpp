#include "host/parameter_changes.h"

#include <algorithm>

namespace jsfx::host {

vst::int32 PLUGIN_API ParamValueQueue::getPointCount() {
    return static_cast<vst::int32>(points_.size());
}

vst::tresult PLUGIN_API ParamValueQueue::getPoint(vst::int32 index, vst::int32& sampleOffset,
                                                  vst::ParamValue& value) {
    if (index < 0 || static_cast<size_t>(index) >= points_.size()) return vst::kInvalidArgument;
    sampleOffset = points_[static_cast<size_t>(index)].offset;
    value = points_[static_cast<size_t>(index)].value;
    return vst::kResultOk;
}

vst::tresult PLUGIN_API ParamValueQueue::addPoint(vst::int32 sampleOffset, vst::ParamValue value,
                                                  vst::int32& index) {
    const auto at = std::upper_bound(points_.begin(), points_.end(), sampleOffset,
                                     [](vst::int32 offset, const Point& p) { return offset < p.offset; });
    index = static_cast<vst::int32>(at - points_.begin());
    points_.insert(at, {sampleOffset, value});
    return vst::kResultOk;
}

void ParamValueQueue::reset(vst::ParamID id) {
    id_ = id;
    points_.clear();
}

vst::int32 PLUGIN_API ParameterChanges::getParameterCount() {
    return static_cast<vst::int32>(used_);
}

vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(vst::int32 index) {
    if (index < 0 || static_cast<size_t>(index) >= used_) return nullptr;
    return queues_[static_cast<size_t>(index)].get();
}

vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const vst::ParamID& id,
                                                                     vst::int32& index) {
    for (size_t k = 0; k < used_; ++k) {
        if (queues_[k]->getParameterId() == id) {
            index = static_cast<vst::int32>(k);
            return queues_[k].get();
        }
    }
    if (used_ == queues_.size()) {
        queues_.push_back(vst::Ptr<ParamValueQueue>::adopt(new ParamValueQueue(id)));
    } else {
        queues_[used_]->reset(id);
    }
    index = static_cast<vst::int32>(used_);
    return queues_[used_++].get();
}

void ParameterChanges::clear() {
    used_ = 0;
}

}  // namespace jsfx::host
