// The README's "Source layout" against the tree: every folder it names is
// there, and every top-level folder of the tree is named in it, so that the
// section cannot fall behind a move.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "tests/test_support.h"

namespace dix::test {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(DIX_EXAMPLES).parent_path();

// The text of the README's section `title`, up to the next section.
std::string Section(const std::string& readme, const std::string& title) {
  const std::string heading = "\n## " + title + "\n";
  const size_t start = readme.find(heading);
  if (start == std::string::npos) return "";
  const size_t end = readme.find("\n## ", start + heading.size());
  return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The folders `text` names: the `quoted` words that end in "/".
std::set<std::string> NamedFolders(const std::string& text) {
  std::set<std::string> folders;
  for (size_t open = text.find('`'); open != std::string::npos; open = text.find('`', open)) {
    const size_t close = text.find('`', open + 1);
    if (close == std::string::npos) break;
    const std::string word = text.substr(open + 1, close - open - 1);
    if (!word.empty() && word.back() == '/') folders.insert(word);
    open = close + 1;
  }
  return folders;
}

// The top-level folders of the tree, as "name/": those git tracks files in
// when the tree is a clone, otherwise every folder but git's and a build's.
std::set<std::string> TopLevelFolders() {
  std::set<std::string> folders;
  if (fs::exists(kSourceRoot / ".git")) {
    const std::string command = "git -C '" + kSourceRoot.string() + "' ls-files";
    std::unique_ptr<FILE, int (*)(FILE*)> git(popen(command.c_str(), "r"), pclose);
    if (!git) return folders;
    char line[4096];
    while (std::fgets(line, sizeof line, git.get()) != nullptr) {
      const std::string path = line;
      const size_t slash = path.find('/');
      if (slash != std::string::npos) folders.insert(path.substr(0, slash + 1));
    }
    return folders;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(kSourceRoot)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name == ".git" || name == ".pc") continue;
    if (fs::exists(entry.path() / "CMakeCache.txt")) continue;  // a build
    folders.insert(name + "/");
  }
  return folders;
}

TEST(ReadmeLayoutTest, EveryFolderNamedIsThere) {
  const std::string layout =
      Section(ReadFile((kSourceRoot / "README.md").string()), "Source layout");
  ASSERT_FALSE(layout.empty()) << "README.md has no \"## Source layout\"";
  const std::set<std::string> named = NamedFolders(layout);
  ASSERT_FALSE(named.empty());
  for (const std::string& folder : named) {
    EXPECT_TRUE(fs::is_directory(kSourceRoot / folder))
        << "README.md's Source layout names " << folder << ", which is not in the tree";
  }
}

TEST(ReadmeLayoutTest, EveryTopLevelFolderIsNamed) {
  const std::set<std::string> named =
      NamedFolders(Section(ReadFile((kSourceRoot / "README.md").string()), "Source layout"));
  const std::set<std::string> folders = TopLevelFolders();
  ASSERT_TRUE(folders.count("reader/")) << "the tree's folders were not found";
  for (const std::string& folder : folders) {
    EXPECT_TRUE(named.count(folder))
        << folder << " is not in README.md's Source layout; say there what it holds";
  }
}

}  // namespace
}  // namespace dix::test
