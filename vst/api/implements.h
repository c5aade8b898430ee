#pragma once
// A base for our objects: reference counting and interface queries over a list of interfaces.

#include <atomic>
#include <type_traits>

#include "vst/api/unknown.h"

namespace vst {

namespace detail {

template <class I>
concept HasParent = requires { typename I::Parent; };

// Checks I and then its ancestors; a match hands out the pointer of that base as seen through p.
template <class I, class Object>
bool find_interface(Object* p, const char* interface_id, void** obj) {
    if (uid_equal(interface_id, I::iid)) {
        *obj = static_cast<I*>(p);
        return true;
    }
    if constexpr (HasParent<I>) {
        static_assert(std::is_base_of_v<typename I::Parent, I> && !std::is_same_v<typename I::Parent, I>);
        return find_interface<typename I::Parent>(static_cast<I*>(p), interface_id, obj);
    } else {
        return false;
    }
}

}  // namespace detail

template <class... Interfaces>
class Implements : public Interfaces... {
    static_assert(sizeof...(Interfaces) > 0);

public:
    Implements() = default;
    Implements(const Implements&) = delete;
    Implements& operator=(const Implements&) = delete;
    // Deletion through release() reaches the most derived class from here.
    virtual ~Implements() = default;

    tresult PLUGIN_API queryInterface(const TUID interface_id, void** obj) override {
        if (obj == nullptr) {
            return kInvalidArgument;
        }
        *obj = nullptr;
        if (interface_id == nullptr) {
            return kInvalidArgument;
        }
        // The first listed interface whose chain matches answers; FUnknown comes from the first.
        const bool found =
            (detail::find_interface<Interfaces>(static_cast<Interfaces*>(this), interface_id, obj) || ...);
        if (!found) {
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

    uint32 PLUGIN_API release() override {
        const uint32 left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    uint32 reference_count() const { return references_.load(std::memory_order_relaxed); }

private:
    // A new object belongs to its creator.
    std::atomic<uint32> references_{1};
};

}  // namespace vst
