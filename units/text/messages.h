// The programs' messages in the operator's language. Every text a program
// shows, prints or writes is a whole message in its home (the program's
// messages file, or contest/'s and units/' own), written in German as the
// source language (UTF-8) and looked up in the catalogue of the operator's
// language through GNU gettext (glibc's libintl): German for C, POSIX, a
// German locale or a language without a catalogue, English for en_*.
// Arguments are placed by number (%1$s, %2$s, ...), so that a language can
// order them; a plural is chosen by its count. The result is UTF-8: the one
// step into CP437 is where the text reaches the screen or the printer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "units/text/cp437.h"

// Marks a text for the catalogue where it stands in a table; it is looked up
// where it is used (tr).
#define N_(text) text

namespace units {

enum class Language : std::uint8_t { German, English };

// The language the environment asks for, by gettext's rule: LC_ALL, else
// LC_MESSAGES, else LANG names the locale; C, POSIX or none is German; else
// LANGUAGE (its first entry), else the locale's language. Only English has a
// catalogue; every other language is German.
Language languageOf(const char* language, const char* lcAll, const char* lcMessages, const char* lang);

// Looks the messages up in `localeDir` (share/locale, or the build folder's)
// in the environment's language; before it every message is German.
void startMessages(const char* localeDir);
Language messageLanguage();

// The message in the operator's language.
const char* tr(const char* german);
// The form for `count`: the German singular or plural as the source.
const char* trn(const char* singular, const char* plural, unsigned long count);

// A message's text with its arguments placed: %N$s (or %N$d) is argument N,
// from 1; %% a percent sign. A number that names no argument stays as it is.
std::string placeArguments(std::string_view format, const std::string_view* args, std::size_t count);
// The same, appended to `out`.
void appendArguments(std::string& out, std::string_view format, const std::string_view* args,
                     std::size_t count);

namespace detail {
inline std::string_view argText(std::string_view s, std::string&) { return s; }
inline std::string_view argText(const std::string& s, std::string&) { return s; }
inline std::string_view argText(const char* s, std::string&) { return s; }
template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
std::string_view argText(T value, std::string& buffer) {
  buffer = std::to_string(value);
  return buffer;
}
}  // namespace detail

// The message `german` in the operator's language with its arguments.
template <class... Args>
std::string msg(const char* german, const Args&... args) {
  std::array<std::string, sizeof...(Args) + 1> buffers;
  std::size_t i = 0;
  const std::array<std::string_view, sizeof...(Args) + 1> texts{detail::argText(args, buffers[i++])..., ""};
  return placeArguments(tr(german), texts.data(), sizeof...(Args));
}

// The same, appended to `out`: for a text made over and over (the lines of a
// long report), without a string of its own.
template <class... Args>
void appendMsg(std::string& out, const char* german, const Args&... args) {
  std::array<std::string, sizeof...(Args) + 1> buffers;
  std::size_t i = 0;
  const std::array<std::string_view, sizeof...(Args) + 1> texts{detail::argText(args, buffers[i++])..., ""};
  appendArguments(out, tr(german), texts.data(), sizeof...(Args));
}

// The same for a message with a count: `count` chooses the form and is
// argument 1; the others follow.
template <class... Args>
std::string msgn(const char* singular, const char* plural, unsigned long count, const Args&... args) {
  std::array<std::string, sizeof...(Args) + 2> buffers;
  std::size_t i = 0;
  const std::array<std::string_view, sizeof...(Args) + 2> texts{detail::argText(count, buffers[i++]),
                                                                detail::argText(args, buffers[i++])..., ""};
  return placeArguments(trn(singular, plural, count), texts.data(), sizeof...(Args) + 1);
}

// The same in CP437, as FatalError carries its message, for a message whose
// arguments are CP437 texts (paths, names, system reasons): the message is
// converted, the arguments are placed as they are.
template <class... Args>
std::string msgCp437(const char* german, const Args&... args) {
  std::array<std::string, sizeof...(Args) + 1> buffers;
  std::size_t i = 0;
  const std::array<std::string_view, sizeof...(Args) + 1> texts{detail::argText(args, buffers[i++])..., ""};
  return placeArguments(utf8ToCp437(tr(german)), texts.data(), sizeof...(Args));
}

}  // namespace units
