#pragma once

#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/expected.h"
#include "shell/invoke_message.h"

namespace nimbra::main {

// Turns a body's outcome into the answer: the result value's JSON form (null for a body without
// one), or the error value's JSON form.
template <class T, class E>
shell::invoke_answer to_answer(expected<T, E> outcome) {
  if (!outcome) {
    return {false, nlohmann::json(std::move(outcome).error())};
  }
  if constexpr (std::is_void_v<T>) {
    return {true, nullptr};
  } else {
    return {true, nlohmann::json(std::move(outcome).value())};
  }
}

}  // namespace nimbra::main
