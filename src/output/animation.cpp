/*
 * Turns a sequence of colour-number pictures into GIF bytes through giflib. A picture passes from
 * pending_, whose duration is unknown until a different one arrives, to ready_, which ends at
 * pending_.at, and from there to write(); finish() flushes whatever the two still hold. The
 * encoder is opened by the first writeImage(), which stores only what differs from canvas_, so
 * pictures have to be written in the order they are shown. A failed write sets failed_, after
 * which frame() ignores its input and finish() returns no bytes.
 */
#include "output/animation.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>
#include <tuple>
#include <utility>

#include "machine/palette.h"
#include "system/output_file.h"

namespace brindell {

namespace {

// The longest delay one frame can say; a picture shown longer is followed
// by frames that change nothing.
constexpr std::int64_t kLongestDelay = std::numeric_limits<std::uint16_t>::max();

// giflib's write callback; UserData is the pointer given to EGifOpen(), here bytes_. The exception
// is caught because it must not unwind through giflib's C code.
int appendBytes(GifFileType* gif, const GifByteType* data, int length) {
  try {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + length);
    return length;
  } catch (const std::bad_alloc&) {
    return 0;  // giflib takes a short write as a failure
  }
}

struct Rect {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive; empty when x1 < x0
  bool empty() const { return x1 < x0 || y1 < y0; }
};

// The output pixels along an axis that show source pixels from..to.
std::pair<int, int> shownBy(const std::vector<int>& map, int from, int to) {
  // The searches need map in ascending order, as nearestAxis() makes it. With map {0, 0, 1, 1},
  // source pixel 1 gives 2..3. With {1, 3}, a picture scaled down, source pixel 2 is not shown and
  // gives 1..0, which Rect counts as empty.
  const auto first = std::lower_bound(map.begin(), map.end(), from);
  const auto last = std::upper_bound(map.begin(), map.end(), to);
  return {static_cast<int>(first - map.begin()), static_cast<int>(last - map.begin()) - 1};
}

}  // namespace

FrameRect changedRect(std::span<const std::uint8_t> before, std::span<const std::uint8_t> now, FrameSize size) {
  const auto w = static_cast<std::size_t>(size.w);
  const auto differs = [&](int y) {
    return std::memcmp(before.data() + static_cast<std::size_t>(y) * w, now.data() + static_cast<std::size_t>(y) * w,
                       w) != 0;
  };
  int top = 0;
  while (top < size.h && !differs(top)) ++top;
  if (top == size.h) return {};
  // Row top is known to differ, so this scan stops there at the latest and needs no bound of its
  // own.
  int bottom = size.h - 1;
  while (!differs(bottom)) --bottom;
  int left = size.w, right = -1;
  // Each row is searched only outside the columns found so far, so left can only shrink and right
  // only grow. Row top differs somewhere, so both are set after the first pass.
  for (int y = top; y <= bottom; ++y) {
    const std::uint8_t* a = before.data() + static_cast<std::size_t>(y) * w;
    const std::uint8_t* b = now.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < left; ++x)
      if (a[x] != b[x]) {
        left = x;
        break;
      }
    for (int x = size.w - 1; x > right; --x)
      if (a[x] != b[x]) {
        right = x;
        break;
      }
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

// Runs when an Animation goes away with its encoder still open. Closing writes the GIF's last byte
// into bytes_, so bytes_ has to be declared before gif_ and thus outlive it.
void Animation::GifCloser::operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }

Animation::Animation(FrameSize source, FrameSize out, std::int64_t start)
    : source_(source),
      out_(out),
      start_(start),
      xs_(nearestAxis(source.w, out.w)),
      ys_(nearestAxis(source.h, out.h)),
      line_(static_cast<std::size_t>(std::max(out.w, 1))) {}

Animation::~Animation() = default;

// Rounds a moment, not a duration, to the nearest tick, so that differences add up without drift.
// With start 0, moments 25,000 and 50,000 become ticks 3 and 5: delays of 3 and 2, where rounding
// each duration alone would give 3 and 3.
std::int64_t Animation::ticks(std::int64_t at) const { return (at - start_ + kGifTickMicros / 2) / kGifTickMicros; }

void Animation::frame(std::span<const std::uint8_t> pixels, std::int64_t at) {
  if (failed_ || pixels.size() != static_cast<std::size_t>(source_.w) * static_cast<std::size_t>(source_.h)) return;
  if (pending_.pixels.empty()) {
    // The first picture counts from start_, whatever moment it came with.
    pending_ = {{pixels.begin(), pixels.end()}, start_};
    return;
  }
  if (std::equal(pixels.begin(), pixels.end(), pending_.pixels.begin())) return;
  at = std::max(at, pending_.at);
  // From tick 0, a picture at 14,999 microseconds is one tick later and replaces the pending one;
  // at 15,000 it is two ticks later and is kept. The replacement may equal ready_, and is then
  // written as a single unchanged pixel.
  if (ticks(at) - ticks(pending_.at) < kShortestGifTicks) {
    // Too short to show: this picture takes the last one's place and moment.
    pending_.pixels.assign(pixels.begin(), pixels.end());
    return;
  }
  if (!ready_.pixels.empty()) write(ready_.pixels, ticks(pending_.at) - ticks(ready_.at));
  // The old ready_ is written by now, so the swap gives its buffer to pending_ to be filled again.
  std::swap(ready_, pending_);
  pending_.pixels.assign(pixels.begin(), pixels.end());
  pending_.at = at;
}

