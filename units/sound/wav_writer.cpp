#include "units/sound/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "units/sound/square_wave.h"
#include "units/text/cp437.h"
#include "units/text/fatal_error.h"

namespace units {

namespace {

constexpr std::uint32_t kHeaderBytes = 44;

void putLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

WavWriter::WavWriter(std::string path) : path_(std::move(path)) {
  file_ = std::fopen(path_.c_str(), "wb");
  if (file_ == nullptr) throw fileError(utf8ToCp437(path_), FileAction::Open, errno);
  writeHeader(0);
}

WavWriter::~WavWriter() {
  try {
    finish();
  } catch (const FatalError&) {
    // A destructor cannot report it; callers who care call finish() first.
  }
}

void WavWriter::fail(FileAction action) {
  const int err = errno;
  std::fclose(file_);
  file_ = nullptr;
  throw fileError(utf8ToCp437(path_), action, err);
}

void WavWriter::writeHeader(std::uint32_t dataBytes) {
  std::string h = "RIFF";
  putLe(h, 36 + dataBytes, 4);
  h += "WAVEfmt ";
  putLe(h, 16, 4);  // fmt chunk size
  putLe(h, 1, 2);   // PCM
  putLe(h, 1, 2);   // mono
  putLe(h, kSampleRate, 4);
  putLe(h, kSampleRate * 2, 4);  // bytes per second
  putLe(h, 2, 2);                // bytes per frame
  putLe(h, 16, 2);               // bits per sample
  h += "data";
  putLe(h, dataBytes, 4);
  if (std::fwrite(h.data(), 1, h.size(), file_) != kHeaderBytes) fail(FileAction::Write);
}

void WavWriter::write(const std::vector<std::int16_t>& samples) {
  if (file_ == nullptr || samples.empty()) return;
  // The sizes in the header are 32 bits; beyond that the file would lie.
  const std::uint64_t room = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes - dataBytes_;
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(samples.size(), room / 2));
  std::string bytes;
  bytes.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) putLe(bytes, static_cast<std::uint16_t>(samples[i]), 2);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail(FileAction::Write);
  dataBytes_ += static_cast<std::uint32_t>(bytes.size());
}

void WavWriter::finish() {
  if (file_ == nullptr) return;
  if (std::fseek(file_, 0, SEEK_SET) != 0) fail(FileAction::Write);
  writeHeader(dataBytes_);
  if (std::fflush(file_) != 0) fail(FileAction::Write);
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0) throw fileError(utf8ToCp437(path_), FileAction::Close, errno);
}

}  // namespace units
