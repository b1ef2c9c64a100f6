// The contest map of any texts the contest files can hold. The input is lines:
// the own locator, the own call, then one contact a line (a flag byte, odd for
// a duplicate, then call|locator). Properties: the SVG is whole, holds no
// control character that XML forbids, is valid UTF-8 and opens as many groups
// as it closes; every finding is one line; no more contacts are drawn than
// were not duplicates.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/map/contest_map.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {
namespace {

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty() && lines.size() < 400) {
    std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

bool validUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    }
    i += length;
  }
  return true;
}

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  std::vector<std::string_view> lines = linesOf(asText(data, size));
  exporter::MapInput input;
  if (lines.size() > 0) input.ownLocator = lines[0];
  if (lines.size() > 1) input.ownCall = lines[1];
  std::int64_t originals = 0;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    bool duplicate = !line.empty() && (static_cast<unsigned char>(line[0]) & 1) != 0;
    if (!line.empty()) line.remove_prefix(1);
    std::size_t bar = line.find('|');
    exporter::MapContact contact{
        static_cast<std::int64_t>(i - 1), std::string(line.substr(0, bar)),
        bar == std::string_view::npos ? std::string() : std::string(line.substr(bar + 1)),
        static_cast<std::int64_t>(line.size() * 97), duplicate};
    originals += duplicate ? 0 : 1;
    input.contacts.push_back(contact);
    input.workedSquares.push_back({contact.locator.substr(0, 4), static_cast<std::int64_t>(i)});
  }
  if (!input.contacts.empty()) input.longest = input.contacts.back();
  input.countries = {input.ownCall};

  exporter::ContestMap map = exporter::renderContestMap(input);
  const std::string& svg = map.svg;
  FUZZ_CHECK(svg.rfind("<?xml", 0) == 0);
  FUZZ_CHECK(svg.size() > 7 && svg.compare(svg.size() - 7, 7, "</svg>\n") == 0);
  for (char c : svg) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 || c == '\n');
  FUZZ_CHECK(validUtf8(svg));
  FUZZ_CHECK(count(svg, "<g") == count(svg, "</g>"));
  for (const std::string& finding : map.findings) {
    FUZZ_CHECK(!finding.empty() && finding.find('\n') == std::string::npos);
  }
  FUZZ_CHECK(map.contactsDrawn <= originals);
  return 0;
}
