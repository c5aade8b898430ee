#include "runtime/program.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "runtime/platform.h"
#include "runtime/strings.h"

namespace jsfx {

const BuiltinVariable kBuiltinVariables[40] = {
    {"srate", &Program::srate},
    {"num_ch", &Program::num_ch},
    {"samplesblock", &Program::samplesblock},
    {"trigger", &Program::trigger},
    {"tempo", &Program::tempo},
    {"play_state", &Program::play_state},
    {"play_position", &Program::play_position},
    {"beat_position", &Program::beat_position},
    {"ts_num", &Program::ts_num},
    {"ts_denom", &Program::ts_denom},
    {"ext_noinit", &Program::ext_noinit},
    {"ext_nodenorm", &Program::ext_nodenorm},
    {"ext_midi_bus", &Program::ext_midi_bus},
    {"midi_bus", &Program::midi_bus},
    {"ext_tail_size", &Program::ext_tail_size},
    {"pdc_delay", &Program::pdc_delay},
    {"pdc_bot_ch", &Program::pdc_bot_ch},
    {"pdc_top_ch", &Program::pdc_top_ch},
    {"pdc_midi", &Program::pdc_midi},
    {"gfx_r", &Program::gfx_r},
    {"gfx_g", &Program::gfx_g},
    {"gfx_b", &Program::gfx_b},
    {"gfx_a", &Program::gfx_a},
    {"gfx_a2", &Program::gfx_a2},
    {"gfx_w", &Program::gfx_w},
    {"gfx_h", &Program::gfx_h},
    {"gfx_x", &Program::gfx_x},
    {"gfx_y", &Program::gfx_y},
    {"gfx_mode", &Program::gfx_mode},
    {"gfx_clear", &Program::gfx_clear},
    {"gfx_texth", &Program::gfx_texth},
    {"gfx_dest", &Program::gfx_dest},
    {"gfx_ext_retina", &Program::gfx_ext_retina},
    {"gfx_hq", &Program::gfx_hq},
    {"gfx_hq_keys", &Program::gfx_hq_keys},
    {"mouse_x", &Program::mouse_x},
    {"mouse_y", &Program::mouse_y},
    {"mouse_cap", &Program::mouse_cap},
    {"mouse_wheel", &Program::mouse_wheel},
    {"mouse_hwheel", &Program::mouse_hwheel},
};

void Program::MemoryRelease::operator()(double* p) const { platform::free_zeroed(p, bytes); }

Program::Program(const Literal* literal_table, int32_t literal_count,
                 const char* const* string_names, int32_t named_string_count,
                 int32_t temp_string_count, int64_t mem_request)
    : memory_block_(nullptr, MemoryRelease{0}) {
    for (double& v : spl) v = 0.0;
    for (double& v : slider) v = 0.0;
    for (const BuiltinVariable& b : kBuiltinVariables) this->*(b.variable) = 0.0;
    tempo = 120.0;
    play_state = 1.0;
    ts_num = 4.0;
    ts_denom = 4.0;
    for (auto& word : automate_mask) word.store(0);

    mem_size = mem_request >= 1 && mem_request <= kMaxMemSize ? static_cast<int32_t>(mem_request)
                                                              : kDefaultMemSize;
    size_t bytes = static_cast<size_t>(mem_size) * sizeof(double);
    void* block = platform::allocate_zeroed(bytes);
    if (!block) throw std::bad_alloc();
    memory_block_ = std::unique_ptr<double, MemoryRelease>(static_cast<double*>(block),
                                                           MemoryRelease{bytes});
    mem = memory_block_.get();

    literals.reserve(static_cast<size_t>(literal_count > 0 ? literal_count : 0));
    for (int32_t i = 0; i < literal_count; ++i)
        literals.emplace_back(literal_table[i].text, literal_table[i].length);
    for (int32_t i = 0; i < named_string_count; ++i) {
        named_strings.emplace_back();
        named_string_names.emplace_back(string_names[i]);
    }
    for (int32_t i = 0; i < temp_string_count; ++i) temp_strings.emplace_back();
    slots.resize(kSlotCount);
    time_source = &platform::monotonic_seconds;
    for (double& v : slider) v = 0.0;
}

Program::~Program() = default;

namespace {

// Reads "<prefix>%d" the way sscanf does: leading white space, a sign and leading
// zeros are accepted and anything after the digits is ignored.
bool parse_numbered(const char* name, const char* prefix, int& number) {
    size_t n = std::strlen(prefix);
    if (std::strncmp(name, prefix, n) != 0) return false;
    return std::sscanf(name + n, "%d", &number) == 1;
}

}  // namespace

double* Program::lookup_variable(const char* name) {
    if (!name) return nullptr;
    for (const BuiltinVariable& b : kBuiltinVariables)
        if (std::strcmp(name, b.name) == 0) return &(this->*(b.variable));
    int k = 0;
    if (parse_numbered(name, "spl", k) && k >= 0 && k <= 63) return &spl[k];
    if (parse_numbered(name, "slider", k) && k >= 1 && k <= 256) return &slider[k - 1];
    return nullptr;
}

const NumberedFile* find_numbered_file(Program& p, double x) {
    for (int32_t i = 0; i < p.file_count; ++i)
        if (p.file_table[i].number == x) return &p.file_table[i];
    const std::string* s = read_string(p, x);
    if (!s || s->empty()) return nullptr;
    size_t cut = s->find_last_of("/\\");
    std::string base = cut == std::string::npos ? *s : s->substr(cut + 1);
    for (int32_t i = 0; i < p.file_count; ++i) {
        const char* path = p.file_table[i].path;
        if (!path) continue;
        const char* slash = std::strrchr(path, '/');
        if (base == (slash ? slash + 1 : path)) return &p.file_table[i];
    }
    return nullptr;
}

}  // namespace jsfx
