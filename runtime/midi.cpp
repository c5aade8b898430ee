#include "runtime/midi.h"

#include <new>

#include "runtime/index.h"

namespace jsfx {

namespace {

uint8_t low_byte(int32_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}

} // namespace

double midirecv(Program& p, int argc, double* const* argv) noexcept {
    if (argc != 3 && argc != 4) return 0.0;
    int32_t bus = integer_arg(p.midi_bus);
    if (bus < 0) bus = 0;
    while (p.midi_recv_pos < p.midi_in.size()) {
        const MidiEvent& e = p.midi_in[p.midi_recv_pos++];
        if (e.bus != bus) continue;
        *argv[0] = e.frame_offset;
        *argv[1] = e.status;
        if (argc == 3) {
            *argv[2] = e.data1 + 256.0 * e.data2;
        } else {
            *argv[2] = e.data1;
            *argv[3] = e.data2;
        }
        return 1.0;
    }
    return 0.0;
}

double midisend(Program& p, int argc, double* const* argv) noexcept {
    if (argc != 3 && argc != 4) return 0.0;
    MidiEvent e{};
    int32_t offset = integer_arg(*argv[0]);
    if (offset < 0) offset = 0;
    if (p.midi_block_len > 0 && offset > p.midi_block_len - 1) offset = p.midi_block_len - 1;
    e.frame_offset = offset;
    e.status = low_byte(integer_arg(*argv[1]));
    if (argc == 3) {
        int32_t both = integer_arg(*argv[2]);
        e.data1 = low_byte(both);
        e.data2 = low_byte(both >> 8);
    } else {
        e.data1 = low_byte(integer_arg(*argv[2]));
        e.data2 = low_byte(integer_arg(*argv[3]));
    }
    int32_t bus = integer_arg(p.midi_bus);
    e.bus = bus > 0 ? low_byte(bus) : 0;
    try {
        p.midi_out.push_back(e);
    } catch (const std::bad_alloc&) {
        return 0.0; // the event is lost; say so rather than report it queued
    }
    return e.status;
}

void begin_midi_block(Program& p, const MidiEvent* events, size_t count, int32_t frames) noexcept {
    p.midi_out.clear();
    p.midi_block_len = frames;
    p.midi_recv_pos = 0;
    try {
        p.midi_in.assign(events, events + count);
    } catch (const std::bad_alloc&) {
        p.midi_in.clear();
        return;
    }
    // Insertion sort: stable, allocation-free, and linear on the already ordered lists
    // hosts nearly always deliver (std::stable_sort would take a heap buffer).
    MidiEvent* a = p.midi_in.data();
    for (size_t i = 1; i < count; ++i) {
        MidiEvent e = a[i];
        size_t j = i;
        for (; j > 0 && a[j - 1].frame_offset > e.frame_offset; --j)
            a[j] = a[j - 1];
        a[j] = e;
    }
}

} // namespace jsfx
