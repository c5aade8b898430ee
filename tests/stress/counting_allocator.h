// Replaces the global allocation functions of the executable that includes this header
// (once) with malloc-based ones that count the calls made while the calling thread has
// counting switched on.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace ts::stress {

inline thread_local bool counting = false;
inline std::atomic<long> counted_allocations{0};

inline void* allocate(std::size_t size) {
    if (counting) counted_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

// The block malloc returned sits just below the aligned address.
inline void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
    if (counting) counted_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(alignment);
    void* raw = std::malloc(size + a + sizeof(void*));
    if (!raw) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    void* aligned = reinterpret_cast<void*>((start + a - 1) / a * a);
    static_cast<void**>(aligned)[-1] = raw;
    return aligned;
}

inline void free_aligned(void* p) {
    if (p) std::free(static_cast<void**>(p)[-1]);
}

}  // namespace ts::stress

void* operator new(std::size_t size) { return ts::stress::allocate(size); }
void* operator new[](std::size_t size) { return ts::stress::allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return ts::stress::allocate_aligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return ts::stress::allocate_aligned(size, a); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ts::stress::allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return ts::stress::allocate_aligned(size, a);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t& tag) noexcept {
    return operator new(size, a, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { ts::stress::free_aligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { ts::stress::free_aligned(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { ts::stress::free_aligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { ts::stress::free_aligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { ts::stress::free_aligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { ts::stress::free_aligned(p); }
