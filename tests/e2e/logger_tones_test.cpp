// The tones beside the real logger: its signals go to a WAV file on a FIFO
// that takes nothing until the test reads it, so the triple beep of a commit
// is held in its first few milliseconds while the test looks at the screen.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/logger_pty.h"
#include "tests/support/wav_recording.h"

namespace e2e {

using namespace test_support;  // the shared test support as this folder's own
namespace {

using TonesTest = LoggerTest;

// F1 shows the logged contact and the keys typed after it while the beep
// has not got past the file's first page; the beep then comes whole.
TEST_F(TonesTest, TheFormShowsTheCommitAndTheNextKeysWhileTheBeepSounds) {
  RecordingFifo fifo(dir / "tones.wav");
  ASSERT_NO_FATAL_FAILURE(startAtForm({{"TARVIK_SOUND", "wav:" + fifo.path().string()}}));
  ASSERT_NO_FATAL_FAILURE(typeContact({"dl1aaa", "DL1AAA", "59", "59001", "jo62qn", "JO62QN"}, 1));
  pty->write(keys::kF1);
  pty->write("ok1bbb");
  ASSERT_TRUE(pty->waitForTextAt(27, 3, "DL1AAA           59001   59001   JO62QN       5"));
  ASSERT_TRUE(pty->waitForTextAt(8, 22, "Laufende Nummer : 002"));
  ASSERT_TRUE(pty->waitForTextAt(18, 21, "OK1BBB"));
  EXPECT_EQ(pty->textAt(27, kCallRow, 6), "      ");  // the form is empty for the next contact
  EXPECT_NE(readFile(dir / "juni.log").find("DL1AAA"), std::string::npos);

  std::string bytes;
  std::thread reader([&] { bytes = fifo.drain(20s); });
  pty->write(keys::kAltF10);
  EXPECT_EQ(pty->waitExit(20s), 0);
  reader.join();
  const auto segs = toneSegments(wavSamples(bytes));
  ASSERT_GE(segs.size(), 5u);
  EXPECT_TRUE(isTripleBeep(segs, segs.size() - 5));
}

}  // namespace
}  // namespace e2e
