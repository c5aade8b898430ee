#include "runtime/preset_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "runtime/file_replace.h"
#include "runtime/gmem.h"
#include "runtime/index.h"
#include "runtime/module_static.h"
#include "runtime/platform.h"
#include "runtime/strings.h"

namespace jsfx {

namespace {

constexpr unsigned char kMagic[8] = {'V', 'L', 'M', 'R', 'P', 'R', 'E', '1'};
constexpr char kExtension[] = ".vmpreset";
constexpr size_t kExtensionLength = sizeof(kExtension) - 1;
constexpr size_t kChunk = 512; // doubles per read or write call

// The root, under the mutex that serialises every store operation (a leaf lock). Once
// the module's statics are gone, calls find the store disabled, as with an empty root.
struct PresetStore {
    std::string root;
};

ModuleStatic<PresetStore>& store() {
    static ModuleStatic<PresetStore> s;
    static ModuleStatic<PresetStore>::End end{s};
    return s;
}

// Characters that file systems refuse or read as structure.
bool forbidden_in_name(char c) {
    return c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
           c == '>' || c == '|' || c == '\0';
}

std::string bank_name(Program& p, int argc, double* const* argv, int bank_arg) {
    std::string name;
    if (argc > bank_arg) {
        const std::string* s = read_string(p, *argv[bank_arg]);
        if (s) name = *s;
    }
    if (name.empty()) name = p.gmem_name;
    if (name.empty()) name = "default";
    for (char& c : name)
        if (forbidden_in_name(c)) c = '_';
    // "." and ".." would put the bank in the root or above it.
    if (name.find_first_not_of('.') == std::string::npos) name.assign(name.size(), '_');
    return name;
}

// "01 " .. "99 " for the stored slots; a load may ask beyond them ("100 ").
std::string slot_prefix(int64_t slot) {
    char text[32];
    std::snprintf(text, sizeof text, "%02lld ", static_cast<long long>(slot + 1));
    return text;
}

// Prefix, at least one name byte, extension.
bool belongs_to_slot(const std::string& file, const std::string& prefix) {
    return file.size() > prefix.size() + kExtensionLength &&
           file.compare(0, prefix.size(), prefix) == 0 &&
           file.compare(file.size() - kExtensionLength, kExtensionLength, kExtension) == 0;
}

// The bank's entries; a listing that fails part-way keeps what it found.
std::vector<std::string> list_bank(const std::string& bank) {
    std::vector<std::string> names;
    platform::list_directory(bank, names);
    return names;
}

// Name bytes from gmem cells, up to the first cell that is not a positive integer.
std::string preset_name(const double* cells, uint32_t max, int64_t slot) {
    std::string name;
    for (uint32_t i = 0; i < max; ++i) {
        double v = cells[i];
        if (!(v >= 1.0)) break;
        char c = v >= 127.0 ? '_' : static_cast<char>(static_cast<int>(v));
        if (c < 32 || forbidden_in_name(c)) c = '_';
        name += c;
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    if (name.empty()) name = "User " + std::to_string(slot + 1);
    return name;
}

// Reads the header and up to max values into out; returns how many values were read.
// The count in the header only limits the read: nothing is allocated from it.
uint32_t read_preset(std::FILE* f, double* out, uint32_t max) {
    unsigned char header[12];
    if (std::fread(header, 1, 8, f) != 8 || std::memcmp(header, kMagic, 8) != 0) return 0;
    if (std::fread(header + 8, 1, 4, f) != 4) return 0;
    const uint32_t want = std::min(little_endian::get_u32(header + 8), max);
    unsigned char bytes[kChunk * 8];
    uint32_t got = 0;
    while (got < want) {
        size_t n = std::min<size_t>(kChunk, want - got);
        size_t read = std::fread(bytes, 8, n, f);
        for (size_t i = 0; i < read; ++i)
            out[got + i] = little_endian::get_double(bytes + 8 * i);
        got += static_cast<uint32_t>(read);
        if (read < n) break;
    }
    return got;
}

bool write_preset(std::FILE* f, const double* values, uint32_t count) {
    unsigned char header[12];
    std::memcpy(header, kMagic, 8);
    little_endian::put_u32(header + 8, count);
    if (std::fwrite(header, 1, 12, f) != 12) return false;
    unsigned char bytes[kChunk * 8];
    for (uint32_t pos = 0; pos < count;) {
        size_t n = std::min<size_t>(kChunk, count - pos);
        for (size_t i = 0; i < n; ++i)
            little_endian::put_double(bytes + 8 * i, values[pos + i]);
        if (std::fwrite(bytes, 8, n, f) != n) return false;
        pos += static_cast<uint32_t>(n);
    }
    return true;
}

void remove_slot_files(const std::string& bank, const std::string& prefix,
                       const std::string& keep) {
    for (const std::string& file : list_bank(bank)) {
        if (!belongs_to_slot(file, prefix)) continue;
        std::string path = platform::join_path(bank, file);
        if (path != keep) platform::remove_file(path);
    }
}

double load(Program& p, int argc, double* const* argv) {
    if (argc < 3 || !p.gmem) return 0;
    const int64_t slot = saturate_int(*argv[0]);
    const uint32_t dest = memory_index(*argv[1]);
    const uint32_t max = memory_index(*argv[2]);
    const std::string bank_folder = bank_name(p, argc, argv, 3);

    auto s = store().access();
    if (!s || s->root.empty()) return slot < 0 ? -1 : 0;
    const std::string bank = platform::join_path(s->root, bank_folder);
    if (slot < 0) return platform::is_real_directory(bank) ? 0 : -1;
    if (uint64_t{dest} + max > kGMemSize) return 0;

    double* out = p.gmem->data + dest;
    const std::string prefix = slot_prefix(slot);
    for (const std::string& file : list_bank(bank)) {
        if (!belongs_to_slot(file, prefix)) continue;
        std::FILE* f = platform::open_file(platform::join_path(bank, file), "rb");
        if (!f) continue;
        uint32_t got = read_preset(f, out, max);
        std::fclose(f);
        if (got > 0) {
            std::fill(out + got, out + max, 0.0);
            return got;
        }
    }
    return 0;
}

double save(Program& p, int argc, double* const* argv) {
    if (argc < 5 || !p.gmem) return 0;
    const int64_t slot = saturate_int(*argv[0]);
    const uint32_t src = memory_index(*argv[1]);
    const uint32_t count = memory_index(*argv[2]);
    const uint32_t name_at = memory_index(*argv[3]);
    const uint32_t name_max = memory_index(*argv[4]);
    if (slot < 0 || slot >= kPresetSlots) return 0;
    if (uint64_t{src} + count > kGMemSize || uint64_t{name_at} + name_max > kGMemSize) return 0;
    const double* data = p.gmem->data;
    const std::string bank_folder = bank_name(p, argc, argv, 5);

    auto s = store().access();
    if (!s || s->root.empty()) return 0;
    const std::string bank = platform::join_path(s->root, bank_folder);
    const std::string prefix = slot_prefix(slot);
    if (count == 0) {
        remove_slot_files(bank, prefix, std::string());
        return 1;
    }

    platform::create_directories(bank); // a failure shows up as the open below failing
    const std::string final_path = platform::join_path(
        bank, prefix + preset_name(data + name_at, name_max, slot) + kExtension);
    const std::string temp_path = platform::join_path(bank, prefix + ".writing");
    if (!replace_file(final_path, temp_path,
                      [&](std::FILE* f) { return write_preset(f, data + src, count); }))
        return 0;
    // A renamed preset leaves no file under its old name. Removed only once the new file
    // is in place, so that a failed rename keeps the old preset.
    remove_slot_files(bank, prefix, final_path);
    return 1;
}

} // namespace

void set_preset_root(const std::string& root) {
    auto s = store().access();
    if (s) s->root = root;
}

// Running out of memory for a path or name fails the call, never the script.
double preset_load(Program& p, int argc, double* const* argv) {
    try {
        return load(p, argc, argv);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

double preset_save(Program& p, int argc, double* const* argv) {
    try {
        return save(p, argc, argv);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace jsfx
