#include "host/stereo_block.h"

namespace jsfx::host {

StereoBlock::StereoBlock(int max_frames)
    : in_left(static_cast<size_t>(max_frames)), in_right(in_left.size()),
      out_left(in_left.size()), out_right(in_left.size()),
      inputs_{in_left.data(), in_right.data()}, outputs_{out_left.data(), out_right.data()} {
    in_.numChannels = out_.numChannels = 2;
    in_.channelBuffers32 = inputs_;
    out_.channelBuffers32 = outputs_;
}

vst::ProcessData StereoBlock::data(int frames, vst::IParameterChanges* changes) {
    vst::ProcessData d{};
    d.processMode = vst::kRealtime;
    d.symbolicSampleSize = vst::kSample32;
    d.numSamples = frames;
    d.numInputs = d.numOutputs = 1;
    d.inputs = &in_;
    d.outputs = &out_;
    d.inputParameterChanges = changes;
    return d;
}

}  // namespace jsfx::host
