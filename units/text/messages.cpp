#include "units/text/messages.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace units {
namespace {

constexpr const char* kDomain = "tarvik";

Language gLanguage = Language::German;
bool gStarted = false;

bool isSet(const char* value) { return value != nullptr && value[0] != '\0'; }

// "en_GB.UTF-8", "en", "en:de" -> whether the first language is English.
bool namesEnglish(const char* name) {
  return std::strncmp(name, "en", 2) == 0 && (name[2] == '\0' || std::strchr("_.@:", name[2]) != nullptr);
}

}  // namespace

Language languageOf(const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
  const char* locale = isSet(lcAll) ? lcAll : isSet(lcMessages) ? lcMessages : isSet(lang) ? lang : nullptr;
  if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0 ||
      std::strncmp(locale, "C.", 2) == 0)
    return Language::German;
  return namesEnglish(isSet(language) ? language : locale) ? Language::English : Language::German;
}

void startMessages(const char* localeDir) {
  gStarted = false;
  gLanguage = languageOf(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                         std::getenv("LANG"));
  if (gLanguage != Language::English) return;
  // The catalogue is found by LANGUAGE, which gettext reads once the
  // messages' locale is not C: the operator's locale when the system has it,
  // else C.UTF-8, which every glibc has. The character set is the catalogue's
  // own, UTF-8, whatever the terminal's.
  if (std::setlocale(LC_MESSAGES, "") == nullptr ||
      std::strcmp(std::setlocale(LC_MESSAGES, nullptr), "C") == 0)
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  ::setenv("LANGUAGE", "en", 1);
  ::bindtextdomain(kDomain, localeDir);
  ::bind_textdomain_codeset(kDomain, "UTF-8");
  gStarted = true;
}

Language messageLanguage() { return gLanguage; }

const char* tr(const char* german) { return gStarted ? ::dgettext(kDomain, german) : german; }

const char* trn(const char* singular, const char* plural, unsigned long count) {
  if (gStarted) return ::dngettext(kDomain, singular, plural, count);
  return count == 1 ? singular : plural;
}

void appendArguments(std::string& out, std::string_view format, const std::string_view* args,
                     std::size_t count) {
  std::size_t i = 0;
  while (i < format.size()) {
    const std::size_t percent = format.find('%', i);
    if (percent == std::string_view::npos) {
      out.append(format.substr(i));
      return;
    }
    out.append(format.substr(i, percent - i));
    i = percent;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // %N$s or %N$d: N from 1 to 9.
    if (i + 3 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '9' && format[i + 2] == '$' &&
        (format[i + 3] == 's' || format[i + 3] == 'd')) {
      const auto n = static_cast<std::size_t>(format[i + 1] - '1');
      if (n < count) {
        out.append(args[n]);
        i += 4;
        continue;
      }
    }
    out += '%';
    ++i;
  }
}

std::string placeArguments(std::string_view format, const std::string_view* args, std::size_t count) {
  std::size_t size = format.size();
  for (std::size_t n = 0; n < count; ++n) size += args[n].size();
  std::string out;
  out.reserve(size);
  appendArguments(out, format, args, count);
  return out;
}

}  // namespace units
