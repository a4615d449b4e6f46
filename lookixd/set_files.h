// The files of a set, each read whole, once, through the file-system seam.
// What the set check looks at and what the server answers from are these
// same bytes, so a file replaced or rewritten on disk meanwhile can never
// come between the two.
#pragma once

#include <memory>
#include <string>

#include "base/file_system.h"

namespace dix::lookixd {

struct SetFile {
  std::string path;  ///< empty: not served
  /// The file's bytes; one more than its kind's limit when it is larger.
  std::shared_ptr<const std::string> bytes;
  FileInfo info;  ///< what the open file was
};

struct SetFiles {
  SetFile dictionary;
  SetFile forward;
  SetFile reverse;
  /// The frequency file beside the dictionary; no path when there is none.
  SetFile frequencies;
};

/// Reads `dictionary`, the indexes that are not empty names and the
/// frequency file beside the dictionary, when there is one. Throws
/// Failure ("LOOKIXD: reason") when one cannot be opened or read.
SetFiles ReadSetFiles(FileSystem& fs, const std::string& dictionary, const std::string& forward,
                      const std::string& reverse);

/// Whether a path of `files` names another file now than the one read.
bool ChangedSince(FileSystem& fs, const SetFiles& files);

/// Tells sets apart by their bytes: the same for the same bytes.
std::string BytesIdentity(const SetFiles& files);

}  // namespace dix::lookixd
