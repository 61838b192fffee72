#pragma once

#include <string_view>

namespace nimbra::config {

// The default settings text as it is written into a missing or unreadable file.
inline constexpr std::string_view default_config_written =
    "{\n"
    "\t\"sub\":\"\",\n"
    "\t\"selected_server\": \"\",\n"
    "\t\"servers\":[],\n"
    "\t\"manual_servers\":[],\n"
    "\t\"tun\":false\n"
    ",\n"
    "\t\"clash\":false,\n"
    "\n"
    "\t\"new\":true\n"
    ",\n"
    "\n"
    "\t\"auto_support\":false\n"
    "}";

// The same document as the load goes on with it: two commas stand elsewhere.
inline constexpr std::string_view default_config_loaded =
    "{\n"
    "\t\"sub\":\"\",\n"
    "\t\"selected_server\": \"\",\n"
    "\t\"servers\":[]\n"
    ",\n"
    "\t\"manual_servers\":[],\n"
    "\t\"tun\":false,\n"
    "\t\"clash\":false,\n"
    "\n"
    "\t\"new\":true\n"
    ",\n"
    "\n"
    "\t\"auto_support\":false\n"
    "}";

}  // namespace nimbra::config
