#pragma once
// What only POSIX has (named pipes, owners and modes, a limit on the size of
// the files a process writes, links in a shared folder): a test of it is
// built there alone. On Windows it is still listed, and skips saying why.
#include <gtest/gtest.h>

#if defined(_WIN32)
#define BRINDELL_POSIX 0
#else
#define BRINDELL_POSIX 1
#endif

#define BRINDELL_POSIX_ONLY(kind, suite, name, why) \
  kind(suite, name) { GTEST_SKIP() << "POSIX only: " << (why); }
