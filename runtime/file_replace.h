// Replacing a file whole: the new contents go to a temporary file beside it that is
// renamed over it, so a failed write (full disk, vanished folder, crash) never leaves a
// partial file where readers look; on failure the temporary file is removed.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace jsfx {

// write returns false when it could not write everything.
bool replace_file(const std::string& path, const std::string& temp_path,
                  const std::function<bool(std::FILE*)>& write);

}  // namespace jsfx
