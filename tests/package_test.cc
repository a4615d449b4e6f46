// The Debian package, made by cpack from this build directory and unpacked
// with dpkg-deb into a scratch root: it holds every program with its manual
// page, depends on the packages that provide the libraries its files need,
// and each program runs from the unpacked root and writes what the build
// tree's program writes.
#ifdef DIX_CPACK_PATH

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace dix::test {
namespace {

namespace fs = std::filesystem;

/// The full path of `name` found on PATH, or "".
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The package names in a list like Depends ("a (>= 1), b | c") or like
/// dpkg-query's owners ("a:amd64, b"), without versions and architectures.
std::set<std::string> PackageNames(const std::string& list) {
  std::set<std::string> names;
  std::string item;
  std::istringstream items(list);
  while (std::getline(items, item, ',')) {
    std::istringstream alternatives(item);
    for (std::string alternative; std::getline(alternatives, alternative, '|');) {
      std::istringstream words(alternative);
      std::string name;
      if (words >> name) names.insert(name.substr(0, name.find(':')));
    }
  }
  return names;
}

bool IsElf(const fs::path& file) {
  return fs::is_regular_file(file) && ReadFile(file.string())
                                              .compare(0, 4,
                                                       "\x7f"
                                                       "ELF") == 0;
}

/// What a program of the package is run on: the arguments, and the files it
/// writes, compared with those of the build tree's program.
struct Run {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::string> outputs;
};

// In a directory holding the sample dictionary NUVRA.DIC with its indexes
// WORDIX.DIC and HANZIX.DIC, and a UTF-8 dictionary sample.u8; in a UTF-8
// locale.
const std::vector<Run> kRuns = {
    {"WORDIX", {"NUVRA.DIC", "out.idx"}, {"out.idx"}},
    {"HANZIX", {"NUVRA.DIC", "out.idx"}, {"out.idx"}},
    {"LOOKIX", {"word", "water", "NUVRA.DIC", "WORDIX.DIC"}, {}},
    {"LOOKIX", {"hanzi", "中", "NUVRA.DIC", "HANZIX.DIC"}, {}},
    {"LOOKIX", {"check", "NUVRA.DIC", "WORDIX.DIC", "HANZIX.DIC"}, {}},
    {"DICCONV", {"sample.u8", "out.dic"}, {"out.dic"}},
    {"LOOKIXD", {"--help"}, {}},
};

class Package {
 public:
  /// Makes the package and unpacks it; on failure says why in `error`.
  Package() {
    const std::string out = dir_ / "out";
    ProgramResult made = RunProgram(
        DIX_CPACK_PATH, {"-G", "DEB", "--config", DIX_BUILD_DIR "/CPackConfig.cmake", "-B", out},
        dir_.path());
    if (made.status != 0) {
      error = "cpack failed:\n" + made.output;
      return;
    }
    for (const auto& entry : fs::directory_iterator(out)) {
      if (entry.path().extension() == ".deb") deb = entry.path().string();
    }
    if (deb.empty()) {
      error = "cpack made no .deb:\n" + made.output;
      return;
    }
    root = dir_ / "root";
    ProgramResult unpacked = RunProgram(FindOnPath("dpkg-deb"), {"-x", deb, root}, dir_.path());
    if (unpacked.status != 0) error = "dpkg-deb -x failed:\n" + unpacked.output;
  }

  std::string deb;
  std::string root;
  std::string error;

 private:
  ScratchDir dir_;
};

/// Why the package cannot be made here, or "".
std::string MissingTool() {
  for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"}) {
    if (FindOnPath(tool).empty()) return std::string(tool) + " is not installed (Debian dpkg-dev)";
  }
  return "";
}

/// The programs in the unpacked package's usr/bin.
std::vector<std::string> PackagedPrograms(const Package& package) {
  return ListDir(package.root + "/usr/bin");
}

void ExpectEveryProgramAndPage(const Package& package) {
  for (const std::string& program : PackagedPrograms(package)) {
    EXPECT_TRUE(Exists(package.root + "/usr/share/man/man1/" + program + ".1"))
        << program << " is packed without its manual page";
  }
  for (const auto& entry : fs::directory_iterator(DIX_MAN_DIR)) {
    const std::string ext = entry.path().extension().string();
    if (ext.size() != 2 || ext[1] < '1' || ext[1] > '9') continue;
    const std::string page = entry.path().filename().string();
    EXPECT_TRUE(Exists(package.root + "/usr/share/man/man" + ext.substr(1) + "/" + page))
        << "man/" << page << " is not in the package";
  }
}

void ExpectDependsOnEveryNeededLibrary(const Package& package) {
  const std::string objdump = FindOnPath("objdump");
  const std::string dpkg_query = FindOnPath("dpkg-query");
  if (objdump.empty() || dpkg_query.empty()) {
    ADD_FAILURE() << "objdump and dpkg-query are needed to check the dependencies";
    return;
  }
  ProgramResult field = RunProgram(FindOnPath("dpkg-deb"), {"-f", package.deb, "Depends"}, "/");
  ASSERT_EQ(field.status, 0) << field.output;
  const std::set<std::string> depends = PackageNames(field.output);

  std::set<std::string> shipped, needed;
  for (const auto& entry : fs::recursive_directory_iterator(package.root)) {
    if (!IsElf(entry.path())) continue;
    shipped.insert(entry.path().filename().string());
    ProgramResult headers = RunProgram(objdump, {"-p", entry.path().string()}, "/");
    ASSERT_EQ(headers.status, 0) << headers.output;
    for (const std::string& line : Lines(headers.output)) {
      std::istringstream words(line);
      std::string tag, soname;
      if (words >> tag >> soname && tag == "NEEDED") needed.insert(soname);
    }
  }
  ASSERT_FALSE(shipped.empty()) << "no program or library in the package";
  for (const std::string& soname : needed) {
    if (shipped.count(soname)) continue;
    ProgramResult owners = RunProgram(dpkg_query, {"-S", "*/" + soname}, "/");
    bool named = false;
    for (const std::string& line : Lines(owners.output)) {
      size_t end = line.find(": /");
      if (end == std::string::npos) continue;  // a diversion or a message
      for (const std::string& owner : PackageNames(line.substr(0, end))) {
        named = named || depends.count(owner) > 0;
      }
    }
    EXPECT_TRUE(named) << "Depends (" << field.output << ") names no package providing " << soname
                       << ":\n"
                       << owners.output;
  }
}

void ExpectProgramsRunFromTheRoot(const Package& package) {
  ScratchDir dir;
  const std::string ready = dir / "ready";
  fs::create_directory(ready);
  fs::copy_file(DIX_EXAMPLES "/NUVRA.DIC", ready + "/NUVRA.DIC");
  fs::copy_file(DIX_FIXTURES "/dicconv/sample.u8", ready + "/sample.u8");
  ASSERT_EQ(RunProgram(WordixPath(), {}, ready).status, 0);
  ASSERT_EQ(RunProgram(HanzixPath(), {}, ready).status, 0);

  auto in_utf8 = [] { ::setenv("LC_ALL", "C.UTF-8", 1); };
  // Libraries of the package come from the root too, not from the system.
  const std::string library_path = package.root + "/usr/lib";
  auto from_root = [&library_path, &in_utf8] {
    in_utf8();
    ::setenv("LD_LIBRARY_PATH", library_path.c_str(), 1);
  };

  std::set<std::string> tried;
  int number = 0;
  for (const Run& run : kRuns) {
    const std::string packaged = package.root + "/usr/bin/" + run.program;
    if (!Exists(packaged)) {
      ADD_FAILURE() << run.program << " is not in the package";
      continue;
    }
    tried.insert(run.program);
    const std::string where = std::to_string(++number);
    const std::string mine = dir / ("package" + where), theirs = dir / ("tree" + where);
    fs::copy(ready, mine);
    fs::copy(ready, theirs);
    ProgramResult got = RunProgram(packaged, run.args, mine, from_root);
    ProgramResult want = RunProgram(DIX_PROGRAM_DIR "/" + run.program, run.args, theirs, in_utf8);
    SCOPED_TRACE(run.program + " " + run.args.front());
    EXPECT_EQ(got.status, 0) << got.output;
    EXPECT_EQ(got.status, want.status);
    EXPECT_EQ(got.output, want.output);
    for (const std::string& output : run.outputs) {
      ASSERT_TRUE(Exists(mine + "/" + output)) << got.output;
      EXPECT_EQ(ReadFile(mine + "/" + output), ReadFile(theirs + "/" + output)) << output;
    }
  }
  for (const std::string& program : PackagedPrograms(package)) {
    EXPECT_TRUE(tried.count(program))
        << "the package ships " << program << ", which no run of this test tries (add it to kRuns)";
  }
}

#ifdef DIX_PACKAGED_LIBDIR
// The developer files, installed for /usr: the pkg-config file names it.
void ExpectTheLibraryForDevelopers(const Package& package) {
  const std::string usr = package.root + "/usr/";
  const std::string libdir = usr + DIX_PACKAGED_LIBDIR;
  for (const std::string& file :
       {usr + "include/dixread.h", libdir + "/libdixread.a", libdir + "/libdixread.so",
        libdir + "/cmake/dixread/dixreadConfig.cmake", libdir + "/pkgconfig/dixread.pc"}) {
    EXPECT_TRUE(Exists(file)) << file << " is not in the package";
  }
  const std::string pc = libdir + "/pkgconfig/dixread.pc";
  if (Exists(pc)) {
    EXPECT_EQ(ReadFile(pc).rfind("prefix=/usr\n", 0), 0u) << ReadFile(pc);
  }
}
#endif

TEST(PackageTest, DebianPackageHoldsEveryProgramAndRunsFromAnUnpackedRoot) {
  const std::string missing = MissingTool();
  if (!missing.empty()) GTEST_SKIP() << missing;
  Package package;
  ASSERT_EQ(package.error, "");
  ExpectEveryProgramAndPage(package);
  ExpectDependsOnEveryNeededLibrary(package);
  ExpectProgramsRunFromTheRoot(package);
#ifdef DIX_PACKAGED_LIBDIR
  ExpectTheLibraryForDevelopers(package);
#endif
}

}  // namespace
}  // namespace dix::test

#endif  // DIX_CPACK_PATH
