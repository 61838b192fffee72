#include <string_view>

#include <glib.h>
#include <gtest/gtest.h>

namespace {

// A critical from GTK, GDK, WebKit or GLib in this process means a call in an order they do not
// allow: it fails the test that was running, and is written as usual.
GLogWriterOutput fail_on_critical(GLogLevelFlags level, const GLogField* fields, gsize count,
                                  gpointer data) {
  if ((level & G_LOG_LEVEL_CRITICAL) != 0) {
    std::string_view domain = "(no domain)";
    std::string_view message;
    for (gsize i = 0; i < count; ++i) {
      const std::string_view key = fields[i].key;
      const auto* value = static_cast<const char*>(fields[i].value);
      if (fields[i].length >= 0 || value == nullptr) {
        continue;  // only texts
      }
      if (key == "GLIB_DOMAIN") {
        domain = value;
      } else if (key == "MESSAGE") {
        message = value;
      }
    }
    ADD_FAILURE() << domain << "-CRITICAL: " << message;
  }
  return g_log_writer_default(level, fields, count, data);
}

}  // namespace

// The suite drives the shell's event loop from the test thread, which is the main thread.
int main(int argc, char** argv) {
  g_log_set_writer_func(fail_on_critical, nullptr, nullptr);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
