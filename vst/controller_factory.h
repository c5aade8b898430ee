// Creation of the plug-in's edit controller for the class factory.
#pragma once

#include "vst/api/vst3.h"

namespace jsfx::vst3 {

// A new controller for the plug-in's descriptor, owned by the caller (one reference).
vst::FUnknown* create_controller();

}  // namespace jsfx::vst3
