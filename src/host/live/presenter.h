#pragma once
// What a live host does with the screen it is about to show, written once
// for the window and the page: the rectangles drawn on since the last frame
// shown are scaled 4:3 into the host's picture and handed to its put, or the
// whole picture when it must be; and a click or a tap on the picture is read
// off that screen as the key of the menu choice under it, pressed at the
// moment it came.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/live/key_queue.h"
#include "machine/screen.h"
#include "output/frame_scale.h"

namespace brindell {

// The picture a frame is drawn into: 32-bit pixels, row by row.
struct FrameTarget {
  std::uint32_t* pixels = nullptr;          // its top-left pixel
  int pitch = 0;                            // pixels from a row to the next
  FrameSize size;                           // all of it, bars included
  FrameRect frame;                          // where the screen goes in it
  std::array<std::uint32_t, 16> palette{};  // the colours as its pixels hold them
  // A picture that does not keep what was drawn on it: drawn whole each frame.
  bool fresh = false;
};

// Where a host's frames go: the window's surface, the page's canvas.
class FramePut {
 public:
  virtual ~FramePut() = default;
  // Shows what was just drawn into `target`: these rectangles of it, or all
  // of it when `whole` (rects then holds the whole picture), the bars round
  // the frame black.
  virtual void put(const FrameTarget& target, std::span<const FrameRect> rects, bool whole) = 0;
};

class Presenter {
 public:
  // Changes fewer than `joinRows` rows, or `joinBands` bands of columns,
  // apart are drawn and put as one rectangle: each put costs a host more
  // than the pixels it moves.
  Presenter(int joinRows, int joinBands) : joinRows_(joinRows), joinBands_(joinBands) {}

  // The next frame is drawn whole: the picture was exposed or lost, or a
  // new machine's screen comes.
  void redrawWhole() { whole_ = true; }
  enum class Due { Nothing, Changes, Whole };
  // What a frame of `screen` would draw; on `target`, when given, which
  // is drawn whole if it is not the picture the last frame went to.
  Due due(const Screen& screen, const FrameTarget* target = nullptr) const;
  // The size of the picture the last frame went to; none before the first
  // frame, or while a whole one is due.
  std::optional<FrameSize> shownSize() const;
  // Draws what `due` says into `target` and puts it (nothing when nothing is due).
  void show(const Screen& screen, const FrameTarget& target, FramePut& put);

 private:
  bool sameTarget(const FrameTarget& target) const;

  int joinRows_, joinBands_;
  bool whole_ = true;  // the first frame is drawn whole
  std::uint64_t shownGeneration_ = 0;
  FrameTarget shown_;  // the picture the last frame went to
  FrameScaler scaler_;
  std::vector<FrameRect> rects_;
};

// Clicks or taps on the picture not yet read off the screen.
class PointedKeys {
 public:
  // A point (x, y) of an output where the screen is drawn into `frame`, at
  // host time `at`; false when it fell on the bars.
  bool pointed(std::int64_t at, FrameRect frame, int x, int y);
  // Reads each point off the screen about to be shown and presses the key
  // of the menu choice under it, at the moment it came.
  void press(const Screen& screen, KeyQueue& keys);
  bool empty() const { return points_.empty(); }
  void clear() { points_.clear(); }

 private:
  struct Point {
    std::int64_t at;
    int x, y;  // on the screen
  };
  std::vector<Point> points_;
};

}  // namespace brindell
