// Kept apart from the controller so that code using the controller alone does not
// need the plug-in's descriptor.
#include "vst/controller_factory.h"

#include "vst/controller.h"
#include "vst/plugin_descriptor.h"

namespace jsfx::vst3 {

vst::FUnknown* create_controller() {
    vst::IEditController* controller = new Controller(plugin_descriptor().program_info());
    return controller;
}

}  // namespace jsfx::vst3
