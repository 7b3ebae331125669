#pragma once
// A window's rectangles put straight on its X11 window. SDL waits for the
// X server after every frame it sends, and the wait is a wake of its own, a
// frame's worth again in the show. Pixels sent with XPutImage are copied out
// as the call goes, so the picture may be drawn on again at once, and
// nothing waits, as long as the connection has room for them: it is given
// room for a whole frame, as far as the system allows. Built only where X11
// is found; the window uses it when it is on X11.
#include <memory>
#include <span>

#include "output/frame_scale.h"

namespace brindell {

class X11Put {
 public:
  virtual ~X11Put() = default;
  // The put for the window `window` on the window system's connection
  // `display` (an Xlib Display).
  static std::unique_ptr<X11Put> open(void* display, unsigned long window);

  // Puts these rectangles of a w x h picture of 32-bit pixels, `pitch`
  // bytes from a row to the next, at the same place on the window. False
  // where X cannot take the picture as it is (another visual), and the
  // caller must send it.
  virtual bool put(void* pixels, int w, int h, int pitch, std::span<const FrameRect> rects) = 0;
};

}  // namespace brindell
