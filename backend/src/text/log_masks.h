#pragma once

#include <string>
#include <string_view>

// How values that may carry credentials are written into log lines; the kinds of log piece that
// use them are listed in text/log_pieces.h.
namespace nimbra::text {

// Returns the share link with its user id (between the "://" after its scheme and the last "@")
// replaced by a mask; a link with no "@" after its "://" has everything up to its name masked.
// A link without a scheme has everything before its last "@" masked when a host and a port follow
// that "@"; any other text (such as a payload pasted without its scheme) is shown by its length
// alone. A link with several "@"s may lose more than its user id to the mask (a name holding an
// "@" takes its host with it), never less. The value of every credential in the query (a key
// naming a password, an auth key, a token or a seed, or a value holding one) is masked as well,
// and so is what follows a "://" after the user part, up to the next "#"; the other parameters
// stay.
std::string mask_share_link(std::string_view link);

// Returns a server's name (the decoded name of the link it came from) for the log, masked as the
// name inside a share link is: a second link pasted into it, or a credential in a query of its own,
// is hidden.
std::string mask_server_name(std::string_view name);

// Returns a subscription for the log: a web address (http or https, in any case) as its scheme
// and host alone (no user information, port or path), anything else (pasted Base64 text, a share
// link pasted into the subscription's box) as its length in characters.
std::string mask_subscription(std::string_view sub);

// Returns Base64 content as its length in characters (UTF-8 code points).
std::string mask_base64(std::string_view content);

// Returns a hand-added link for the log: masked as a share link, or, when it holds no "://",
// replaced by the mask as a whole.
std::string mask_manual_link(std::string_view link);

// Returns decoded subscription text line by line ("\n" separates lines), each line masked as a
// share link.
std::string mask_link_lines(std::string_view text);

// Returns `text` with every occurrence of the subscription address `address` masked as
// mask_subscription masks it.
std::string mask_address_in(std::string_view text, std::string_view address);

}  // namespace nimbra::text
