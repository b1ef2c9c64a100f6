#include "units/text/fatal_error.h"

#include <cerrno>
#include <cstring>

#include "units/text/cp437.h"

namespace units {
namespace {

struct Reason {
  int err;
  const char* text;  // UTF-8; converted to CP437 on the way out
};

constexpr Reason kReasons[] = {
    {ENOENT, "Datei oder Verzeichnis nicht gefunden"},
    {EACCES, "Zugriff verweigert"},
    {EPERM, "Vorgang nicht erlaubt"},
    {ENOSPC, "Kein Platz mehr auf dem Datenträger"},
    {EDQUOT, "Speicherplatz-Kontingent überschritten"},
    {EIO, "Ein-/Ausgabefehler"},
    {EROFS, "Dateisystem ist schreibgeschützt"},
    {ENOTDIR, "Ein Teil des Pfades ist kein Verzeichnis"},
    {EISDIR, "Ist ein Verzeichnis"},
    {ENAMETOOLONG, "Dateiname zu lang"},
    {EBUSY, "Gerät oder Ressource belegt"},
    {ENODEV, "Kein solches Gerät"},
    {ENXIO, "Kein solches Gerät oder keine solche Adresse"},
    {EFBIG, "Datei zu groß"},
    {EMFILE, "Zu viele offene Dateien"},
    {ELOOP, "Zu viele symbolische Verknüpfungen"},
    {EEXIST, "Datei existiert bereits"},
    {kNotARegularFile, "Keine gewöhnliche Datei (etwa ein Gerät oder eine benannte Pipe)"},
};

}  // namespace

std::string systemReason(int err) {
  for (const Reason& r : kReasons) {
    if (r.err == err) return utf8ToCp437(r.text);
  }
  return utf8ToCp437(std::strerror(err));
}

FileError fileError(const std::string& path, const std::string& action, int err) {
  return FileError(utf8ToCp437("Die Datei »") + path + utf8ToCp437("« konnte nicht ") + action +
                       utf8ToCp437(" werden: ") + systemReason(err),
                   path, err);
}

}  // namespace units
