#include "host/live/presenter.h"

#include "host/live/screen_text.h"

namespace brindell {

// A picture of another place or shape (a window's surface after a resize,
// a canvas of a new size) holds nothing of the last frame.
bool Presenter::sameTarget(const FrameTarget& target) const {
  return !target.fresh && target.pixels == shown_.pixels && target.pitch == shown_.pitch &&
         target.size == shown_.size && target.frame == shown_.frame;
}

Presenter::Due Presenter::due(const Screen& screen, const FrameTarget* target) const {
  if (whole_ || (target && !sameTarget(*target))) return Due::Whole;
  return screen.generation() == shownGeneration_ ? Due::Nothing : Due::Changes;
}

std::optional<FrameSize> Presenter::shownSize() const {
  if (whole_) return std::nullopt;
  return shown_.size;
}

void Presenter::show(const Screen& screen, const FrameTarget& target, FramePut& put) {
  const Due what = due(screen, &target);
  if (what == Due::Nothing) return;
  const FrameRect frame = target.frame;
  std::uint32_t* base = target.pixels + frame.y * target.pitch + frame.x;
  rects_.clear();
  if (what == Due::Whole) {
    scaler_.resize({kScreenWidth, kScreenHeight}, {frame.w, frame.h});
    scaler_.draw(screen.pixels(), target.palette, base, target.pitch);
    rects_.push_back({0, 0, target.size.w, target.size.h});
  } else {
    // Only the rectangles drawn on since the last frame, each scaled on its
    // own: the lights of the show change a few small places a frame, a
    // cursor one.
    screen.forEachChangedRect(shownGeneration_, joinRows_, joinBands_, [&](int x1, int y1, int x2, int y2) {
      const FrameRect r = scaler_.drawRect(screen.pixels(), target.palette, base, target.pitch, x1, y1, x2, y2);
      if (r.w > 0) rects_.push_back({frame.x + r.x, frame.y + r.y, r.w, r.h});
    });
  }
  if (!rects_.empty()) put.put(target, rects_, what == Due::Whole);
  whole_ = false;
  shownGeneration_ = screen.generation();
  shown_ = target;
}

bool PointedKeys::pointed(std::int64_t at, FrameRect frame, int x, int y) {
  const auto p = sourcePointAt(frame, {kScreenWidth, kScreenHeight}, x, y);
  if (!p) return false;
  points_.push_back({at, p->x, p->y});
  return true;
}

void PointedKeys::press(const Screen& screen, KeyQueue& keys) {
  for (const Point& p : points_)
    if (const auto key = menuKeyAt(screen, p.x, p.y)) {
      keys.setTime(p.at);
      keys.keyPressed(*key);
    }
  points_.clear();
}

}  // namespace brindell
