#pragma once
// A limit on the size of the files this process writes, for the tests of a
// full disk: it holds for root too, where permissions do not.
#include "support/posix_only.h"
#if BRINDELL_POSIX
#include <signal.h>
#include <sys/resource.h>

namespace brindell::testing {

// Files may grow to `bytes` while it lasts: a write past that fails (EFBIG).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, old_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldSignal_)(int) = nullptr;
};

}  // namespace brindell::testing
#endif
