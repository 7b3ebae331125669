#include "host/window/x11/x11_put.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/socket.h>

namespace brindell {

namespace {

// The picture's pixels as an image of the window's own visual, and a
// graphics context to put it with.
struct Image {
  ::Display* display;
  GC gc;
  XImage* image;
  // The pixels the image shows: a surface's after a resize may come at the
  // same address, but not in the same shape.
  void* pixels;
  int w, h, pitch;
  bool shows(const void* p, int pw, int ph, int pp) const { return p == pixels && pw == w && ph == h && pp == pitch; }
};

struct ImageDeleter {
  void operator()(Image* image) const;
};

void ImageDeleter::operator()(Image* image) const {
  image->image->data = nullptr;  // the picture's, not the image's
  XDestroyImage(image->image);
  XFreeGC(image->display, image->gc);
  delete image;
}

class XlibPut final : public X11Put {
 public:
  XlibPut(::Display* display, Window window) : display_(display), window_(window) {}
  bool put(void* pixels, int w, int h, int pitch, std::span<const FrameRect> rects) override;

 private:
  ::Display* display_;
  Window window_;
  std::unique_ptr<Image, ImageDeleter> image_;
};

bool XlibPut::put(void* pixels, int w, int h, int pitch, std::span<const FrameRect> rects) {
  ::Display* display = display_;
  if (!image_ || !image_->shows(pixels, w, h, pitch)) {
    image_.reset();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window_, &attributes)) return false;
    XImage* image =
        XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                     static_cast<char*>(pixels), static_cast<unsigned>(w), static_cast<unsigned>(h), 32, pitch);
    if (!image) return false;
    if (image->bits_per_pixel != 32) {
      image->data = nullptr;
      XDestroyImage(image);
      return false;
    }
    const int socket = ConnectionNumber(display);
    int room = 0;
    socklen_t size = sizeof room;
    if (const int frame = h * pitch; getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &room, &size) == 0 && room < frame)
      setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &frame, sizeof frame);
    image_.reset(new Image{display, XCreateGC(display, window_, 0, nullptr), image, pixels, w, h, pitch});
  }
  for (const FrameRect& r : rects)
    XPutImage(display, window_, image_->gc, image_->image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
              static_cast<unsigned>(r.h));
  XFlush(display);
  return true;
}

}  // namespace

std::unique_ptr<X11Put> X11Put::open(void* display, unsigned long window) {
  return std::make_unique<XlibPut>(static_cast<::Display*>(display), window);
}

}  // namespace brindell
