// Bytes the real logger writes to its terminal, counted at the pty of the
// built program in colour mode truecolor: nothing changed (2 s idle at the
// form), the whole screen of the entry form painted from nothing (the repaint
// that SIGWINCH asks for), and one character typed into the input line, also
// with the calls of MASTER.SCP offered and not changed by it; and 2 s idle
// again with a rig whose frequency does not change. Each is taken within one
// minute, so the clock stays as it is.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>

#include "pty_logger.h"
#include "tests/support/rigctld_daemon.h"

namespace {

constexpr int kIdleMs = 2000;
constexpr std::size_t kAimIdle = 0, kAimForm = 3000, kAimCharacter = 16, kAimOffers = 400;

void printFigure(const char* what, std::size_t bytes, std::size_t aim) {
  std::printf("%s: %zu bytes  [aim <= %zu: %s]\n", what, bytes, aim, bytes <= aim ? "met" : "MISSED");
}

}  // namespace

int main() {
  try {
    bench::PtyLogger logger("bytes");
    const std::string firstPaint = bench::answerStartupDialog(logger);
    logger.readUntilQuiet();
    bench::keepWithinMinute(logger, 8);

    const std::string idle = logger.readFor(kIdleMs);
    ::kill(logger.pid(), SIGWINCH);
    const std::string repaint = logger.readPaintWith("Eingabe");
    logger.send("D");  // the first key of a line also switches the cursor on
    const std::string firstKey = logger.readUntilQuiet();
    logger.send("L");
    const std::string secondKey = logger.readUntilQuiet();
    // The calls of MASTER.SCP are offered from the third character on.
    logger.send("1");
    const std::string offersChange = logger.readUntilQuiet();
    logger.send("\r");
    logger.readUntilQuiet();
    logger.send("QZQ");  // no call holds it: nothing offered, and nothing the next key changes
    logger.readUntilQuiet();
    logger.send("Q");
    const std::string offersStay = logger.readUntilQuiet();

    printFigure("nothing changed: written during 2 s idle at the form", idle.size(), kAimIdle);
    printFigure("full entry form: whole screen repainted from nothing", repaint.size(), kAimForm);
    printFigure("one typed character (the second of the line)", secondKey.size(), kAimCharacter);
    printFigure("one typed character, the offered calls unchanged (the fourth of QZQQ)", offersStay.size(),
                kAimCharacter);
    printFigure("one typed character that changes the offered calls (DL1 over MASTER.SCP)",
                offersChange.size(), kAimOffers);
    // A rig on a real rigctld whose frequency does not change: its polls
    // draw nothing.
    test_support::ScratchDir dir{"bench-rigctld"};
    test_support::RigctldDaemon rigctld(dir);
    if (!rigctld.start()) throw std::runtime_error("rigctld did not start: " + rigctld.log());
    bench::PtyLogger withRig("bytes", {{"TARVIK_RIG", rigctld.setting()}});
    // The dummy's frequency on the form, with the first paint or soon after.
    std::string shown = bench::answerStartupDialog(withRig);
    shown += withRig.readUntilQuiet(1500);
    if (shown.find("145.000,0") == std::string::npos)
      throw std::runtime_error("the rig's frequency did not show on the form");
    bench::keepWithinMinute(withRig, 4);
    const std::string rigIdle = withRig.readFor(kIdleMs);
    printFigure("nothing changed, with a rig (rigctld): written during 2 s idle at the form", rigIdle.size(),
                kAimIdle);
    std::printf(
        "  for comparison: first paint of the form after the dialog's last answer %zu bytes,\n"
        "  first character of a line (cursor switched on with it) %zu bytes\n",
        firstPaint.size(), firstKey.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "terminal_bytes_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
