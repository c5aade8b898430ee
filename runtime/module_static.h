// Module-wide state that plug-in objects may still reach after the library's static
// objects were destroyed: hosts that release their instances late at exit run our
// destructors after that point. Two forms:
// - Lasting<T>: an object whose destructor never runs (a mutex that must stay usable).
//   It lives in static storage, not on the heap, so nothing is left for a leak checker.
// - ModuleStatic<T>: a value destroyed with the other statics (so an unloaded library
//   leaves no memory behind), guarded by a lasting mutex; any access after that finds
//   it gone and skips its work.
// Both are meant as function-local statics of one source file:
//     ModuleStatic<Registry>& registry() {
//         static ModuleStatic<Registry> r;          // built on first use, never destroyed
//         static ModuleStatic<Registry>::End end{r};  // ends the value with the statics
//         return r;
//     }
#pragma once

#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

namespace jsfx {

template <class T> class Lasting {
  public:
    template <class... Args> explicit Lasting(Args&&... args) {
        new (storage_) T(std::forward<Args>(args)...);
    }
    Lasting(const Lasting&) = delete;
    Lasting& operator=(const Lasting&) = delete;

    T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }
    T* operator->() { return &get(); }

  private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

template <class T> class ModuleStatic {
  public:
    ModuleStatic() {
        static_assert(std::is_trivially_destructible_v<ModuleStatic>,
                      "a function-local ModuleStatic must never be destroyed itself");
        new (storage_) T();
        alive_ = true;
    }
    ModuleStatic(const ModuleStatic&) = delete;
    ModuleStatic& operator=(const ModuleStatic&) = delete;

    // The value under the lock, or null (still locked) once it was destroyed.
    class Access {
      public:
        explicit Access(ModuleStatic& s)
            : lock_(s.mutex_.get()), value_(s.alive_ ? s.value() : nullptr) {}
        T* operator->() const { return value_; }
        T& operator*() const { return *value_; }
        explicit operator bool() const { return value_ != nullptr; }

      private:
        std::unique_lock<std::mutex> lock_;
        T* value_;
    };

    Access access() { return Access(*this); }

    // Destroys the value when the module's statics are destroyed.
    class End {
      public:
        explicit End(ModuleStatic& s) : s_(s) {}
        ~End() { s_.destroy(); }
        End(const End&) = delete;
        End& operator=(const End&) = delete;

      private:
        ModuleStatic& s_;
    };

  private:
    T* value() { return std::launder(reinterpret_cast<T*>(storage_)); }
    void destroy() {
        std::lock_guard<std::mutex> lock(mutex_.get());
        if (!alive_) return;
        alive_ = false;
        value()->~T();
    }

    Lasting<std::mutex> mutex_;
    bool alive_ = false;
    alignas(T) unsigned char storage_[sizeof(T)];
};

} // namespace jsfx
