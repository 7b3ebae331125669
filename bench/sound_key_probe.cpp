// Presses a key that clicks in brindell's window now and then (XTest, as a
// keyboard would) and watches the file SDL's disk audio driver writes grow
// (inotify): how long from each key event to its click's first sample,
// for bench/sound_latency.sh.
//
//   sound_key_probe --window ID --file SOUND.f32 [--presses N] [--gap-ms MS] [--key KEYSYM] [--buffer FRAMES]
//
// The driver writes one device buffer at a time, in the pace the device
// would play them. The moment a buffer reaches the file is the moment the
// device was handed it, and its samples follow on from there: the click's
// first sample was handed at the buffer's moment plus its place in the
// buffer. A real device plays a buffer one buffer after it took it, so the
// played latency is that plus one buffer. The buffer is the driver's own
// write, the size the file grows by most often, unless --buffer gives it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRate = 48'000;
// Zero samples before a sample that starts a click: a run of sound begins.
constexpr std::int64_t kGap = 16;

double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The disk driver's file as it grows: every sample read so far, and the
// moment each read found new ones.
class Stream {
 public:
  bool open(const char* path) {
    fd_ = ::open(path, O_RDONLY);
    notify_ = inotify_init1(IN_NONBLOCK);
    return fd_ >= 0 && notify_ >= 0 && inotify_add_watch(notify_, path, IN_MODIFY) >= 0;
  }
  // Reads what has been written, waiting up to `waitMs` for a write when
  // there is nothing new.
  void pull(double waitMs) {
    if (!readNew()) {
      pollfd p{notify_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(std::ceil(waitMs))) > 0) {
        char events[4096];
        while (read(notify_, events, sizeof events) > 0) {}
      }
      readNew();
    }
  }
  std::int64_t size() const { return static_cast<std::int64_t>(samples_.size()); }
  float at(std::int64_t i) const { return samples_[static_cast<std::size_t>(i)]; }
  double lastGrowth() const { return lastGrowth_; }
  // The read that brought sample i: its moment and first sample.
  std::pair<double, std::int64_t> readOf(std::int64_t i) const {
    auto it =
        std::upper_bound(reads_.begin(), reads_.end(), i, [](std::int64_t s, const Read& r) { return s < r.first; });
    --it;
    return {it->at, it->first};
  }
  // The size the file grew by most often, in samples.
  std::int64_t usualWrite() const {
    std::map<std::int64_t, int> counts;
    for (std::size_t k = 0; k + 1 < reads_.size(); ++k) ++counts[reads_[k + 1].first - reads_[k].first];
    auto best = std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    return best == counts.end() ? 0 : best->first;
  }

 private:
  struct Read {
    double at;
    std::int64_t first;
  };
  bool readNew() {
    char bytes[1 << 16];
    bool any = false;
    for (;;) {
      const ssize_t n = read(fd_, bytes, sizeof bytes);
      if (n <= 0) break;
      if (!any) reads_.push_back({nowMs(), size()});
      any = true;
      pending_.insert(pending_.end(), bytes, bytes + n);
    }
    const std::size_t whole = pending_.size() / sizeof(float);
    for (std::size_t k = 0; k < whole; ++k) {
      float v = 0;
      std::memcpy(&v, pending_.data() + k * sizeof(float), sizeof v);
      samples_.push_back(v);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(whole * sizeof(float)));
    if (any) lastGrowth_ = reads_.back().at;
    return any;
  }
  int fd_ = -1, notify_ = -1;
  std::vector<float> samples_;
  std::vector<char> pending_;
  std::vector<Read> reads_;
  double lastGrowth_ = -1e9;
};

const char* flag(int argc, char** argv, std::string_view name, const char* fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (name == argv[i]) return argv[i + 1];
  return fallback;
}

// The first sample at or after `from` that starts a run of sound.
std::int64_t clickStart(const Stream& s, std::int64_t from) {
  std::int64_t zeros = 0;
  for (std::int64_t i = std::max<std::int64_t>(from - kGap, 0); i < s.size(); ++i) {
    if (s.at(i) == 0.0f) {
      ++zeros;
    } else {
      if (i >= from && zeros >= kGap) return i;
      zeros = 0;
    }
  }
  return -1;
}

void report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%s %.2f %.2f\n", what, ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  const Window window = std::strtoul(flag(argc, argv, "--window", "0"), nullptr, 0);
  const char* file = flag(argc, argv, "--file", nullptr);
  const int presses = std::atoi(flag(argc, argv, "--presses", "20"));
  const double gapMs = std::atof(flag(argc, argv, "--gap-ms", "2500"));
  const std::int64_t buffer = std::atol(flag(argc, argv, "--buffer", "0"));
  if (!file || window == 0 || presses < 1) {
    std::fprintf(stderr,
                 "usage: sound_key_probe --window ID --file SOUND.f32 [--presses N] [--gap-ms MS] "
                 "[--key KEYSYM] [--buffer FRAMES]\n");
    return 2;
  }
  ::Display* display = XOpenDisplay(nullptr);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::printf("sound_key_probe: no X display with XTest\n");
    return 2;
  }
  const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(flag(argc, argv, "--key", "d")));
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  Stream stream;
  if (!stream.open(file)) {
    std::printf("sound_key_probe: cannot watch %s\n", file);
    return 2;
  }

  std::vector<double> handed;
  int rested = 0, unheard = 0;
  double next = nowMs() + gapMs;
  for (int i = 0; i < presses; ++i) {
    while (nowMs() < next) stream.pull(std::min(next - nowMs(), 50.0));
    stream.pull(0);
    // A running device writes a buffer every few tens of milliseconds.
    rested += nowMs() - stream.lastGrowth() > 200;
    const std::int64_t from = stream.size();
    const double pressed = nowMs();
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);
    next = pressed + gapMs;
    std::int64_t at = -1;
    while (at < 0 && nowMs() < pressed + 2000) {
      stream.pull(20);
      at = clickStart(stream, from);
    }
    if (at < 0) {
      ++unheard;
      continue;
    }
    const auto [readAt, first] = stream.readOf(at);
    handed.push_back(readAt + static_cast<double>(at - first) * 1000.0 / kRate - pressed);
    if (std::getenv("BENCH_VERBOSE")) std::fprintf(stderr, "key %d: %.2f ms\n", i + 1, handed.back());
  }
  if (handed.empty()) {
    std::printf("sound_key_probe: no click was heard (no keyboard focus, or no sound device?)\n");
    return 1;
  }
  const std::int64_t frames = buffer > 0 ? buffer : stream.usualWrite();
  const double bufferMs = static_cast<double>(frames) * 1000.0 / kRate;
  std::vector<double> played = handed;
  for (double& p : played) p += bufferMs;
  // One line each, for the script: handed median worst / played median worst / buffer / presses.
  report("handed", handed);
  report("played", played);
  std::printf("buffer %lld %.2f\n", static_cast<long long>(frames), bufferMs);
  std::printf("presses %zu %d %d\n", handed.size(), unheard, rested);
  return 0;
}
