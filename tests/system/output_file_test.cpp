/*
 * Checks that an output file keeps the old contents in place until commit, then replaces them
 * whole, and that pipes, devices and folders are written into or refused. Each use runs open,
 * write, commit, and after a failed step fault() and reason() tell what went wrong. The fixture
 * gives each test a fresh folder, so counting its entries shows whether a scratch file was left
 * behind.
 */
#include "system/output_file.h"

#include <gtest/gtest.h>

#include "support/posix_only.h"
#if BRINDELL_POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace brindell {
namespace {

namespace fs = std::filesystem;
using Others = OutputFile::Others;
using Fault = OutputFile::Fault;

// Reads to the end of the stream. On a named pipe that means blocking until a writer opens it and
// returning once the writing end is closed.
std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class Output : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing::freshFolder("brindell-output"); }
  void TearDown() override { fs::remove_all(dir); }
  std::size_t count() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }
  fs::path dir;
};

TEST_F(Output, AFileIsReplacedWholeAndCanBeGoneBackOver) {
  const std::string longest(250, 'L');  // its scratch name is cut to fit
  for (const std::string& name : {std::string("out.wav"), longest}) {
    // The temporary stream closes at the end of this statement, so "old" is on disk before open()
    // runs.
    std::ofstream(dir / name) << "old";
    OutputFile out;
    ASSERT_TRUE(out.open(dir / name, Others::WriteInto)) << out.reason();
    EXPECT_TRUE(out.seekable());
    EXPECT_TRUE(out.write("xxxx body", 9));
    // Goes back over the first four of the nine bytes: "xxxx body" becomes "head body".
    EXPECT_TRUE(out.writeAt(0, "head", 4));
    EXPECT_EQ(contents(dir / name), "old");  // nothing shows until it is all there
    EXPECT_TRUE(out.commit()) << out.reason();
    EXPECT_EQ(contents(dir / name), "head body");
    // Clears the folder so that only "keep" is left for the count at the end.
    fs::remove(dir / name);
  }
  // Dropped, or never committed: the old file stays and no scratch file.
  std::ofstream(dir / "keep") << "old";
  {
    OutputFile out;
    ASSERT_TRUE(out.open(dir / "keep", Others::Refuse));
    out.write("new", 3);
  }
  EXPECT_EQ(contents(dir / "keep"), "old");
  EXPECT_EQ(count(), 1u);
}

#if BRINDELL_POSIX
TEST_F(Output, WhatIsNotAFileIsWrittenIntoAsItIsOrRefused) {
  const fs::path pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  std::string heard;
  // The reader needs its own thread, since opening a pipe to read blocks until the writer below
  // opens it.
  std::thread listener([&] { heard = contents(pipe); });
  {
    OutputFile out;
    ASSERT_TRUE(out.open(pipe, Others::WriteInto)) << out.reason();
    EXPECT_FALSE(out.seekable());
    EXPECT_TRUE(out.write("through the pipe", 16));
    EXPECT_TRUE(out.commit());
  }
  // The thread assigns heard, so it must finish before heard is read.
  listener.join();
  EXPECT_EQ(heard, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(pipe));

  const fs::path lonely = dir / "lonely";  // a pipe no one reads: refused, never waited on for ever
  ASSERT_EQ(::mkfifo(lonely.c_str(), 0644), 0);
  struct Case {
    fs::path path;
    Others others;
    Fault fault;
  } cases[] = {
      {lonely, Others::WriteInto, Fault::Create},
      {"/dev/full", Others::WriteInto, Fault::Write},  // the disk is full: said, not passed over
      {pipe, Others::Refuse, Fault::Create},
      {"/dev/null", Others::Refuse, Fault::Create},
      {dir, Others::WriteInto, Fault::Create},
      {dir / "no" / "folder", Others::WriteInto, Fault::Create},
      {"", Others::WriteInto, Fault::Create},
  };
  for (const auto& c : cases) {
    OutputFile out;
    // The chain stops at the first step that fails. A full device may report its error at the
    // write or only at the commit, and either will do here.
    const bool ok = out.open(c.path, c.others) && out.write("x", 1) && out.commit();
    EXPECT_FALSE(ok) << c.path;
    EXPECT_EQ(out.fault(), c.fault) << c.path;
    EXPECT_FALSE(out.reason().empty()) << c.path;
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  // Just the two pipes: no scratch file, and no folder made for the path under "no".
  EXPECT_EQ(count(), 2u);
}
#else
BRINDELL_POSIX_ONLY(TEST_F, Output, WhatIsNotAFileIsWrittenIntoAsItIsOrRefused, "named pipes and /dev/full")
#endif

}  // namespace
}  // namespace brindell
