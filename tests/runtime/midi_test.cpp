/*
 * Exercises the MIDI bridge between a host block and a program. begin_midi_block loads the block's
 * incoming events into the program, midirecv hands them out one by one for the bus the program has
 * selected, and midisend queues outgoing events. Each test calls begin_midi_block first, because
 * it sets the block length that send clamps against and resets the read position that receive
 * advances. Events are written as frame offset, status, two data bytes and bus.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/midi.h"
#include "runtime/program.h"
#include "support/test_program.h"

namespace {

using jsfx::MidiEvent;

using BareProgram = jsfx::test::TestProgram;

TEST(Midi, BlockHandOverSortsStablyAndReusesStorage) {
    BareProgram p;
    // Leftover output and a nonzero read position stand in for a previous block; the hand-over
    // must clear both.
    p.midi_out.push_back({0, 0x90, 1, 2, 0});
    p.midi_recv_pos = 3;
    // The status byte tags each event's original position.
    const MidiEvent events[] = {
        {5, 0xA0, 0, 0, 0},  {1, 0xA1, 0, 0, 0}, {5, 0xA2, 0, 0, 0},
        {-2, 0xA3, 0, 0, 0}, {1, 0xA4, 0, 0, 0},
    };
    jsfx::begin_midi_block(p, events, 5, 256);
    // Sorted by frame offset, with equal offsets keeping their input order: -2 first, then the two
    // at 1 (0xA1 before 0xA4), then the two at 5 (0xA0 before 0xA2).
    const uint8_t order[] = {0xA3, 0xA1, 0xA4, 0xA0, 0xA2};
    ASSERT_EQ(p.midi_in.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(p.midi_in[i].status, order[i]) << i;
    EXPECT_TRUE(p.midi_out.empty());
    EXPECT_EQ(p.midi_block_len, 256);
    EXPECT_EQ(p.midi_recv_pos, 0u);

    const MidiEvent* storage = p.midi_in.data();
    jsfx::begin_midi_block(p, events + 1, 3, 128);
    // Three events fit the capacity already reserved for five, so the vector is refilled in place
    // and its data pointer does not move.
    EXPECT_EQ(p.midi_in.data(), storage);
    EXPECT_EQ(p.midi_in.size(), 3u);
    jsfx::begin_midi_block(p, nullptr, 0, 64);
    EXPECT_TRUE(p.midi_in.empty());
}

TEST(Midi, ReceiveConsumesOtherBusesAndSplitsDataBytes) {
    BareProgram p;
    const MidiEvent events[] = {
        {0, 0x90, 60, 100, 0},    {3, 0xB0, 7, 64, 1},   {4, 0x80, 60, 0, 0},
        {9, 0xE0, 0x12, 0x34, 2}, {10, 0x91, 62, 90, 1},
    };
    jsfx::begin_midi_block(p, events, 5, 512);
    p.midi_bus = 1.0;
    double offset = -1, msg1 = -1, msg2 = -1, msg3 = -1;
    double* three[] = {&offset, &msg1, &msg2};
    double* four[] = {&offset, &msg1, &msg2, &msg3};

    // With bus 1 selected, the bus-0 event at frame 0 is skipped. With three arguments, both data
    // bytes come packed as data1 + 256 * data2, here 7 + 256 * 64 = 16391.
    EXPECT_EQ(jsfx::midirecv(p, 3, three), 1.0);
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(msg1, 0xB0);
    EXPECT_EQ(msg2, 7 + 256 * 64);
    // Four arguments receive the two data bytes separately.
    EXPECT_EQ(jsfx::midirecv(p, 4, four), 1.0);
    EXPECT_EQ(offset, 10);
    EXPECT_EQ(msg1, 0x91);
    EXPECT_EQ(msg2, 62);
    EXPECT_EQ(msg3, 90);
    EXPECT_EQ(jsfx::midirecv(p, 3, three), 0.0);

    // The bus-0 events passed over on the way are gone.
    p.midi_bus = 0.0;
    // Receiving only moves forward, so the bus-0 events at frames 0 and 4 were consumed when they
    // were passed over.
    EXPECT_EQ(jsfx::midirecv(p, 3, three), 0.0);

    // A negative bus reads bus 0.
    jsfx::begin_midi_block(p, events, 5, 512);
    p.midi_bus = -3.0;
    EXPECT_EQ(jsfx::midirecv(p, 4, four), 1.0);
    EXPECT_EQ(msg1, 0x90);
    EXPECT_EQ(jsfx::midirecv(p, 4, four), 1.0);
    EXPECT_EQ(msg1, 0x80);
}

TEST(Midi, SendClampsOffsetAndReducesToBytes) {
    struct Case {
        double offset;
        int32_t block_len;
        double bus;
        int32_t expected_offset;
        uint8_t expected_bus;
    };
    // Offsets are truncated and clamped to 0..block_len-1: 5000 becomes 511, -3 becomes 0 and
    // 100.9 becomes 100. A block length of 0 leaves offsets unclamped. The bus keeps its low byte,
    // so 258 gives 2, and a negative bus gives 0.
    const Case cases[] = {
        {5000, 512, 0, 511, 0}, {-3, 512, 0, 0, 0},  {100.9, 512, 2, 100, 2},
        {5000, 0, 0, 5000, 0},  {7, 512, 258, 7, 2}, {7, 512, -1, 7, 0},
    };
    for (const Case& c : cases) {
        BareProgram p;
        jsfx::begin_midi_block(p, nullptr, 0, c.block_len);
        p.midi_bus = c.bus;
        // 0x190 keeps only its low byte 0x90, which is also the return value; 0x1234 splits into
        // data1 0x34 and data2 0x12.
        double offset = c.offset, status = 0x190, msg23 = 0x1234;
        double* argv[] = {&offset, &status, &msg23};
        EXPECT_EQ(jsfx::midisend(p, 3, argv), 0x90);
        ASSERT_EQ(p.midi_out.size(), 1u);
        const MidiEvent& e = p.midi_out[0];
        EXPECT_EQ(e.frame_offset, c.expected_offset) << c.offset;
        EXPECT_EQ(e.bus, c.expected_bus) << c.bus;
        EXPECT_EQ(e.status, 0x90);
        EXPECT_EQ(e.data1, 0x34);
        EXPECT_EQ(e.data2, 0x12);
    }

    BareProgram p;
    jsfx::begin_midi_block(p, nullptr, 0, 64);
    double offset = 1, status = 0xC5, msg2 = 300, msg3 = 7;
    double* four[] = {&offset, &status, &msg2, &msg3};
    EXPECT_EQ(jsfx::midisend(p, 4, four), 0xC5);
    ASSERT_EQ(p.midi_out.size(), 1u);
    // In the four-argument form, msg2 is cut to its low byte: 300 & 0xFF = 44.
    EXPECT_EQ(p.midi_out[0].data1, 300 & 0xFF);
    EXPECT_EQ(p.midi_out[0].data2, 7);
}

TEST(Midi, WrongArgumentCountsChangeNothing) {
    BareProgram p;
    const MidiEvent events[] = {{0, 0x90, 60, 100, 0}};
    jsfx::begin_midi_block(p, events, 1, 512);
    double a = 1, b = 0x90, c = 2, d = 3, e = 4;
    double* argv[] = {&a, &b, &c, &d, &e};
    // Only three or four arguments are accepted. Any other count returns 0 without sending,
    // consuming an event or writing through the pointers.
    for (int argc : {0, 1, 2, 5}) {
        EXPECT_EQ(jsfx::midisend(p, argc, argv), 0.0) << argc;
        EXPECT_EQ(jsfx::midirecv(p, argc, argv), 0.0) << argc;
    }
    EXPECT_TRUE(p.midi_out.empty());
    EXPECT_EQ(p.midi_recv_pos, 0u);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0x90);
}

} // namespace
