// The reader library as it is installed holds reading only: no object of the
// builders' libraries is in the static archive, and none of their functions
// is defined in the static or the shared library. The builders' objects and
// functions are read from their own archives, so a file that moves into the
// builders' code is covered without a list to keep here. And the shared
// library exports exactly what the Debian symbols file names, so that a new
// function cannot ship with a dependency too weak for the programs using it;
// LOOKIX and LOOKIXD use it rather than a copy of its code.
#ifdef DIX_READER_ARCHIVE

#include <gtest/gtest.h>

#include <regex>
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

struct SymbolsFile {
  std::set<std::string> names;  ///< "NAME@Base VERSION" lines: the C API
  std::string cxx_pattern;      ///< the (c++|regex) line: the C++ inside
};

SymbolsFile ReadSymbolsFile(const std::string& path) {
  SymbolsFile file;
  const std::string cxx = "(c++|regex)\"";
  for (const std::string& line : Split(ReadFile(path), '\n')) {
    if (line[0] != ' ') continue;  // the library's line, a template or a field
    std::istringstream words(line);
    std::string symbol;
    words >> symbol;
    if (symbol.rfind(cxx, 0) == 0) {
      file.cxx_pattern = symbol.substr(cxx.size(), symbol.rfind('"') - cxx.size());
    } else {
      file.names.insert(symbol.substr(0, symbol.find('@')));
    }
  }
  return file;
}

/// The functions `file` exports, as nm -D lists them; demangled with -C.
std::set<std::string> Exported(const std::string& file, bool demangle) {
  std::vector<std::string> args = {"-D", "--defined-only", "--format=posix"};
  if (demangle) args.push_back("-C");
  args.push_back(file);
  ProgramResult listed = RunProgram(DIX_NM, args, "/");
  EXPECT_EQ(listed.status, 0) << listed.output;
  std::set<std::string> names;
  for (const std::string& line : Split(listed.output, '\n')) {
    // NAME TYPE VALUE SIZE; a demangled name holds blanks.
    const size_t type_at = line.rfind(" T ");
    if (type_at != std::string::npos) names.insert(line.substr(0, type_at));
  }
  return names;
}

TEST(ReaderLibraryContentsTest, SharedLibraryExportsWhatTheSymbolsFileNames) {
  const SymbolsFile symbols = ReadSymbolsFile(DIX_SYMBOLS_FILE);
  std::set<std::string> c_api;
  for (const std::string& name : Exported(DIX_READER_SHARED, false)) {
    if (name.rfind("_Z", 0) != 0) c_api.insert(name);
  }
  ASSERT_TRUE(c_api.count("dix_open")) << "nothing exported by " DIX_READER_SHARED;
  for (const std::string& name : c_api) {
    EXPECT_TRUE(symbols.names.count(name))
        << name << " is exported but not in " DIX_SYMBOLS_FILE ": add \" " << name
        << "@Base VERSION\" with the version that first ships it";
  }
  for (const std::string& name : symbols.names) {
    EXPECT_TRUE(c_api.count(name))
        << DIX_SYMBOLS_FILE " names " << name << ", which the library no longer exports";
  }
  // The C++ inside is exported for the project's programs only, every
  // function of it under the pattern that gives them an exact dependency.
  ASSERT_FALSE(symbols.cxx_pattern.empty()) << "no (c++|regex) line in " DIX_SYMBOLS_FILE;
  const std::regex pattern(symbols.cxx_pattern);
  size_t cxx = 0;
  for (const std::string& name : Exported(DIX_READER_SHARED, true)) {
    if (name.rfind("dix_", 0) == 0) continue;
    ++cxx;
    EXPECT_TRUE(std::regex_search(name + "@Base", pattern))
        << name << " is exported but not under " << symbols.cxx_pattern;
  }
  EXPECT_GT(cxx, 0u) << "the library exports none of its C++ inside";
}

#ifdef DIX_READER_OBJECTS
// LOOKIX and LOOKIXD load the shared library and hold none of its code: no
// function or data the reader's own objects define (strongly) is defined in
// them again. The reader's objects are read from its archive, so a file
// the library gains is covered without a list here.
TEST(ReaderLibraryContentsTest, ProgramsLoadTheSharedLibraryInsteadOfACopy) {
  const std::set<std::string> reader = Defined(DIX_READER_OBJECTS, "TDBR");
  ASSERT_TRUE(reader.count("dix_open")) << "not the reader's archive: " DIX_READER_OBJECTS;
  for (const char* program : {DIX_LOOKIX_PATH, DIX_LOOKIXD_PATH}) {
    ProgramResult dynamic = RunProgram(DIX_READELF, {"-d", program}, "/");
    ASSERT_EQ(dynamic.status, 0) << dynamic.output;
    EXPECT_NE(dynamic.output.find("Shared library: [libdixread.so.1]"), std::string::npos)
        << program << " does not load libdixread.so.1:\n"
        << dynamic.output;
    size_t copied = 0;
    for (const std::string& name : Defined(program, "TtDdBbRr")) {
      if (reader.count(name) && copied++ < 10) ADD_FAILURE() << program << " carries " << name;
    }
    EXPECT_EQ(copied, 0u) << program << " carries that many functions of the reader library";
  }
}
#endif

}  // namespace
}  // namespace dix::test

#endif  // DIX_READER_ARCHIVE
