// Two-channel 32-bit float buffers for process calls, and the ProcessData that points at
// them: what a host keeps for one stereo in, stereo out plug-in.
#pragma once

#include <vector>

#include "vst/api/vst3.h"

namespace jsfx::host {

class StereoBlock {
public:
    explicit StereoBlock(int max_frames);
    StereoBlock(const StereoBlock&) = delete;
    StereoBlock& operator=(const StereoBlock&) = delete;

    // One call's data for `frames` frames of the buffers below, in realtime mode.
    vst::ProcessData data(int frames, vst::IParameterChanges* changes = nullptr);

    std::vector<float> in_left, in_right, out_left, out_right;

private:
    float* inputs_[2];
    float* outputs_[2];
    vst::AudioBusBuffers in_{}, out_{};
};

}  // namespace jsfx::host
