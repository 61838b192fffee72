/*
 * Tells whether a file name is taken by Windows as a reserved device. The part before the first
 * dot, with trailing blanks removed and upper-cased, is compared with the four fixed names and
 * with COM or LPT followed by a port symbol.
 */
#include "xray/device_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace nimbra::xray {
namespace {

bool is_port_number(std::string_view text) {
  constexpr std::array<std::string_view, 3> superscripts = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
  // Exactly one ASCII digit or one of the three listed sequences matches. For example, "COM1"
  // matches and "COM10" does not, because its rest "10" is two characters long.
  return (text.size() == 1 && std::isdigit(static_cast<unsigned char>(text.front()))) ||
         std::ranges::find(superscripts, text) != superscripts.end();
}

}  // namespace

bool names_a_device(std::string_view name) {
  // Example: "con .json" cuts to "con ", trims to "con" and upper-cases to "CON", a device name.
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') {
    stem.remove_suffix(1);
  }
  std::string upper(stem);
  std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return std::toupper(c); });
  constexpr std::array<std::string_view, 4> devices = {"CON", "PRN", "AUX", "NUL"};
  if (std::ranges::find(devices, upper) != devices.end()) {
    return true;
  }
  const std::string_view view(upper);
  return (view.starts_with("COM") || view.starts_with("LPT")) && is_port_number(view.substr(3));
}

}  // namespace nimbra::xray
