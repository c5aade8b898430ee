#include "runtime/file_replace.h"

#include "runtime/platform.h"

namespace jsfx {

bool replace_file(const std::string& path, const std::string& temp_path,
                  const std::function<bool(std::FILE*)>& write) {
    std::FILE* f = platform::open_file(temp_path, "wb");
    if (!f) return false;
    bool ok = write(f);
    ok = std::fclose(f) == 0 && ok;
    if (ok && platform::rename_replace(temp_path, path)) return true;
    platform::remove_file(temp_path);
    return false;
}

}  // namespace jsfx
