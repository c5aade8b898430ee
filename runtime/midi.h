// MIDI built-ins and the per-block hand-over of the host's events. The queues belong
// to the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/program.h"

namespace jsfx {

// midirecv(offset, msg1, msg23) or (offset, msg1, msg2, msg3): takes the next event of
// the bus midi_bus selects (events of other buses are consumed); 1 when one was found,
// 0 when none is left or the argument count is wrong.
double midirecv(Program& p, int argc, double* const* argv) noexcept;
// midisend with the same shapes: queues an event in midi_out at a frame clamped into
// the block; returns its status byte, or 0 for a wrong argument count.
double midisend(Program& p, int argc, double* const* argv) noexcept;

// Before @block: midi_in becomes the events stably sorted by frame offset, midi_out is
// emptied, the block length set and reading restarts. Allocates only to grow midi_in.
void begin_midi_block(Program& p, const MidiEvent* events, size_t count, int32_t frames) noexcept;

} // namespace jsfx
