// A CUPS server of the test's own for the end-to-end printing tests: the
// shared cupsd (tests/support/cups_daemon.h) with a queue on the PDF printer
// (cups-pdf) whose files land in the server's folder. cups-pdf's backend runs
// only as root and reads its settings from /etc/cups/cups-pdf-NAME.conf, so
// the server writes that file under a name of its own and removes it again.
// Every wait has a deadline; cupsd dies with the test.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/cups_daemon.h"
#include "tests/support/scratch_dir.h"

namespace e2e {

class CupsServer : public test_support::CupsDaemon {
 public:
  // Why the server cannot run here; none when it can.
  static std::optional<std::string> missing() {
    for (const char* tool :
         {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/lib/cups/backend/cups-pdf",
          "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd", "/usr/bin/pdftotext", "/usr/bin/pdfinfo"}) {
      if (access(tool, F_OK) != 0)
        return std::string(tool) + " missing (Debian packages cups, printer-driver-cups-pdf, poppler-utils)";
    }
    if (geteuid() != 0) return std::string("the PDF printer's backend runs only as root");
    if (access("/etc/cups", W_OK) != 0) return std::string("/etc/cups is not writable");
    return std::nullopt;
  }

  explicit CupsServer(const test_support::ScratchDir& dir)
      : CupsDaemon(dir), tag_("tarvik" + std::to_string(getpid()) + "x" + std::to_string(++instances())) {
    // The PDF printer's output and spool; its files are written as another user.
    for (const char* sub : {"pdf", "pdfspool"}) std::filesystem::create_directory(folder() / sub);
    std::filesystem::permissions(folder() / "pdf", std::filesystem::perms(0777));
    const std::string d = folder().string();
    std::ofstream(pdfSettings()) << "Out " << d << "/pdf\nAnonDirName " << d << "/pdf\nSpool " << d
                                 << "/pdfspool\nLog " << d << "/log\nLabel 1\nGrp root\nUserUMask 0000\n";
  }

  // The settings go before cupsd stops.
  ~CupsServer() { std::filesystem::remove(pdfSettings()); }

  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  static constexpr const char* kPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

  // The PDF printer as queue `name` on paper `pageSize` (A4, Letter), with
  // its driver or another one for it.
  int addPdfQueue(const std::string& name, const std::string& pageSize,
                  const std::string& driver = kPdfDriver) const {
    return tool("lpadmin",
                {"-p", name, "-E", "-v", "cups-pdf:/" + tag_, "-P", driver, "-o", "PageSize=" + pageSize});
  }

  // Prints `file` on queue `name` with the job options `options`, as lp does.
  int printFile(const std::string& name, const std::filesystem::path& file,
                const std::vector<std::string>& options) const {
    std::vector<std::string> argv = {"/usr/bin/lp", "-h", socket(), "-d", name};
    for (const std::string& option : options) argv.insert(argv.end(), {"-o", option});
    argv.push_back(file.string());
    return test_support::waitChild(test_support::spawnChild(argv, folder() / "tools.out"),
                                   Clock::now() + kDeadline);
  }

  // The PDF files made so far, in the order of their jobs.
  std::vector<std::filesystem::path> pdfs() const {
    std::vector<std::pair<int, std::filesystem::path>> jobs;
    for (const auto& entry : std::filesystem::directory_iterator(folder() / "pdf")) {
      // Named "TITLE-job_N.pdf".
      const std::string name = entry.path().stem().string();
      const std::size_t job = name.rfind("job_");
      if (entry.path().extension() == ".pdf" && job != std::string::npos)
        jobs.emplace_back(std::stoi(name.substr(job + 4)), entry.path());
    }
    std::sort(jobs.begin(), jobs.end());
    std::vector<std::filesystem::path> files;
    files.reserve(jobs.size());
    for (auto& job : jobs) files.push_back(job.second);
    return files;
  }

  // Waits until `count` PDF files are complete (their jobs are done).
  bool waitForPdfs(std::size_t count, std::chrono::seconds within = kDeadline) const {
    const auto deadline = Clock::now() + within;
    while (Clock::now() < deadline) {
      if (pdfs().size() >= count && jobsDone()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The server's log, the tools' output and what the PDF printer made.
  std::string log() const {
    std::string text = CupsDaemon::log() + "PDF files:";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder() / "pdf"))
      text += " " + entry.path().lexically_relative(folder() / "pdf").string();
    return text + "\n";
  }

 private:
  static int& instances() {
    static int count = 0;
    return count;
  }

  std::filesystem::path pdfSettings() const { return "/etc/cups/cups-pdf-" + tag_ + ".conf"; }

  // No job of the server is still pending or printing.
  bool jobsDone() const {
    const std::filesystem::path out = folder() / "lpstat.out";
    std::filesystem::remove(out);
    const int status = test_support::waitChild(
        test_support::spawnChild({"/usr/bin/lpstat", "-h", socket(), "-o"}, out), Clock::now() + kDeadline);
    return status == 0 && test_support::readFile(out).empty();
  }

  std::string tag_;
};

}  // namespace e2e
