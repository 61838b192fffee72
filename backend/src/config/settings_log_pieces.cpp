// How the settings' pieces of a log line are written (declared with every kind in
// text/log_pieces.h).
#include "config/config_text_mask.h"
#include "config/settings_document.h"
#include "text/json_text.h"
#include "text/log_pieces.h"

namespace nimbra::log {

void append(std::string& line, const settings_text& piece) {
  const auto& document = piece.document();
  line.append(document && document->is_object()
                  ? config::mask_settings_text(piece.text())
                  : config::describe_settings_text_by_length(piece.text()));
}

void append(std::string& line, const settings_flag& piece) {
  line.append(text::compact_json(config::member(piece.document(), piece.key())));
}

}  // namespace nimbra::log
