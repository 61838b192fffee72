/*
 * Checks names_a_device on file names. CON, PRN, AUX and NUL count as device names, and so do COM
 * and LPT followed by one digit. Case does not matter, and the name counts when a dot, a blank or
 * nothing follows it.
 */
#include <vector>

#include <gtest/gtest.h>

#include "xray/device_names.h"

namespace nimbra::xray {
namespace {

TEST(names_a_device, takes_the_windows_device_names_in_any_case_before_any_dot) {
  struct row {
    const char* name;
    bool device;
  };
  // Superscript ¹, ² and ³ count as digits after COM or LPT but ⁴ does not, and COM0 counts too.
  // COM10, CONSOLE and a name after a leading blank do not count.
  const std::vector<row> rows = {
      {"NUL.json", true},
      {"nul.json", true},
      {"Con.json", true},
      {"prn", true},
      {"AUX.example.com.json", true},
      {"COM1.json", true},
      {"com9.json", true},
      {"COM0.json", true},
      {"lpt1.json", true},
      {"LPT\xC2\xB9.json", true},
      {"com\xC2\xB3.x.json", true},
      {"NUL .json", true},
      {"CONSOLE.json", false},
      {"COM10.json", false},
      {"LPT.json", false},
      {"COMA.json", false},
      {"COM\xC2\xB4.json", false},
      {"a.nul.json", false},
      {"nul-x.json", false},
      {" nul.json", false},
      {".json", false},
      {"host.example.json", false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(names_a_device(r.name), r.device) << r.name;
  }
}

}  // namespace
}  // namespace nimbra::xray
