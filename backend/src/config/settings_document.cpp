/*
 * Reads and changes members of the settings JSON document and serialises edits to it. member and
 * flag_set read from a document of any shape without failing, and set_member writes a single key.
 * edit_config holds one process-wide mutex across load, change and save, so concurrent commands
 * apply their edits one after another.
 */
#include "config/settings_document.h"

#include <mutex>

#include "config/settings_store.h"
#include "text/json_text.h"

namespace nimbra::config {
namespace {

// Every kind of number is named "number", so the error text does not depend on how a value was
// parsed; other types use the library's type name.
std::string kind_name(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      return "boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return "number";
    case nlohmann::json::value_t::string:
      return "string";
    case nlohmann::json::value_t::array:
      return "array";
    default:
      return value.type_name();
  }
}

std::mutex& edit_lock() {
  // A single lock shared by every edit_config call in the process.
  static std::mutex lock;
  return lock;
}

}  // namespace

nlohmann::json member(const nlohmann::json& document, std::string_view key) {
  if (!document.is_object()) {
    return nullptr;
  }
  const auto found = document.find(key);
  // Returned by value, so changing the result never changes the document.
  return found == document.end() ? nlohmann::json() : *found;
}

bool flag_set(const nlohmann::json& document, std::string_view key) {
  const auto value = member(document, key);
  return value.is_boolean() && value.get<bool>();
}

expected<void> set_member(nlohmann::json& document, std::string_view key, nlohmann::json value) {
  // A null document becomes an empty object, so setting a key on it yields an object holding just
  // that key.
  if (document.is_null()) {
    document = nlohmann::json::object();
  }
  if (!document.is_object()) {
    return unexpected("cannot access key \"" + std::string(key) + "\" in JSON " +
                      kind_name(document));
  }
  document[std::string(key)] = std::move(value);
  return {};
}

std::string saved_form(const nlohmann::json& document) {
  return text::compact_json(document);
}

expected<void> edit_config(const std::function<expected<void>(nlohmann::json&)>& change) {
  // The lock is taken before the load, so the change always sees the latest saved document;
  // std::mutex is not recursive, which is why `change` must not call edit_config.
  std::lock_guard lock(edit_lock());
  auto document = load_config();
  if (!document) {
    return unexpected(std::move(document).error());
  }
  if (auto changed = change(*document); !changed) {
    return changed;
  }
  // The file is written in the compact sorted-key form, so its earlier layout and key order are
  // replaced.
  save_config(saved_form(*document));
  return {};
}

}  // namespace nimbra::config
