// Where the Windows program keeps its data and what its log lines name as the thread: shown on
// Windows (and under wine) only.
#ifdef _WIN32

#include <sstream>

#include <gtest/gtest.h>

#include "platform/app_data_dir.h"
#include "platform/log.h"
#include "shell/headless_app.h"
#include "support/test_support.h"
#include "text/log_line.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace nimbra::main {
namespace {

// Asks the shell for the roaming application data folder; the returned string is freed with
// CoTaskMemFree once it has been copied into a path.
std::filesystem::path roaming_app_data() {
  PWSTR folder = nullptr;
  EXPECT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder)));
  std::filesystem::path path(folder);
  CoTaskMemFree(folder);
  return path;
}

TEST(windows_places, the_data_folder_is_the_roaming_app_data_folder_with_the_identifier) {
  const auto roaming = roaming_app_data();
  ASSERT_FALSE(roaming.empty());
  // The base directory must equal that folder exactly, and the app's own folder is that folder
  // plus its identifier.
  EXPECT_EQ(platform::app_data_base_dir().value(), roaming);
  const shell::headless_app app("com.nimbra.dev");
  EXPECT_EQ(app.app_data_dir().value(), roaming / "com.nimbra.dev");
  // When running_under_wine reports true, the folder must also end in the usual AppData\Roaming
  // profile path.
  if (testing::running_under_wine()) {
    EXPECT_TRUE(roaming.wstring().ends_with(L"\\AppData\\Roaming")) << roaming;
  }
}

class log_thread : public testing::started_app {};

TEST_F(log_thread, the_thread_field_is_the_windows_thread_id_in_lower_case_hex) {
  log::info("nimbra", "from the test thread");
  std::ostringstream expected;
  // Only the end of the log is compared, since the line starts with text that varies; the thread
  // id is written with std::hex.
  expected << "(" << std::hex << GetCurrentThreadId() << ") INFO   from the test thread\n";
  const std::string text = testing::read_file(log_file());
  EXPECT_TRUE(text.ends_with(expected.str())) << text;
}

}  // namespace
}  // namespace nimbra::main

#endif
