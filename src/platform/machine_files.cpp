// Memory-image files: a 7-byte header (marker, segment and offset words,
// payload length) and the payload, little-endian words.
#include <array>
#include <cctype>
#include <fstream>
#include <vector>

#include "platform/machine.h"

namespace brindell {

namespace {

constexpr std::size_t kHeaderBytes = 7;
constexpr unsigned char kMarker = 0xFD;

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

// The program's files come from a PC whose names ignore case; on a file
// system that tells case apart, an existing file of any case is found.
std::filesystem::path Machine::resolve(std::string_view name) const {
  namespace fs = std::filesystem;
  const fs::path wanted = folder_ / fs::path(name);
  std::error_code ec;
  if (fs::exists(wanted, ec)) return wanted;
  const fs::path parent = wanted.parent_path();
  const std::string leaf = wanted.filename().string();
  for (const auto& entry : fs::directory_iterator(parent, ec)) {
    if (sameName(entry.path().filename().string(), leaf)) return entry.path();
  }
  return wanted;
}

void Machine::bload(std::string_view name, std::span<std::int16_t> dest, std::size_t start) {
  boundary();
  std::ifstream in(resolve(name), std::ios::binary);
  if (!in || std::filesystem::is_directory(resolve(name))) return fail(err::kFileNotFound);
  std::array<unsigned char, kHeaderBytes> header{};
  in.read(reinterpret_cast<char*>(header.data()), header.size());
  if (static_cast<std::size_t>(in.gcount()) < kHeaderBytes) return fail(err::kShortFile);
  const std::size_t length = header[5] | (static_cast<std::size_t>(header[6]) << 8);
  // Never write past the array: a payload that would is refused whole.
  if (start > dest.size() || length > (dest.size() - start) * 2) return fail(err::kShortFile);
  std::vector<unsigned char> payload(length);
  in.read(reinterpret_cast<char*>(payload.data()), static_cast<std::streamsize>(length));
  const auto got = static_cast<std::size_t>(in.gcount());
  // Bytes that were there are stored even when the file is short; an odd
  // count leaves the high byte of the last word it reaches.
  for (std::size_t k = 0; k < got; ++k) {
    auto word = static_cast<std::uint16_t>(dest[start + k / 2]);
    word = (k % 2) ? static_cast<std::uint16_t>((word & 0x00ff) | (payload[k] << 8))
                   : static_cast<std::uint16_t>((word & 0xff00) | payload[k]);
    dest[start + k / 2] = static_cast<std::int16_t>(word);
  }
  if (got < length) fail(err::kShortFile);
}

void Machine::bsave(std::string_view name, std::span<const std::int16_t> src, std::size_t start,
                    std::size_t bytes) {
  boundary();
  namespace fs = std::filesystem;
  if (start > src.size() || bytes > (src.size() - start) * 2 || bytes > 0xffff) return fail(err::kIllegalCall);
  std::vector<unsigned char> data{kMarker, 0, 0, 0, 0, static_cast<unsigned char>(bytes & 0xff),
                                  static_cast<unsigned char>(bytes >> 8)};
  for (std::size_t k = 0; k < bytes; ++k) {
    const auto word = static_cast<std::uint16_t>(src[start + k / 2]);
    data.push_back(static_cast<unsigned char>((k % 2) ? word >> 8 : word & 0xff));
  }
  // Write beside the target, then rename over it: a failed save never
  // damages the file that was there.
  const fs::path target = resolve(name);
  const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".saving");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return fail(err::kFileAccess);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      return fail(err::kDiskFull);
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    fail(err::kFileAccess);
  }
}

}  // namespace brindell
