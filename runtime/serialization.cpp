#include "runtime/serialization.h"

#include <bit>
#include <new>
#include <stdexcept>

#include "runtime/audio_file.h"
#include "runtime/index.h"

namespace jsfx {

namespace {

constexpr uint64_t kItemBytes = 4;

// Little-endian byte by byte, whatever the machine's own order.
void put_item(char* out, double value) {
    uint32_t bits = std::bit_cast<uint32_t>(to_single(value));
    for (int k = 0; k < 4; ++k)
        out[k] = static_cast<char>((bits >> (8 * k)) & 0xFFu);
}

double get_item(const char* in) {
    uint32_t bits = 0;
    for (int k = 0; k < 4; ++k)
        bits |= static_cast<uint32_t>(static_cast<uint8_t>(in[k])) << (8 * k);
    return static_cast<double>(std::bit_cast<float>(bits));
}

uint64_t bytes_left(const Program& p) {
    uint64_t size = p.ser_stream->size();
    return p.ser_pos < size ? size - p.ser_pos : 0;
}

// Points the cursor at a stream for one @serialize run; the pointer is cleared on
// every way out, so it never outlives the string even when the section throws.
class StreamScope {
  public:
    StreamScope(Program& p, std::string& stream, bool writing) : p_(p) {
        p_.ser_writing = writing;
        p_.ser_pos = 0;
        p_.ser_stream = &stream;
    }
    ~StreamScope() { p_.ser_stream = nullptr; }
    StreamScope(const StreamScope&) = delete;
    StreamScope& operator=(const StreamScope&) = delete;

  private:
    Program& p_;
};

} // namespace

// integer_arg maps NaN to 0, which selects the stream as required.
double file_avail(Program& p, double* h) {
    int32_t handle = integer_arg(*h);
    if (handle < 0) return 0.0;
    if (handle > 0) return audio_file_avail(p, handle);
    if (!p.ser_stream) return 0.0;
    if (p.ser_writing) return -1.0;
    return bytes_left(p) > 0 ? 1.0 : 0.0;
}

double file_var(Program& p, double* h, double* var) {
    int32_t handle = integer_arg(*h);
    if (handle < 0) return 0.0;
    if (handle > 0) return audio_file_var(p, handle, var);
    if (!p.ser_stream) return 0.0;
    std::string& s = *p.ser_stream;
    if (p.ser_writing) {
        char item[kItemBytes];
        put_item(item, *var);
        try {
            s.append(item, kItemBytes);
        } catch (const std::bad_alloc&) {
            return 0.0;
        }
        return 1.0;
    }
    if (bytes_left(p) < kItemBytes) {
        p.ser_pos = s.size();
        *var = 0.0;
        return 0.0;
    }
    *var = get_item(s.data() + p.ser_pos);
    p.ser_pos += kItemBytes;
    return 1.0;
}

double file_mem(Program& p, double* h, double* offset, double* count) {
    int32_t handle = integer_arg(*h);
    int32_t first = integer_arg(*offset);
    int32_t n = integer_arg(*count);
    if (handle < 0 || first < 0 || n < 1) return 0.0;
    if (handle > 0) return audio_file_mem(p, handle, first, n);
    if (!p.ser_stream) return 0.0;
    std::string& s = *p.ser_stream;
    const int64_t mem_size = p.mem_size;

    if (p.ser_writing) {
        const size_t old_size = s.size();
        try {
            s.resize(old_size + static_cast<size_t>(n) * kItemBytes);
        } catch (const std::exception&) { // bad_alloc or length_error: nothing appended
            return 0.0;
        }
        char* out = s.data() + old_size;
        for (int64_t i = 0; i < n; ++i) {
            int64_t e = first + i;
            put_item(out + i * static_cast<int64_t>(kItemBytes), e < mem_size ? p.mem[e] : 0.0);
        }
        return n;
    }

    for (int64_t i = 0; i < n; ++i) {
        if (bytes_left(p) < kItemBytes) {
            p.ser_pos = s.size();
            return static_cast<double>(i);
        }
        double v = get_item(s.data() + p.ser_pos);
        p.ser_pos += kItemBytes;
        int64_t e = first + i;
        if (e < mem_size) p.mem[e] = v; // items for elements past the memory are dropped
    }
    return n;
}

std::string serialize_program(Program& p) {
    std::string stream;
    {
        StreamScope scope(p, stream, true);
        p.section_serialize();
    }
    return stream;
}

void deserialize_program(Program& p, std::string_view bytes) {
    std::string copy(bytes);
    StreamScope scope(p, copy, false);
    p.section_serialize();
}

} // namespace jsfx
