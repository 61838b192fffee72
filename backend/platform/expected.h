#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace nimbra {

// The error side of an `expected`, kept apart so that a text result and a text error never mix.
template <class E>
class unexpected {
 public:
  explicit unexpected(E error) : error_(std::move(error)) {}
  E& error() & { return error_; }
  E&& error() && { return std::move(error_); }

 private:
  E error_;
};

template <class E>
unexpected(E) -> unexpected<E>;
unexpected(const char*)->unexpected<std::string>;

// A value or the error that kept it from being made; failures the caller expects travel as values.
template <class T, class E = std::string>
class [[nodiscard]] expected {
 public:
  expected() requires std::is_default_constructible_v<T> : state_(std::in_place_index<0>) {}
  expected(T value)
      : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  template <class G>
  expected(unexpected<G> failure)  // NOLINT: implicit by design
      : state_(std::in_place_index<1>, E(std::move(failure).error())) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() & { return std::get<1>(state_); }
  const E& error() const& { return std::get<1>(state_); }
  E&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] expected<void, E> {
 public:
  expected() = default;
  template <class G>
  expected(unexpected<G> failure)  // NOLINT: implicit by design
      : error_(E(std::move(failure).error())), failed_(true) {}

  bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }
  void value() const {}

  E& error() & { return error_; }
  const E& error() const& { return error_; }
  E&& error() && { return std::move(error_); }

 private:
  E error_{};
  bool failed_ = false;
};

}  // namespace nimbra
