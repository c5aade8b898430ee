// The library's exports on Windows: the factory, InitDll/ExitDll around its use, and
// the entry point that records the module handle.
#include <windows.h>

#include "vst/module_lifetime.h"
#include "vst/plugin_factory.h"

#define JSFX_EXPORT extern "C" __declspec(dllexport)

JSFX_EXPORT vst::IPluginFactory* PLUGIN_API GetPluginFactory() {
    return jsfx::vst3::acquire_plugin_factory();
}

JSFX_EXPORT bool InitDll() { return jsfx::vst3::enter_module(); }

JSFX_EXPORT bool ExitDll() { return jsfx::vst3::exit_module(); }

// The folder is worked out on demand through the platform layer, not here under the
// loader lock.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) jsfx::vst3::set_module_handle(instance);
    return TRUE;
}
