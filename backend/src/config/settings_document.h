#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/expected.h"

// How commands read and change the settings document.
namespace nimbra::config {

// Returns the member's value, or null when the document is not an object holding the key.
nlohmann::json member(const nlohmann::json& document, std::string_view key);

// Returns whether the member is the JSON boolean true; anything else counts as not set.
bool flag_set(const nlohmann::json& document, std::string_view key);

// Sets the member, making a null document an empty object first. Fails with the "cannot access
// key" text for a document that is a boolean, a number, a text or an array.
expected<void> set_member(nlohmann::json& document, std::string_view key, nlohmann::json value);

// Returns the compact text with sorted keys in which every save writes the document.
std::string saved_form(const nlohmann::json& document);

// Loads the document, lets `change` edit it and saves it, with no other edit of the settings in
// between, so that two commands never overwrite each other's change. Fails when the load or the
// change fails; nothing is saved then. Not reentrant: `change` must not edit the settings itself.
expected<void> edit_config(const std::function<expected<void>(nlohmann::json&)>& change);

}  // namespace nimbra::config
