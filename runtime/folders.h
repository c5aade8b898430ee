// Default locations of the files shared by every instance on the machine: the gmem
// folder and the preset root. The audio processor resolves both at each initialisation.
#pragma once

#include <string>

namespace jsfx {

// JSFX_GMEM_DIR when set (an empty value means no gmem folder); otherwise the user's
// application-data folder + "Velmar" + "JSFX" (%APPDATA%\Velmar\JSFX on Windows);
// otherwise empty. The folder is not created here.
std::string default_gmem_folder();

// VELMAR_PRESETS_DIR when set (an empty value disables the preset store); otherwise the
// user's application-data folder + "Velmar Audio" + "Presets"; otherwise empty.
std::string default_preset_root();

}  // namespace jsfx
