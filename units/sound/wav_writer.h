// A WAV file of S16 mono samples at kSampleRate. The header's sizes are
// placeholders until finish() writes the real ones; samples go out
// little-endian whatever the machine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "units/text/fatal_error.h"

namespace units {

class WavWriter {
 public:
  // Creates or truncates `path`; throws FatalError when it cannot.
  explicit WavWriter(std::string path);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Throws FatalError when the file does not take them.
  void write(const std::vector<std::int16_t>& samples);
  // Writes the sizes into the header and closes the file; throws FatalError
  // on failure. Later calls do nothing.
  void finish();

 private:
  void writeHeader(std::uint32_t dataBytes);
  void fail(FileAction action);

  std::string path_;
  std::FILE* file_ = nullptr;
  std::uint32_t dataBytes_ = 0;
};

}  // namespace units
