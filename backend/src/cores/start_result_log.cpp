// How a core start's result is written into a log line (declared with every kind in
// text/log_pieces.h).
#include "cores/app_error.h"
#include "text/log_pieces.h"

namespace nimbra::log {

void append(std::string& line, const start_result& piece) {
  line.append(cores::multi_line_form(piece.result()));
}

}  // namespace nimbra::log
