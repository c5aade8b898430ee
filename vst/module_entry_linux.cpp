// The library's exports on Linux: the factory and the load/unload pair the host calls
// once it has opened the library.
#include "vst/module_lifetime.h"
#include "vst/plugin_factory.h"

#define JSFX_EXPORT extern "C" __attribute__((visibility("default")))

JSFX_EXPORT vst::IPluginFactory* PLUGIN_API GetPluginFactory() {
    return jsfx::vst3::acquire_plugin_factory();
}

JSFX_EXPORT bool ModuleEntry(void* library_handle) {
    jsfx::vst3::set_module_handle(library_handle);
    return jsfx::vst3::enter_module();
}

JSFX_EXPORT bool ModuleExit() { return jsfx::vst3::exit_module(); }