std::vector<std::uint8_t> Animation::finish(std::int64_t end) {
  if (empty() || failed_) return {};
  end = std::max(end, pending_.at);
  // Only one picture was ever kept, so it lasts from the start to the end.
  if (ready_.pixels.empty()) {
    write(pending_.pixels, ticks(end) - ticks(pending_.at));
  } else if (ticks(end) - ticks(pending_.at) < kShortestGifTicks) {
    write(ready_.pixels, ticks(end) - ticks(ready_.at));  // the last change came too late to be seen
  } else {
    write(ready_.pixels, ticks(pending_.at) - ticks(ready_.at));
    write(pending_.pixels, ticks(end) - ticks(pending_.at));
  }
  ready_ = pending_ = {};
  // Released first so that GifCloser does not close it a second time, and closed here because the
  // closing write can fail too and its result counts.
  if (gif_ && EGifCloseFile(gif_.release(), nullptr) != GIF_OK) failed_ = true;
  if (failed_) return {};
  return std::move(bytes_);
}

void Animation::begin() {
  int error = 0;
  gif_.reset(EGifOpen(&bytes_, appendBytes, &error));
  if (!gif_) {
    failed_ = true;
    return;
  }
  std::array<GifColorType, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  // Delays, transparency and looping are extension blocks, which need the GIF89a header.
  EGifSetGifVersion(gif_.get(), true);
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  // giflib keeps its own copy of the colour map, so this one is freed whether or not the call
  // worked.
  bool ok = map && EGifPutScreenDesc(gif_.get(), out_.w, out_.h, 8, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  // Loops for ever: the application block browsers read, with a count of 0.
  static constexpr unsigned char kLoop[] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(gif_.get(), APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(gif_.get(), 11, "NETSCAPE2.0") == GIF_OK &&
       EGifPutExtensionBlock(gif_.get(), sizeof kLoop, kLoop) == GIF_OK &&
       EGifPutExtensionTrailer(gif_.get()) == GIF_OK;
  if (!ok) failed_ = true;
}

void Animation::write(const std::vector<std::uint8_t>& pixels, std::int64_t delay) {
  // The body runs at least once, so a picture with delay 0 is still stored. A delay of 100,000
  // ticks becomes 65,535 and then 34,465, the second image finding nothing changed.
  do {
    const std::int64_t now = std::min(delay, kLongestDelay);
    writeImage(pixels, static_cast<int>(now));
    delay -= now;
  } while (delay > 0);
}

void Animation::writeImage(const std::vector<std::uint8_t>& pixels, int delay) {
  if (!gif_ && !failed_) begin();
  if (failed_) return;
  const bool first = canvas_.empty();
  Rect source{0, 0, source_.w - 1, source_.h - 1};
  if (!first) {
    const FrameRect r = changedRect(canvas_, pixels, source_);
    source = {r.x, r.y, r.x + r.w - 1, r.y + r.h - 1};
  }
  Rect out;
  // When scaling down, the changed columns or rows may be ones no output pixel shows; out then
  // stays empty, as it does for an unchanged picture.
  if (!source.empty()) {
    std::tie(out.x0, out.x1) = shownBy(xs_, source.x0, source.x1);
    std::tie(out.y0, out.y1) = shownBy(ys_, source.y0, source.y1);
  }
  // A picture the same as the last still takes its time: one pixel, unchanged.
  if (out.empty()) out = {0, 0, 0, 0};

  // Pixels that stay as they were are drawn in a colour none of the changed
  // ones has, said to be transparent: long runs of it pack small.
  int transparent = NO_TRANSPARENT_COLOR;
  if (!first) {
    std::array<bool, 16> used{};
    for (int y = source.y0; y <= source.y1; ++y)
      for (int x = source.x0; x <= source.x1; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * source_.w + x;
        if (pixels[i] != canvas_[i]) used[pixels[i] & 15] = true;
      }
    // If the changed pixels use colours 0, 1 and 3, colour 2 becomes the transparent one. When
    // they use all 16 there is none left, and unchanged pixels are drawn in their own colours.
    const auto unused = std::find(used.begin(), used.end(), false);
    transparent = unused == used.end() ? NO_TRANSPARENT_COLOR : static_cast<int>(unused - used.begin());
  }
  // Each frame has to stay on the canvas for the next to build on: both the partial rectangle and
  // the transparent pixels let it show through.
  GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay, transparent};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  const int w = out.x1 - out.x0 + 1, h = out.y1 - out.y0 + 1;
  bool ok = EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
            EGifPutImageDesc(gif_.get(), out.x0, out.y0, w, h, false, nullptr) == GIF_OK;
  int lineOf = -1;
  for (int y = out.y0; ok && y <= out.y1; ++y) {
    const int row = ys_[static_cast<std::size_t>(y)];
    if (row != lineOf) {  // rows repeated by the scaling are made once
      const std::size_t base = static_cast<std::size_t>(row) * source_.w;
      for (int x = out.x0; x <= out.x1; ++x) {
        const std::size_t i = base + static_cast<std::size_t>(xs_[static_cast<std::size_t>(x)]);
        const bool same = transparent != NO_TRANSPARENT_COLOR && pixels[i] == canvas_[i];
        line_[static_cast<std::size_t>(x - out.x0)] = static_cast<std::uint8_t>(same ? transparent : pixels[i] & 15);
      }
      lineOf = row;
    }
    ok = EGifPutLine(gif_.get(), line_.data(), w) == GIF_OK;
  }
  if (!ok) failed_ = true;
  // Updated only after the lines are made, since they are compared with the previous picture.
  canvas_ = pixels;
}

bool saveBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, std::string& error) {
  OutputFile out;
  if (out.open(file, OutputFile::Others::WriteInto) && out.write(bytes.data(), bytes.size()) && out.commit())
    return true;
  error = out.reason();
  return false;
}

}  // namespace brindell
