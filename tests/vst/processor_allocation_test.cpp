// Counts every allocation of the test binary, to show that steady-state processing
// allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "host/parameter_changes.h"
#include "processor_fixture.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

// Over-aligned blocks keep the address malloc returned just below the aligned one
// (std::aligned_alloc is missing from some C libraries).
void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    const auto a = static_cast<std::size_t>(alignment);
    void* raw = std::malloc(size + a + sizeof(void*));
    if (!raw) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    void* aligned = reinterpret_cast<void*>((start + a - 1) / a * a);
    static_cast<void**>(aligned)[-1] = raw;
    return aligned;
}

void free_aligned(void* p) {
    if (p) std::free(static_cast<void**>(p)[-1]);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate_aligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate_aligned(size, a); }
// The nothrow forms must come from the same pair, or their blocks reach the wrong delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return allocate_aligned(size, a);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t& tag) noexcept {
    return operator new(size, a, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { free_aligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    free_aligned(p);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free_aligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free_aligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { free_aligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { free_aligned(p); }

namespace jsfx::test {
namespace {

template <class Sample>
long allocations_in_steady_state() {
    auto processor = ProcessorTest::make();
    host::ParameterChanges changes;
    for (int q = 0; q < 16; ++q) {
        const auto id = static_cast<vst::ParamID>(1 + q % 4);
        add_points(changes, id, {{(q * 37) % 256, (q % 5) / 4.0}});
    }
    add_points(changes, vst3::kBypassParamId, {{100, 1.0}, {200, 0.0}});
    vst::ProcessContext context{};
    context.state = vst::ProcessContext::kPlaying | vst::ProcessContext::kTempoValid;
    context.sampleRate = 48000.0;
    context.tempo = 100.0;
    AudioBlock<Sample> block(256, {2}, {2});
    block.data.inputParameterChanges = &changes;
    block.data.processContext = &context;
    AudioBlock<Sample> flush(0, {2}, {2});
    flush.data.inputParameterChanges = &changes;

    processor->process(block.data);
    processor->process(block.data);
    allocations = 0;
    counting = true;
    for (int i = 0; i < 8; ++i) {
        processor->process(block.data);
        processor->process(flush.data);
    }
    counting = false;
    return allocations.load();
}

TEST_F(ProcessorTest, SteadyStateProcessingAllocatesNothing) {
    EXPECT_EQ(allocations_in_steady_state<float>(), 0);
    EXPECT_EQ(allocations_in_steady_state<double>(), 0);
}

}  // namespace
}  // namespace jsfx::test
