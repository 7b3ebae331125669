// What writing a file whole is on every system; each system's own side
// (output_file_posix.cpp, output_file_windows.cpp) opens, replaces and syncs.
#include "system/output_file.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace brindell {

namespace {
constexpr std::size_t kBufferBytes = 64 * 1024;
}  // namespace

// ".NAME.Xk3v9QaZ.saving": hidden, so no listing shows one that a kill
// leaves, and never the same for two savers.
std::string OutputFile::scratchName(const std::string& leaf, std::mt19937& random) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string name = "." + leaf.substr(0, 200) + ".";  // room for the rest within a name's 255 bytes
  for (int i = 0; i < 8; ++i) name += kLetters[pick(random)];
  return name + ".saving";
}

bool OutputFile::write(const void* data, std::size_t size) {
  if (fd_ < 0) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return buffer_.size() < kBufferBytes || flushBuffer();
}

bool OutputFile::fail(Fault fault, int error, std::string reason) {
  fault_ = fault;
  error_ = error;
  reason_ = reason.empty() ? std::strerror(error) : std::move(reason);
  discard();
  return false;
}

}  // namespace brindell
