// How a core start's result is written into a log line (declared with every kind in
// text/log_pieces.h).
#include "text/log_pieces.h"
#include "xray/app_error.h"

namespace nimbra::log {

void append(std::string& line, const start_result& piece) {
  line.append(xray::multi_line_form(piece.result()));
}

}  // namespace nimbra::log
