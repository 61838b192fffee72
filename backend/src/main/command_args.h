/*
 * Declares one reader for each argument kind found in a command's JSON arguments, plus a read_arg
 * template that picks the reader from the wanted type. Generic code can then name only the type.
 * Each reader takes the command and key names along with the arguments.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/expected.h"

// Reading a command's named arguments. A failure is the refusal text the page receives.
namespace nimbra::main {

expected<std::string> read_text_arg(const nlohmann::json& args, std::string_view command,
                                    std::string_view key);
expected<std::int32_t> read_i32_arg(const nlohmann::json& args, std::string_view command,
                                    std::string_view key);
// Reads the argument as an unsigned 64-bit value. The command table uses it for a server index.
expected<std::uint64_t> read_usize_arg(const nlohmann::json& args, std::string_view command,
                                       std::string_view key);

// Reads the argument as the kind its type names.
template <class T>
expected<T> read_arg(const nlohmann::json& args, std::string_view command, std::string_view key);
// Only these three specialisations exist. Asking for any other type finds the primary template
// declared but never defined, so the build fails at link time.
template <>
inline expected<std::string> read_arg(const nlohmann::json& args, std::string_view command,
                                      std::string_view key) {
  return read_text_arg(args, command, key);
}
template <>
inline expected<std::int32_t> read_arg(const nlohmann::json& args, std::string_view command,
                                       std::string_view key) {
  return read_i32_arg(args, command, key);
}
template <>
inline expected<std::uint64_t> read_arg(const nlohmann::json& args, std::string_view command,
                                        std::string_view key) {
  return read_usize_arg(args, command, key);
}

}  // namespace nimbra::main
