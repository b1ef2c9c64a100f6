// The name and version the exporter writes into its files.
#pragma once

namespace exporter {

inline constexpr const char* kProgramName = "Tarvik";
inline constexpr const char* kProgramVersion = "3.2";

}  // namespace exporter
