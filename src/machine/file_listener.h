#pragma once
// Who hears of the files the machine writes: the page keeps its layout
// files in the browser's storage as well, and copies each one there once the
// program has written it. Told only of a file put in place whole; a replay,
// which answers from its journal and never touches the disk, tells nothing.
#include <filesystem>

namespace brindell {

class FileListener {
 public:
  virtual ~FileListener() = default;
  virtual void written(const std::filesystem::path& file) = 0;
};

}  // namespace brindell
