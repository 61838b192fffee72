/*
 * Reads one named member of a command's JSON arguments as text, an i32 or an unsigned 64-bit
 * count. A refusal names the key and the command. arg_reader looks the member up once, and
 * present() rejects a missing or null member. Each reader then checks type and range itself,
 * choosing wrong_type or out_of_range for the message. Arguments that are not an object read as if
 * every key were missing.
 */
#include "main/command_args.h"

#include <limits>

namespace nimbra::main {
namespace {

using nlohmann::json;

std::string graved(const std::string& text) {
  return "`" + text + "`";
}

// Names a JSON value the way the refusal texts describe what was found.
std::string found(const json& value) {
  // Numbers are shown through dump, so 3 reads integer `3`. Strings are quoted without escaping,
  // and any type not listed reads as null.
  switch (value.type()) {
    case json::value_t::boolean:
      return "boolean " + graved(value.get<bool>() ? "true" : "false");
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer " + graved(value.dump());
    case json::value_t::number_float:
      return "floating point " + graved(value.dump());
    case json::value_t::string:
      return "string \"" + value.get<std::string>() + "\"";
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "null";
  }
}

class arg_reader {
 public:
  // Keeps views of command and key, so both must outlive the reader. value_ stays null when args
  // is not an object or lacks the key.
  arg_reader(const json& args, std::string_view command, std::string_view key, std::string expects)
      : command_(command), key_(key), expects_(std::move(expects)) {
    if (args.is_object()) {
      if (auto it = args.find(key_); it != args.end()) {
        value_ = &*it;
      }
    }
  }

  // Returns the member, or the refusal for a missing or null one.
  expected<const json*> present() const {
    if (value_ == nullptr) {
      return refuse("command " + std::string(command_) + " missing required key " +
                    std::string(key_));
    }
    if (value_->is_null()) {
      return refuse("invalid type: null, expected " + expects_);
    }
    return value_;
  }

  // Dereferences value_, so it may be called only after present() has succeeded.
  unexpected<std::string> wrong_type() const {
    return refuse("invalid type: " + found(*value_) + ", expected " + expects_);
  }
  unexpected<std::string> out_of_range() const {
    return refuse("invalid value: " + found(*value_) + ", expected " + expects_);
  }

 private:
  // For key port of command set, this reads: invalid args `port` for command `set`: followed by
  // the description.
  unexpected<std::string> refuse(const std::string& description) const {
    return unexpected("invalid args `" + std::string(key_) + "` for command `" +
                      std::string(command_) + "`: " + description);
  }

  std::string_view command_;
  std::string_view key_;
  std::string expects_;
  const json* value_ = nullptr;
};

}  // namespace

expected<std::string> read_text_arg(const json& args, std::string_view command,
                                    std::string_view key) {
  const arg_reader reader(args, command, key, "a borrowed string");
  auto value = reader.present();
  if (!value) {
    return unexpected(std::move(value).error());
  }
  if (!(*value)->is_string()) {
    return reader.wrong_type();
  }
  return (*value)->get<std::string>();
}

expected<std::int32_t> read_i32_arg(const json& args, std::string_view command,
                                    std::string_view key) {
  const arg_reader reader(args, command, key, "i32");
  auto value = reader.present();
  if (!value) {
    return unexpected(std::move(value).error());
  }
  const json& v = **value;
  // A non-negative integer is held as unsigned. Anything above 2147483647 is out of range, so
  // 3000000000 gives invalid value: integer `3000000000`, expected i32.
  if (v.is_number_unsigned()) {
    if (v.get<std::uint64_t>() >
        static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      return reader.out_of_range();
    }
    return static_cast<std::int32_t>(v.get<std::uint64_t>());
  }
  // A signed value is checked against both bounds. A float such as 1.0 falls through to wrong_type
  // and is never converted.
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n < std::numeric_limits<std::int32_t>::min() ||
        n > std::numeric_limits<std::int32_t>::max()) {
      return reader.out_of_range();
    }
    return static_cast<std::int32_t>(n);
  }
  return reader.wrong_type();
}

expected<std::uint64_t> read_usize_arg(const json& args, std::string_view command,
                                       std::string_view key) {
  const arg_reader reader(args, command, key, "usize");
  auto value = reader.present();
  if (!value) {
    return unexpected(std::move(value).error());
  }
  const json& v = **value;
  // Any unsigned value up to 2^64−1 is accepted. A negative integer such as -1 is out of range,
  // and a float is the wrong type.
  if (v.is_number_unsigned()) {
    return v.get<std::uint64_t>();
  }
  if (v.is_number_integer()) {
    if (v.get<std::int64_t>() < 0) {
      return reader.out_of_range();
    }
    return static_cast<std::uint64_t>(v.get<std::int64_t>());
  }
  return reader.wrong_type();
}

}  // namespace nimbra::main
