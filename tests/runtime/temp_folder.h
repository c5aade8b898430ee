// A fresh folder under the system temp folder, removed with everything in it at scope end.
#pragma once

#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace jsfx::test {

class TempFolder {
  public:
    TempFolder() {
        std::random_device device;
        std::mt19937_64 random(
            device() ^
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::filesystem::path candidate = base / ("jsfx-test-" + std::to_string(random()));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) {
                path_ = candidate;
                return;
            }
        }
        throw std::runtime_error("cannot create a temporary folder");
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // UTF-8, as the runtime takes paths.
    std::string str() const { return utf8(path_); }
    std::string str(const std::string& child) const { return utf8(path_ / child); }

    static std::string utf8(const std::filesystem::path& p) {
        std::u8string s = p.u8string();
        return std::string(s.begin(), s.end());
    }

  private:
    std::filesystem::path path_;
};

} // namespace jsfx::test
