#include "base/console_placement.h"

namespace dix {

void KeepConsoleOffOutput(FileSystem& fs, const std::string& output_path, Console& console) {
  if (console.fd() < 0) return;
  const FileInfo output = fs.Stat(output_path);
  // A regular file is replaced whole, never written through the console's
  // descriptor.
  if (output.kind != FileKind::kOther) return;
  const FileInfo shown = BorrowDescriptor(console.fd())->Info();
  if (shown.kind == output.kind && shown.device == output.device && shown.inode == output.inode) {
    console.MoveTo(2);
  }
}

}  // namespace dix
