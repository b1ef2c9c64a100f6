// The name and version the exporter writes into its files and says for
// --version; the build gives the version.
#pragma once

namespace exporter {

inline constexpr const char* kProgramName = "Tarvik";
inline constexpr const char* kProgramVersion = TARVIK_VERSION;

}  // namespace exporter
