#include "units/text/fatal_error.h"

#include <string.h>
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
    {ENOSYS, "Vom System oder Dateisystem nicht unterstützt"},
    {EOPNOTSUPP, "Vorgang nicht unterstützt"},
    {ENOLCK, "Keine Sperren verfügbar"},
    {EAGAIN, "Vorübergehend nicht verfügbar"},
    {EINTR, "Unterbrochener Systemaufruf"},
    {EINVAL, "Ungültiges Argument"},
    {EBADF, "Ungültiger Dateideskriptor"},
    {ENOMEM, "Nicht genügend Hauptspeicher"},
    {ENFILE, "Zu viele offene Dateien im System"},
    {ETXTBSY, "Programmdatei ist in Gebrauch"},
    {EXDEV, "Nicht über Dateisystemgrenzen hinweg möglich"},
    {EMLINK, "Zu viele Verknüpfungen"},
    {ENOTEMPTY, "Verzeichnis ist nicht leer"},
    {ESPIPE, "Keine Positionierung möglich (etwa eine Pipe)"},
    {EPIPE, "Die Gegenseite hat die Verbindung geschlossen"},
    {ENOTTY, "Kein Terminal"},
    {ESTALE, "Die Datei auf dem Netzlaufwerk gibt es so nicht mehr"},
    {EOVERFLOW, "Wert zu groß für den Datentyp"},
    {EUCLEAN, "Dateisystem beschädigt"},
    {ENOMEDIUM, "Kein Datenträger eingelegt"},
    {EREMOTEIO, "Ein-/Ausgabefehler auf der Gegenseite"},
    {ETIMEDOUT, "Zeitüberschreitung"},
    {ECONNREFUSED, "Verbindung abgelehnt"},
    {ECONNRESET, "Verbindung von der Gegenseite zurückgesetzt"},
    {ECONNABORTED, "Verbindung abgebrochen"},
    {ENOTCONN, "Nicht verbunden"},
    {EHOSTUNREACH, "Rechner nicht erreichbar"},
    {ENETUNREACH, "Netzwerk nicht erreichbar"},
    {ENETDOWN, "Netzwerk ist nicht in Betrieb"},
    {EHOSTDOWN, "Rechner ist nicht in Betrieb"},
    {EADDRINUSE, "Adresse wird bereits verwendet"},
    {ENOBUFS, "Kein Pufferspeicher verfügbar"},
    {EPROTO, "Protokollfehler"},
    {ENODATA, "Keine Daten verfügbar"},
    {EILSEQ, "Ungültige Zeichenfolge"},
    {ERANGE, "Ergebnis außerhalb des Wertebereichs"},
    {ESRCH, "Kein solcher Prozess"},
    {ECANCELED, "Vorgang abgebrochen"},
    {EDEADLK, "Eine Verklemmung wurde vermieden"},
};

}  // namespace

std::string systemReason(int err) {
  for (const Reason& r : kReasons) {
    if (r.err == err) return utf8ToCp437(r.text);
  }
  // The rest, which no file or device operation of the programs is known to
  // give, by its symbolic name: the system's own text would be English.
  const char* name = ::strerrorname_np(err);
  return utf8ToCp437("Systemfehler ") + (name != nullptr ? std::string(name) + " (Nr. " : "Nr. ") +
         std::to_string(err) + (name != nullptr ? ")" : "");
}

FileError fileError(const std::string& path, const std::string& action, int err) {
  return FileError(utf8ToCp437("Die Datei »") + path + utf8ToCp437("« konnte nicht ") + action +
                       utf8ToCp437(" werden: ") + systemReason(err),
                   path, err);
}

}  // namespace units
