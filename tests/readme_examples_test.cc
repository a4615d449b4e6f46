// The sessions the README shows, run as a reader of it would run them: at
// a terminal, on the sample dictionary and its indexes built by the built
// builders. What the README says the programs print is what they print.
#ifdef DIX_LOOKIX_PATH

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/lookix_test_helpers.h"
#include "tests/terminal_run.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

/// What marks a session in the README: an HTML comment, unseen on the page,
/// right before the indented block.
constexpr const char* kMarker = "tests/readme_examples_test.cc runs it";

struct Step {
  std::string command;  ///< after "$ "
  std::string screen;   ///< the lines after it, each with its line end
  int line = 0;         ///< in the README
};

/// The steps of every marked session of `readme`, in order.
std::vector<std::vector<Step>> Sessions(const std::string& readme) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < readme.size();) {
    const size_t end = readme.find('\n', at);
    lines.push_back(readme.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? readme.size() : end + 1;
  }
  std::vector<std::vector<Step>> sessions;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(kMarker) == std::string::npos) continue;
    std::vector<Step>& session = sessions.emplace_back();
    size_t k = i + 1;
    while (k < lines.size() && lines[k].empty()) ++k;
    for (; k < lines.size() && (lines[k].empty() || lines[k].rfind("    ", 0) == 0); ++k) {
      const std::string text = lines[k].empty() ? "" : lines[k].substr(4);
      if (text.rfind("$ ", 0) == 0) {
        session.push_back({text.substr(2), "", static_cast<int>(k + 1)});
      } else if (!session.empty()) {
        session.back().screen += text + "\n";
      }
    }
    // The blank lines that end the block are no output.
    for (Step& step : session) {
      while (step.screen.size() >= 2 && step.screen.substr(step.screen.size() - 2) == "\n\n") {
        step.screen.pop_back();
      }
    }
  }
  return sessions;
}

TEST(ReadmeExamplesTest, SessionsPrintWhatTheReadmeShows) {
  const std::string readme = ReadFile(std::string(DIX_EXAMPLES) + "/../README.md");
  const std::vector<std::vector<Step>> sessions = Sessions(readme);
  ASSERT_FALSE(sessions.empty()) << "no session marked \"" << kMarker << "\" in the README";
  const std::string lookix = DIX_LOOKIX_PATH;
  const std::string bin = lookix.substr(0, lookix.rfind('/'));
  const char* path = std::getenv("PATH");
  const std::vector<std::string> environment = {
      "PATH=" + bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"), "LC_ALL=C.UTF-8"};
  for (const std::vector<Step>& session : sessions) {
    ASSERT_FALSE(session.empty()) << "a marked session without a command";
    ScratchDir dir;
    lookix_test::BuildSample(dir);
    for (const Step& step : session) {
      const TerminalResult r = RunOnTerminal(step.command, dir.path(), environment);
      EXPECT_NE(r.status, -1) << step.command;
      EXPECT_EQ(r.screen, step.screen) << "README.md:" << step.line << ": $ " << step.command;
    }
  }
}

}  // namespace
}  // namespace dix::test

#endif  // DIX_LOOKIX_PATH
