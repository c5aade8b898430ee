#pragma once
// An owning pointer to an interface: one reference per Ptr.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "vst/api/unknown.h"

namespace vst {

template <class T>
class Ptr {
public:
    Ptr() noexcept = default;
    Ptr(std::nullptr_t) noexcept {}
    // Shares the object: takes a reference of its own.
    Ptr(T* p) noexcept : p_(p) {
        if (p_ != nullptr) {
            p_->addRef();
        }
    }
    Ptr(const Ptr& other) noexcept : Ptr(other.p_) {}
    Ptr(Ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ptr(const Ptr<U>& other) noexcept : Ptr(static_cast<T*>(other.get())) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ptr(Ptr<U>&& other) noexcept : p_(other.detach()) {}
    ~Ptr() { reset(); }

    Ptr& operator=(Ptr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }

    // Takes over a pointer that already carries a reference (a creation or query result).
    static Ptr adopt(T* p) noexcept {
        Ptr ptr;
        ptr.p_ = p;
        return ptr;
    }

    void reset() noexcept {
        if (T* p = std::exchange(p_, nullptr)) {
            p->release();
        }
    }

    // Hands the reference to the caller.
    T* detach() noexcept { return std::exchange(p_, nullptr); }

    // For out-parameters that deliver a referenced pointer.
    T** put() noexcept {
        reset();
        return &p_;
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    friend bool operator==(const Ptr& a, const Ptr& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const Ptr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// Asks an object for interface T; empty when it has none.
template <class T, class U>
Ptr<T> query(U* object) {
    if (object == nullptr) {
        return {};
    }
    void* found = nullptr;
    if (object->queryInterface(T::iid.bytes, &found) != kResultOk || found == nullptr) {
        return {};
    }
    return Ptr<T>::adopt(static_cast<T*>(found));
}

template <class T, class U>
Ptr<T> query(const Ptr<U>& object) {
    return query<T>(object.get());
}

}  // namespace vst
