// Renders a whole recording through a plug-in instance, aligned with the input: the
// plug-in's latency is rendered past the end and cut from the front.
#pragma once

#include "host/plugin.h"
#include "host/wav_file.h"

namespace ts {

// Stereo output of input's length (a mono input feeds both channels) in calls of `block`
// frames, with the instance's current sample size. latency receives the latency cut.
jsfx::host::Audio render_offline(jsfx::host::Plugin& plugin, const jsfx::host::Audio& input,
                                 int block, vst::uint32* latency = nullptr);

}  // namespace ts
