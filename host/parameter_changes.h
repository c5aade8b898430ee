// The parameter changes a host passes with one process call: one queue per parameter,
// each with its points in sample order.
#pragma once

#include <vector>

#include "vst/api/implements.h"
#include "vst/api/vst3.h"

namespace jsfx::host {

class ParamValueQueue : public vst::Implements<vst::IParamValueQueue> {
public:
    explicit ParamValueQueue(vst::ParamID id) : id_(id) {}

    vst::ParamID PLUGIN_API getParameterId() override { return id_; }
    vst::int32 PLUGIN_API getPointCount() override;
    vst::tresult PLUGIN_API getPoint(vst::int32 index, vst::int32& sampleOffset,
                                     vst::ParamValue& value) override;
    // Keeps the points ordered by offset; a point joins after those with the same offset,
    // so the plug-in sees them in the order they were added.
    vst::tresult PLUGIN_API addPoint(vst::int32 sampleOffset, vst::ParamValue value,
                                     vst::int32& index) override;

    void reset(vst::ParamID id);

private:
    struct Point {
        vst::int32 offset;
        vst::ParamValue value;
    };
    vst::ParamID id_;
    std::vector<Point> points_;
};

class ParameterChanges : public vst::Implements<vst::IParameterChanges> {
public:
    ParameterChanges() = default;

    vst::int32 PLUGIN_API getParameterCount() override;
    vst::IParamValueQueue* PLUGIN_API getParameterData(vst::int32 index) override;
    // The queue of that parameter, made on first use; index receives its position.
    vst::IParamValueQueue* PLUGIN_API addParameterData(const vst::ParamID& id,
                                                       vst::int32& index) override;

    // Empties the list; the queue objects are kept for reuse.
    void clear();

private:
    std::vector<vst::Ptr<ParamValueQueue>> queues_;
    size_t used_ = 0;
};

}  // namespace jsfx::host
