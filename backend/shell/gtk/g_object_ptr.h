#pragma once

#include <utility>

#include <glib-object.h>

namespace nimbra::shell::gtk {

// Owns one reference to a GObject and drops it when it goes.
template <class T>
class g_object_ptr {
 public:
  g_object_ptr() = default;
  // Takes over a reference the caller owns (a floating one is sunk).
  explicit g_object_ptr(T* object) : object_(object) {
    if (object_ != nullptr && g_object_is_floating(object_)) {
      g_object_ref_sink(object_);
    }
  }
  g_object_ptr(const g_object_ptr& other) : object_(other.object_) {
    if (object_ != nullptr) {
      g_object_ref(object_);
    }
  }
  g_object_ptr(g_object_ptr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  g_object_ptr& operator=(g_object_ptr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~g_object_ptr() {
    if (object_ != nullptr) {
      g_object_unref(object_);
    }
  }

  // Adds a reference to an object that someone else owns.
  static g_object_ptr borrowed(T* object) {
    if (object != nullptr) {
      g_object_ref(object);
    }
    return g_object_ptr(object);
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

}  // namespace nimbra::shell::gtk
