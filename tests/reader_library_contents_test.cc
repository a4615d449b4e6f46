// The reader library as it is installed holds reading only: no object of the
// builders' libraries is in the static archive, and none of their functions
// is defined in the static or the shared library. The builders' objects and
// functions are read from their own archives, so a file that moves into the
// builders' code is covered without a list to keep here. And the shared
// library exports exactly what the Debian symbols file names, so that a new
// function cannot ship with a dependency too weak for the programs using it.
#ifdef DIX_READER_ARCHIVE

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace dix::test {
namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

/// The member names of a static archive.
std::set<std::string> Members(const std::string& archive) {
  ProgramResult listed = RunProgram(DIX_AR, {"t", archive}, "/");
  EXPECT_EQ(listed.status, 0) << listed.output;
  std::vector<std::string> lines = Split(listed.output, '\n');
  return {lines.begin(), lines.end()};
}

/// The (mangled) names of the functions and data `file` defines, with nm's
/// type letter among `types`; local ones too when the symbol table has them.
std::set<std::string> Defined(const std::string& file, const std::string& types) {
  ProgramResult listed = RunProgram(DIX_NM, {"--defined-only", file}, "/");
  EXPECT_EQ(listed.status, 0) << listed.output;
  std::set<std::string> names;
  for (const std::string& line : Split(listed.output, '\n')) {
    std::istringstream words(line);
    std::string address, type, name;
    if (words >> address >> type >> name && type.size() == 1 &&
        types.find(type[0]) != std::string::npos) {
      names.insert(name);
    }
  }
  return names;
}

struct BuilderCode {
  std::set<std::string> objects;
  std::set<std::string> symbols;  ///< strong and global: defined there alone
};

BuilderCode ReadBuilderCode() {
  BuilderCode code;
  for (const std::string& archive : Split(DIX_BUILDER_ARCHIVES, ':')) {
    for (const std::string& member : Members(archive)) code.objects.insert(member);
    for (const std::string& name : Defined(archive, "TDB")) code.symbols.insert(name);
  }
  return code;
}

TEST(ReaderLibraryContentsTest, BuilderObjectsAreKnown) {
  // The builders' archives are where the code a reader must not carry lives;
  // if these are missing, the checks below would pass on an empty list.
  const BuilderCode builders = ReadBuilderCode();
  for (const char* object : {"wordix_run.cc.o", "hanzix_run.cc.o", "join.cc.o", "spill.cc.o",
                             "interrupt_cleanup.cc.o", "memory_reserve.cc.o"}) {
    EXPECT_TRUE(builders.objects.count(object)) << object << " is not in " DIX_BUILDER_ARCHIVES;
  }
  EXPECT_FALSE(builders.symbols.empty());
}

TEST(ReaderLibraryContentsTest, StaticArchiveHoldsNoBuilderObject) {
  const BuilderCode builders = ReadBuilderCode();
  const std::set<std::string> members = Members(DIX_READER_ARCHIVE);
  ASSERT_TRUE(members.count("dixread.cc.o")) << "not the reader's archive: " DIX_READER_ARCHIVE;
  for (const std::string& member : members) {
    EXPECT_FALSE(builders.objects.count(member)) << member << " is builder code";
  }
  for (const std::string& name : Defined(DIX_READER_ARCHIVE, "TtDdBb")) {
    EXPECT_FALSE(builders.symbols.count(name)) << name << " is builder code";
  }
}

TEST(ReaderLibraryContentsTest, SharedLibraryDefinesNoBuilderFunction) {
  const BuilderCode builders = ReadBuilderCode();
  // Hidden by the version script, a function stays in the symbol table as a
  // local one: both kinds count.
  const std::set<std::string> defined = Defined(DIX_READER_SHARED, "TtDdBb");
  ASSERT_TRUE(defined.count("dix_open")) << "no symbol table in " DIX_READER_SHARED;
  for (const std::string& name : defined) {
    EXPECT_FALSE(builders.symbols.count(name)) << name << " is builder code";
  }
}

/// The functions the symbols file names ("NAME@Base VERSION" lines).
std::set<std::string> SymbolsFileNames(const std::string& path) {
  std::set<std::string> names;
  for (const std::string& line : Split(ReadFile(path), '\n')) {
    if (line[0] != ' ') continue;  // the library's line, or a field
    std::istringstream words(line);
    std::string symbol;
    words >> symbol;
    names.insert(symbol.substr(0, symbol.find('@')));
  }
  return names;
}

TEST(ReaderLibraryContentsTest, SharedLibraryExportsWhatTheSymbolsFileNames) {
  ProgramResult listed = RunProgram(DIX_NM, {"-D", "--defined-only", DIX_READER_SHARED}, "/");
  ASSERT_EQ(listed.status, 0) << listed.output;
  std::set<std::string> exported;
  for (const std::string& line : Split(listed.output, '\n')) {
    std::istringstream words(line);
    std::string address, type, name;
    if (words >> address >> type >> name && type == "T") exported.insert(name);
  }
  ASSERT_TRUE(exported.count("dix_open")) << listed.output;
  const std::set<std::string> named = SymbolsFileNames(DIX_SYMBOLS_FILE);
  for (const std::string& name : exported) {
    EXPECT_TRUE(named.count(name))
        << name << " is exported but not in " DIX_SYMBOLS_FILE ": add \" " << name
        << "@Base VERSION\" with the version that first ships it";
  }
  for (const std::string& name : named) {
    EXPECT_TRUE(exported.count(name))
        << DIX_SYMBOLS_FILE " names " << name << ", which the library no longer exports";
  }
}

}  // namespace
}  // namespace dix::test

#endif  // DIX_READER_ARCHIVE
