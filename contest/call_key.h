// The duplicate rule of a contest: a station scores once, and a call with a
// suffix of a slash and one or two characters ("/P", "/M", "/MM") is the same
// station as the call without it. The logger marks a repeated call with this
// rule as it is typed, the exporter decides the duplicates of a log with it.
#pragma once

#include <cstddef>
#include <string_view>

namespace contest {

// The length of `call` once such a suffix is removed: where the last but one
// or the last but two character is a slash, the text is cut before it (a
// text of one or two characters before the slash is cut to nothing). A slash
// elsewhere, and a longer suffix ("/QRP"), stay.
std::size_t callKeyLength(std::string_view call);

// The call without such a suffix: what two contacts of one station share.
inline std::string_view callKey(std::string_view call) { return call.substr(0, callKeyLength(call)); }

}  // namespace contest
