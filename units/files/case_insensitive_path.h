// Finding a file whatever the letter case of its name: the evaluator builds
// "JUNI.DAT" where the logger wrote "juni.dat". Paths are CP437 texts like
// every other text; the lookup reads folders and never creates or opens files.
#pragma once

#include <string>

namespace units {

// The path of an existing entry that `path` names without regard to letter
// case, component by component: an entry of exactly that name wins, else the
// one entry of the folder whose name matches after upper-casing (a-z and the
// umlauts). From the first component that matches nothing the rest of `path`
// is kept as it stands, so opening the result fails with the usual reason.
// Two entries that match only without regard to case throw FatalError, since
// either could be the wrong contest; so does a folder that exists but cannot
// be read.
std::string findPathIgnoringCase(const std::string& path);

}  // namespace units
