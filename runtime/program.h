// The program model: one translated effect is one class derived from jsfx::Program.
// The object is the script's whole variable space (every variable a double field)
// and the runtime state the built-ins work on. Start reading here.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace jsfx {

class GfxContext;
class GMem;
struct AudioFile;

// One slider of an effect's static slider table.
struct SliderInfo {
    int32_t index;  // slider number 1..256
    double default_value;
    double min_value;
    double max_value;
    double step;
    const char* shape;  // "log..." asks for a logarithmic host mapping
    const char* items;  // enumeration labels separated by tabs, or null
    const char* label;
};

// The static description of one effect.
struct ProgramInfo {
    const char* name;
    int32_t in_channels;
    int32_t out_channels;
    int32_t gfx_width;
    int32_t gfx_height;
    int32_t gfx_hz;
    const SliderInfo* sliders;
    int32_t slider_count;
    bool keep_vars_on_reinit;
    const char* gmem_name;
    int32_t mem_size;
    bool has_midi_in;
    bool has_midi_out;
};

// 8 bytes, as the host hands events to the script and takes them back.
struct MidiEvent {
    int32_t frame_offset;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
    uint8_t bus;
};
static_assert(sizeof(MidiEvent) == 8);

// A string literal of the translated effect; may contain zero bytes.
struct Literal {
    const char* text;
    size_t length;
};

// An entry of the effect's numbered-file list (image loading by number or name); the
// file's bytes are embedded in the effect.
struct NumberedFile {
    double number;
    const char* path;
    const unsigned char* data;
    int32_t size;
};

class Program;
using ProgramFactory = std::unique_ptr<Program> (*)();
using ProgramInfoGetter = const ProgramInfo& (*)();
using VariableVisitor = void (*)(const char* name, double* variable, void* user);

// String handle ranges.
inline constexpr int32_t kSlotCount = 1024;
inline constexpr int32_t kLiteralBase = 10000;
inline constexpr int32_t kNamedStringBase = 90000;
inline constexpr int32_t kTempStringBase = 190000;

inline constexpr int32_t kDefaultMemSize = 8388608;  // 2^23 doubles
inline constexpr int32_t kMaxMemSize = 33554432;     // 2^25 doubles

class Program {
public:
    // literals: the effect's string literals in translator order; named_string_names:
    // names of its named strings; temp_string_count: temporaries; mem_request: local
    // memory in doubles (outside 1..2^25 the default 2^23 is used).
    Program(const Literal* literals, int32_t literal_count, const char* const* named_string_names,
            int32_t named_string_count, int32_t temp_string_count, int64_t mem_request);
    virtual ~Program();

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Sections, in the order of the virtual table.
    virtual void section_init() = 0;
    virtual void section_slider() = 0;
    virtual void section_block() = 0;
    virtual void section_sample() = 0;
    virtual void section_gfx() = 0;
    virtual void section_serialize() = 0;
    // Zeroes every effect variable, named and unnamed; nothing else.
    virtual void reset_variables() = 0;
    // Built-ins, then spl<n>, then slider<n>; effects search their own table first.
    virtual double* lookup_variable(const char* name);
    // Visits every named effect variable in table (name) order.
    virtual void enumerate_variables(VariableVisitor visit, void* user) = 0;

    // --- variable block -------------------------------------------------------------
    int32_t cursor_id = 0;
    double spl[64];      // spl[k] is the script's spl<k>
    double slider[256];  // slider[k - 1] is the script's slider<k>

    double srate, num_ch, samplesblock, trigger, tempo, play_state, play_position, beat_position,
        ts_num, ts_denom, ext_noinit, ext_nodenorm, ext_midi_bus, midi_bus, ext_tail_size, pdc_delay,
        pdc_bot_ch, pdc_top_ch, pdc_midi, gfx_r, gfx_g, gfx_b, gfx_a, gfx_a2, gfx_w, gfx_h, gfx_x,
        gfx_y, gfx_mode, gfx_clear, gfx_texth, gfx_dest, gfx_ext_retina, gfx_hq, gfx_hq_keys,
        mouse_x, mouse_y, mouse_cap, mouse_wheel, mouse_hwheel;

    // --- runtime state --------------------------------------------------------------
    // Serialization cursor: ser_stream is set only while @serialize runs for a save or load.
    bool ser_writing = false;
    std::string* ser_stream = nullptr;
    uint64_t ser_pos = 0;

    GfxContext* gfx_context = nullptr;  // not owned
    std::function<double()> time_source;

    // Slider notices, set by the script from any thread, taken by the edit controller.
    std::atomic<uint64_t> automate_mask[4];
    std::atomic<bool> group_edit_request{false};

    std::vector<std::shared_ptr<AudioFile>> open_files;  // handle n is entry n; 0 unused
    const NumberedFile* file_table = nullptr;
    int32_t file_count = 0;

    std::vector<MidiEvent> midi_in;
    std::vector<MidiEvent> midi_out;
    uint64_t midi_recv_pos = 0;
    int32_t midi_block_len = 0;

    double* mem = nullptr;
    int32_t mem_size = 0;
    double sink = 0.0;  // absorbs every out-of-range element access

    std::shared_ptr<GMem> gmem;
    std::string gmem_name;

    std::vector<std::string> literals;
    std::vector<std::unique_ptr<std::string>> slots;  // kSlotCount entries, null until written
    std::vector<std::string> named_strings;
    std::vector<std::string> temp_strings;
    std::vector<std::string> named_string_names;

    // Address of slider<k> (1..256) or spl<k> (0..63); null outside.
    double* slider_variable(int k) { return k >= 1 && k <= 256 ? &slider[k - 1] : nullptr; }
    double* spl_variable(int k) { return k >= 0 && k <= 63 ? &spl[k] : nullptr; }
    bool is_slider_variable(const double* p) const {
        return p >= slider && p < slider + 256;
    }

private:
    struct MemoryRelease {
        size_t bytes;
        void operator()(double* p) const;
    };
    std::unique_ptr<double, MemoryRelease> memory_block_;
};

// Built-in variable names in memory order, for lookup and tests.
struct BuiltinVariable {
    const char* name;
    double Program::*variable;
};
extern const BuiltinVariable kBuiltinVariables[40];

// An entry of an effect's named-variable table, sorted by name in strcmp order.
template <class P>
struct NamedVariable {
    const char* name;
    double P::*variable;
};

// Halving search of an effect's sorted table; falls back to the base lookup.
template <class P>
double* lookup_in_table(P& program, const NamedVariable<P>* table, size_t count,
                        const char* name) {
    size_t low = 0, high = count;
    while (low < high) {
        size_t mid = (low + high) / 2;
        int c = std::strcmp(name, table[mid].name);
        if (c == 0) return &(program.*(table[mid].variable));
        if (c < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return program.Program::lookup_variable(name);
}

// Numbered-file search: by number, else by the file name of a readable string handle.
const NumberedFile* find_numbered_file(Program& program, double x);

}  // namespace jsfx
