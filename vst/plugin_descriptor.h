// The static registration record of the plug-in: everything the generic shell knows
// about the one effect it wraps.
#pragma once

#include "runtime/program.h"
#include "vst/api/vst3.h"

namespace jsfx::vst3 {

struct PluginDescriptor {
    vst::Uid processor_cid;
    vst::Uid controller_cid;
    ProgramInfoGetter program_info;
    ProgramFactory create_program;
    const char* version;
    // Called by the editor when the script asks for a drag-out; null when unsupported.
    void (*drag_out_handler)(const char* path);
};

// Defined once per plug-in binary, next to the effect it wraps.
const PluginDescriptor& plugin_descriptor();

}  // namespace jsfx::vst3
