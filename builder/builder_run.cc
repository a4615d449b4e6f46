#include "builder/builder_run.h"

#include "builder/final_index.h"
#include "builder/join.h"

namespace dix {

BuilderRun::BuilderRun(const BuilderValues& values, FileSystem& fs, BlockAllocator& allocator,
                       Console& console, bool verbose)
    : values_(values),
      console_(console),
      table_(values.table_entries()),
      store_(values, allocator, console),
      temporaries_(values, fs, console, table_, verbose) {
  store_.set_spill_target(&temporaries_);
}

void BuilderRun::WriteIndex(AtomicOutput& index, const int32_t* first_entries) {
  FinalIndexWriter writer(values_, index.file(), table_);
  if (temporaries_.count() > 0) {
    temporaries_.Spill(store_);
    Join(values_, temporaries_, first_entries, writer, console_);
  } else {
    WriteDirect(store_, first_entries, writer, console_);
  }
  // The temporary files go only once the index they fed is safely in place.
  index.Commit();
  temporaries_.RemoveAll();
}

}  // namespace dix
