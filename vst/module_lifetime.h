// Module-wide state of the plug-in library: the handle the loader gave it, its folder,
// and the entry counter behind InitDll/ExitDll (ModuleEntry/ModuleExit on Linux). The
// window layer hooks the services it starts once per load into the counter.
#pragma once

#include <string>

namespace jsfx::vst3 {

// Run on the outermost entry and exit; a false result is passed to the host.
struct ModuleHooks {
    bool (*start)() = nullptr;
    bool (*stop)() = nullptr;
};

void set_module_hooks(const ModuleHooks& hooks);

// Counts up; the first entry runs the start hook and returns its result, later ones
// return true.
bool enter_module();
// Counts down; reaching 0 runs the stop hook and returns its result. Returns false when
// the count went below 0 (more exits than entries).
bool exit_module();
int module_entry_count();

// Recorded by the library's entry point.
void set_module_handle(void* handle);
void* module_handle();
// The library's folder including the trailing separator; empty when its path is unknown.
std::string module_folder();

// The bundle's resource folder for a library at `library_path` in
// <bundle>/Contents/<architecture>/: <bundle>/Contents/Resources. Empty when the path
// has fewer than two parent levels.
std::string bundle_resource_folder(const std::string& library_path);

}  // namespace jsfx::vst3
