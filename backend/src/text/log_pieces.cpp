/*
 * Writes each kind of log piece into a line. Masked kinds pass through the text masks and then
 * through log_safe's escaping and cut. Escaped kinds go straight to log_safe. Fixed texts, paths
 * and failure texts are appended as they stand. Each overload appends to the caller's line, so the
 * pieces keep the order in which they are appended.
 */
#include "text/log_pieces.h"

#include "text/log_masks.h"
#include "text/log_text.h"

namespace nimbra::log {

void append(std::string& line, fixed_text piece) {
  line.append(piece.text());
}

void append(std::string& line, const subscription& piece) {
  line.append(text::log_safe(text::mask_subscription(piece.value())));
}

void append(std::string& line, const share_link& piece) {
  line.append(text::log_safe(text::mask_share_link(piece.value())));
}

void append(std::string& line, const link_lines& piece) {
  line.append(text::log_safe(text::mask_link_lines(piece.value())));
}

// Not passed through log_safe, since mask_base64 yields only a length.
void append(std::string& line, const base64_length& piece) {
  line.append(text::mask_base64(piece.value()));
}

// The lead and the failure text are joined first, so log_safe escapes them and cuts them at
// log_value_limit as one value.
void append(std::string& line, const https_failure& piece) {
  std::string led(piece.lead().text());
  led.append(piece.failure().text);
  line.append(text::log_safe(led));
}

void append(std::string& line, const domain& piece) {
  line.append(text::log_safe(piece.value()));
}

void append(std::string& line, const settings_error& piece) {
  line.append(text::log_safe(piece.value()));
}

void append(std::string& line, const short_sub& piece) {
  line.append(text::log_safe(piece.value()));
}

void append(std::string& line, const version_answer& piece) {
  line.append(text::log_safe(piece.value()));
}

void append(std::string& line, const path& piece) {
  line.append(piece.value().string());
}

void append(std::string& line, const failure_text& piece) {
  line.append(piece.value());
}

}  // namespace nimbra::log
