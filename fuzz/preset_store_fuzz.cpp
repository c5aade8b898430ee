// libFuzzer target: a bank folder of preset files with any names and contents. Probing,
// listing and loading any slot must read only what the files hold: the count returned
// never passes the cells asked for, the rest of them are zeroed (untouched when nothing
// loads), and nothing past them is touched; a save followed by a load gives back the saved values.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "runtime/gmem.h"
#include "runtime/preset_store.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "tests/support/test_program.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kDest = 1000;
constexpr uint32_t kGuard = 64;  // cells past the request that must stay untouched
constexpr double kFence = 12345.5;
constexpr const char* kNames[] = {"#bank"};

// A program with the strings the calls below address and sections that do nothing.
class StoreProgram : public jsfx::test::TestProgram {
public:
    StoreProgram() : TestProgram(nullptr, 0, kNames, 1, 0, 16) {}
};

struct Fixture {
    fs::path root;
    StoreProgram program;
};

Fixture& fixture() {
    static Fixture* f = [] {
        auto* x = new Fixture;
        x->root = fs::temp_directory_path() / ("preset_store_fuzz." + std::to_string(std::random_device{}()));
        fs::create_directories(x->root);
        jsfx::set_gmem_folder("");
        jsfx::set_preset_root(x->root.string());
        jsfx::attach_gmem(x->program, "PresetStoreFuzz");
        *jsfx::write_string(x->program, 90000) = "Bank";
        return x;
    }();
    return *f;
}

double call(double (*fn)(jsfx::Program&, int, double* const*), jsfx::Program& p,
            std::initializer_list<double> values) {
    double args[6];
    double* pointers[6];
    int n = 0;
    for (double v : values) {
        args[n] = v;
        pointers[n] = &args[n];
        ++n;
    }
    return fn(p, n, pointers);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& f = fixture();
    StoreProgram& p = f.program;
    double* g = p.gmem->data;
    FuzzedDataProvider in(data, size);
    const fs::path bank = f.root / "Bank";
    std::error_code ec;
    fs::remove_all(bank, ec);

    if (in.ConsumeBool()) {
        fs::create_directories(bank, ec);
        const int files = in.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < files; ++i) {
            std::string name = in.ConsumeRandomLengthString(40);
            name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
            name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
            if (name.empty() || name == "." || name == "..") continue;
            const std::string bytes = in.ConsumeRandomLengthString(600);
            if (in.ConsumeBool()) {
                fs::create_directories(bank / name, ec);  // a folder where a file is expected
            } else {
                std::ofstream(bank / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            }
        }
    }
    const double bank_handle = 90000;
    if (call(jsfx::preset_load, p, {-1, 0, 0, bank_handle}) != (fs::is_directory(bank) ? 0 : -1))
        std::abort();

    for (int round = 0; round < 4 && in.remaining_bytes() > 0; ++round) {
        const double slot = in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 101)
                                             : in.ConsumeFloatingPoint<double>();
        const uint32_t max = in.ConsumeIntegralInRange<uint32_t>(0, 300);
        std::fill(g + kDest, g + kDest + max, 7.0);
        std::fill(g + kDest + max, g + kDest + max + kGuard, kFence);
        const double got = call(jsfx::preset_load, p, {slot, kDest, double(max), bank_handle});
        for (uint32_t i = 0; i < kGuard; ++i)
            if (g[kDest + max + i] != kFence) std::abort();
        if (!(slot >= 0)) continue;  // a probe (NaN reads as slot 0 or as a probe alike)
        if (!(got >= 0 && got <= max)) std::abort();
        // A load fills the rest with zeros; no file leaves the cells as they were.
        for (uint32_t i = static_cast<uint32_t>(got); i < max; ++i)
            if (g[kDest + i] != (got > 0 ? 0.0 : 7.0)) std::abort();
    }

    // A save under a name taken from the input loads back bit for bit.
    const int slot = in.ConsumeIntegralInRange(0, jsfx::kPresetSlots - 1);
    const uint32_t count = in.ConsumeIntegralInRange<uint32_t>(1, 40);
    for (uint32_t i = 0; i < count; ++i) g[2000 + i] = in.ConsumeFloatingPoint<double>();
    for (uint32_t i = 0; i < 16; ++i) g[3000 + i] = in.ConsumeIntegralInRange(-2, 300);
    if (call(jsfx::preset_save, p, {double(slot), 2000, double(count), 3000, 16, bank_handle}) != 1)
        return 0;  // a name the file system refuses
    std::fill(g + kDest, g + kDest + count, 0.0);
    if (call(jsfx::preset_load, p, {double(slot), kDest, double(count), bank_handle}) != count ||
        std::memcmp(g + kDest, g + 2000, count * sizeof(double)) != 0)
        std::abort();
    return 0;
}
