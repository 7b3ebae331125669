#include "host/page/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "host/live/num_lock_note.h"
#include "host/live/screen_text.h"
#include "host/page/web_keys.h"
#include "machine/machine.h"
#include "machine/palette.h"
#include "machine/screen.h"
#include "output/screenshot.h"
#include "system/os.h"

// The page's side of the host lives in the page's script, as Module.page.
// clang-format off
EM_JS(double, web_time_of_day, (), {
  const d = new Date();
  return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() + d.getMilliseconds() / 1000;
});
// The next input of the page, with the moment it came (the page's clock, in
// ms): 1 a key (info: 1 auto-repeat, 2 Shift, 4 NUM LOCK on), 2 a tap or click on the
// picture (info: x, y and the canvas's width and height, in its pixels),
// 3 a screenshot asked for; 0 when there is none, -1 when a request of the
// page's (an undo, another tree) comes first.
EM_JS(int, web_next_input, (char* code, int codeSize, char* key, int keySize, double* at, int* info), {
  const k = Module.page.nextInput();
  if (!k) return Module.page.requestWaiting() ? -1 : 0;
  HEAPF64[at >> 3] = k.at;
  if (k.tap) {
    HEAP32.set([k.x, k.y, k.w, k.h], info >> 2);
    return 2;
  }
  if (k.shot) return 3;
  stringToUTF8(k.code, code, codeSize);
  stringToUTF8(k.key, key, keySize);
  HEAP32[info >> 2] = (k.repeat ? 1 : 0) | (k.shift ? 2 : 0) | (k.numLock ? 4 : 0);
  return 1;
});
// The canvas's size, and 1 when its picture was lost and must be drawn whole.
EM_JS(int, web_canvas_size, (int* size), {
  const s = Module.page.canvasSize();
  HEAP32[size >> 2] = s[0];
  HEAP32[(size >> 2) + 1] = s[1];
  return Module.page.takeLost() ? 1 : 0;
});
// Whether the canvas is no longer w x h, or lost its picture: a frame is due.
EM_JS(int, web_canvas_changed, (int w, int h), { return Module.page.canvasChanged(w, h) ? 1 : 0; });
// Rectangles of a w x h picture at rgba, each x, y, width, height at
// rects, `count` of them.
EM_JS(void, web_show_rects, (const void* rgba, int w, int h, const int* rects, int count), {
  Module.page.showRects(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h,
                        HEAP32.subarray(rects >> 2, (rects >> 2) + count * 4));
});
// A w x h picture at rgba, to be saved as the PNG `name`.
EM_JS(void, web_screenshot, (const void* rgba, int w, int h, const char* name), {
  Module.page.screenshot(HEAPU8.slice(rgba, rgba + w * h * 4), w, h, UTF8ToString(name));
});
// One sleep of the page's thread, ended early by a key or a resize.
EM_ASYNC_JS(void, web_wait, (double ms), { await Module.page.wait(ms); });
EM_JS(void, web_set_display, (int graphics), { Module.page.setDisplay(graphics !== 0); });
EM_JS(void, web_terminal, (const char* text, int size), {
  Module.page.terminal(UTF8ToString(text, size));
});
EM_JS(void, web_error_line, (const char* text, int size), {
  Module.page.errorLine(UTF8ToString(text, size));
});
EM_JS(void, web_note, (const char* text, int size, int passing), {
  Module.page.note(UTF8ToString(text, size), passing !== 0);
});
// Where the page counts what it has for the program (a key, a request, a
// new canvas size), and where the program keeps the moment it has reached:
// plain memory both, so a meeting with nothing new calls no script.
EM_JS(void, web_share, (std::uint32_t* news, double* moment), {
  Module.page.shared.news = news;
  Module.page.shared.moment = moment;
});
// Where the page says whether it is saving a video, for which the program
// draws the screenshot's picture too.
EM_JS(void, web_share_video, (std::uint32_t* on), { Module.page.shared.video = on; });
// Rectangles of the video's w x h picture, as web_show_rects has them.
EM_JS(void, web_video_rects, (const void* rgba, int w, int h, const int* rects, int count), {
  Module.page.videoRects(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h,
                         HEAP32.subarray(rects >> 2, (rects >> 2) + count * 4));
});
// What the page's keys show of the screen: the menu's choices as buttons
// (key, tab, label, each ended by a line end), and whether the stage takes
// the keypad. Asked for only while the page shows its keys: 1 when it does,
// 2 when it has just begun to and has been told nothing yet.
EM_JS(int, web_wants_screen_keys, (), { return Module.page.wantsScreenKeys(); });
EM_JS(void, web_screen_keys, (const char* text, int size, int keypad), {
  Module.page.screenKeys(UTF8ToString(text, size), keypad !== 0);
});
EM_JS(int, web_take_animation_wanted, (), { return Module.page.takeAnimationWanted() ? 1 : 0; });
EM_JS(void, web_captured, (const char* file), { Module.page.captured(UTF8ToString(file)); });
EM_JS(void, web_sound_off, (int off), { Module.page.soundOff(off !== 0); });
// The device's reports go to `report` (see WebHost::report_).
EM_JS(int, web_start_audio, (double* report), { return Module.page.startAudio(report); });
EM_JS(void, web_send_audio, (const float* samples, int n), { Module.page.sendAudio(samples, n); });
EM_JS(void, web_stop_audio, (), { Module.page.stopAudio(); });
EM_JS(void, web_rest_audio, (int rest), { Module.page.restAudio(rest !== 0); });
// clang-format on

namespace brindell {

namespace {

// The longest the program may keep the page's thread without handing it back,
// so the page stays responsive while the program computes.
constexpr double kLongestHoldMs = 25;
// At most one frame per frame time; the page's timers may end a sleep a
// little early, which must not put the frame off to the next one.
constexpr double kFrameMs = static_cast<double>(WebHost::kFrameMicros) / 1000.0 - 4;

// What web_next_input gives.
enum Input { kKey = 1, kTap = 2, kScreenshot = 3 };

std::array<std::uint32_t, 16> canvasPalette() {
  std::array<std::uint32_t, 16> out{};
  // ImageData is red, green, blue, alpha in memory order.
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = kPalette[i].r | (kPalette[i].g << 8) | (kPalette[i].b << 16) | 0xFF000000u;
  return out;
}

// The page's captures are made in its own files, in a pictures folder of
// the program's file system, and downloaded from there.
Environment pageEnvironment() {
  return [](const char* name) -> const char* {
    return std::string_view(name) == "XDG_PICTURES_DIR" ? "/captures" : nullptr;
  };
}

}  // namespace

// The page's keys go to the machine one a meeting, as a keyboard sends them
// one at a time: keys that came together (in one of the page's tasks, or
// while the machine ran ahead of the page's clock) then reach the program
// as typed, as a window's program gets them, not all at once.
WebHost::WebHost()
    : start_(emscripten_get_now()), startTimeOfDay_(web_time_of_day()), pending_(true), capture_(pageEnvironment()) {
  lastYield_ = start_;
  web_share(&news_, &moment_);
  web_share_video(&video_);
}

// An animation under way is cut short and downloaded with what was shown.
WebHost::~WebHost() {
  if (const auto outcome = capture_.stop()) captured(*outcome);
}

std::int64_t WebHost::now() { return hostMicros(emscripten_get_now()); }

std::int64_t WebHost::hostMicros(double pageMs) const { return static_cast<std::int64_t>((pageMs - start_) * 1000.0); }

void WebHost::keepPageAlive(double mostMs) {
  if (emscripten_get_now() - lastYield_ > mostMs) yieldNow();
}

void WebHost::yieldNow() {
  emscripten_sleep(0);
  lastYield_ = emscripten_get_now();
}

// Sleeps the whole wait at once, every rewind of the stack being costly,
// unless a key pressed meanwhile ends it as a window's event would, or a key
// already taken is due sooner. Taps, a screenshot and a canvas of another
// size wait for the next screen shown, which the machine's next meeting
// brings. The page's timers may fire a little early, so the rest is slept
// again.
void WebHost::waitUntil(std::int64_t t) {
  for (;;) {
    if (!taps_.empty() || shotWanted_) break;
    // The sound is fed as it falls due while the machine rests, the
    // machine's clock read off the host's.
    if (const auto due = soundDueAt(); due && *due <= now()) feedSound(now());
    std::int64_t until = std::min(t, pending_.nextAt().value_or(t));
    if (const auto due = soundDueAt()) until = std::min(until, std::max(*due, now() + 1));
    const double ms = static_cast<double>(until - now()) / 1000.0;
    if (ms <= 0) break;
    web_wait(std::ceil(ms));
    lastYield_ = emscripten_get_now();
    if (collectKeys()) break;
    if (const auto shown = presenter_.shownSize(); shown && web_canvas_changed(shown->w, shown->h)) break;
  }
}

// Takes the page's input, each at the moment its event came (the window
// stamps its keys as its event pump finds them, every few milliseconds);
// true when there was any, or a request of the page's waits for the program.
bool WebHost::collectKeys() {
  const std::int64_t current = now();
  char code[32];
  char key[16];
  double at = 0;
  std::array<int, 4> info{};
  bool any = false;
  int got = 0;
  while ((got = web_next_input(code, sizeof code, key, sizeof key, &at, info.data())) > 0) {
    any = true;
    const std::int64_t moment = std::clamp<std::int64_t>(hostMicros(at), 0, current);
    if (got == kKey) {
      // A keypad key says by what it types whether NUM LOCK is on; an
      // arrow key only by the page's modifiers.
      const auto named = webNamedKey(code);
      const bool numLock = webNumLockOn(key) || (info[0] & 4) != 0;
      if (const auto note = named ? numLockNote(*named, numLock, (info[0] & 2) != 0) : std::nullopt)
        web_note(note->data(), static_cast<int>(note->size()), 1);
      pending_.setTime(moment);
      webKeyDown(keys_, code, key, pending_, (info[0] & 1) != 0);
    } else if (got == kTap) {
      taps_.pointed(moment, {0, 0, info[2], info[3]}, info[0], info[1]);
    } else if (got == kScreenshot) {
      shotWanted_ = true;
    }
  }
  return any || got < 0;
}

// Keys are handed over when the machine's time reaches their moment, so a
// burst of keys after a rest comes as it was typed, not all at once.
void WebHost::pollInput(const Meeting& meeting, KeySink& sink) {
  const std::int64_t t = meeting.at;
  emulated_ = t;
  keepPageAlive(kLongestHoldMs);
  if (news_ != newsTaken_) {
    newsTaken_ = news_;
    if (web_take_animation_wanted()) capture_.animationKey();
    collectKeys();
  }
  keepSound(t);
  pending_.deliver(t, sink);
}

// The frame is kept between calls; only the rectangles drawn on since the
// last one shown are scaled again and put on the canvas.
// The screen about to be shown is also what the taps since fell on, and what
// a screenshot asked for shows, as in the window.
void WebHost::present(const Screen& screen) {
  taps_.press(screen, pending_);
  if (std::exchange(shotWanted_, false)) saveScreenshot(screen);
  if (const auto outcome = capture_.shown(screen, emulated_)) captured(*outcome);
  if (const auto saved = capture_.saved()) captured(*saved);
  sendScreenKeys(screen);
  showVideo(screen);
  // Nothing drawn and nothing new from the page (a canvas size comes as news).
  if (presenter_.due(screen) == Presenter::Due::Nothing && news_ == newsShown_) return;
  newsShown_ = news_;
  int size[2] = {0, 0};
  const bool lost = web_canvas_size(size) != 0;
  const FrameSize out{size[0], size[1]};
  if (out.w <= 0 || out.h <= 0) return;
  if (lost) presenter_.redrawWhole();
  const FrameTarget target = canvas_.target(out);
  const Presenter::Due due = presenter_.due(screen, &target);
  if (due == Presenter::Due::Nothing) return;
  const double t = emscripten_get_now();
  if (due == Presenter::Due::Changes && t - lastShown_ < kFrameMs) return;
  presenter_.show(screen, target, canvas_);
  lastShown_ = t;
}

FrameTarget WebHost::Canvas::target(FrameSize size) {
  pixels_.resize(static_cast<std::size_t>(size.w) * static_cast<std::size_t>(size.h));
  return {pixels_.data(), size.w, size, {0, 0, size.w, size.h}, canvasPalette()};
}

void WebHost::Canvas::put(const FrameTarget& target, std::span<const FrameRect> rects, bool) {
  rects_.clear();
  for (const FrameRect& r : rects) rects_.insert(rects_.end(), {r.x, r.y, r.w, r.h});
  const int count = static_cast<int>(rects.size());
  if (video_) web_video_rects(target.pixels, target.size.w, target.size.h, rects_.data(), count);
  else web_show_rects(target.pixels, target.size.w, target.size.h, rects_.data(), count);
}

// While a video is saved: the screenshot's picture, drawn whole at first and
// then where the screen changed, for the page's recorder.
void WebHost::showVideo(const Screen& screen) {
  if (video_ == 0) {
    videoPresenter_.redrawWhole();
    return;
  }
  videoPresenter_.show(screen, videoCanvas_.target(screenshotSize(kScreenshotMultiple)), videoCanvas_);
}

// Read again a while after the screen changed, not at every frame of the
// show: reading the whole screen's text costs a few milliseconds.
void WebHost::sendScreenKeys(const Screen& screen) {
  constexpr double kReadMs = 150;
  const bool drawn = screen.generation() != keysGeneration_;
  if (!drawn && news_ == keysNews_) return;
  keysNews_ = news_;
  const int wanted = web_wants_screen_keys();
  const double t = emscripten_get_now();
  if (wanted == 0 || (wanted == 1 && (!drawn || t - keysRead_ < kReadMs))) return;
  keysRead_ = t;
  keysGeneration_ = screen.generation();
  std::string text;
  for (const MenuChoice& c : menuChoices(screen)) text += c.key + "\t" + c.label + "\n";
  text += keypadShown(screen) ? "keypad" : "";
  if (wanted == 1 && text == keysSent_) return;
  keysSent_ = text;
  const std::size_t choicesEnd = text.rfind('\n') + 1;  // 0 when there are none
  web_screen_keys(text.data(), static_cast<int>(choicesEnd), text.size() > choicesEnd ? 1 : 0);
}

void WebHost::captured(const ScreenCapture::Outcome& outcome) {
  if (!outcome.error.empty()) web_error_line(outcome.error.data(), static_cast<int>(outcome.error.size()));
  if (!outcome.file.empty()) {
    web_captured(outcome.file.c_str());
    note("Saved " + outcome.file.filename().string() + " to your downloads.");
    return;
  }
  std::string text = outcome.lasting && !outcome.lasting->empty() ? *outcome.lasting : outcome.note;
  if (text.empty()) return;
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  note(text + (text.ends_with("...") ? "" : "."));
}

// The window's screenshot, pixel for pixel: its size, its scaler, its name.
void WebHost::saveScreenshot(const Screen& screen) {
  const FrameSize size = screenshotSize(kScreenshotMultiple);
  const std::vector<std::uint32_t> shot = screenshotPixels(screen, kScreenshotMultiple, canvasPalette());
  char name[40];
  const std::tm time = os::localTime(std::time(nullptr));
  std::strftime(name, sizeof name, "brindell-%Y%m%d-%H%M%S.png", &time);
  web_screenshot(shot.data(), size.w, size.h, name);
  savedShots_.emplace_back(name);
}

std::vector<std::string> WebHost::takeSavedShots() { return std::exchange(savedShots_, {}); }

void WebHost::note(std::string_view text) { web_note(text.data(), static_cast<int>(text.size()), 0); }

void WebHost::attach(Machine& machine) {
  if (!machine.screenShown()) return;
  presenter_.redrawWhole();
  keysGeneration_ = ~std::uint64_t{0};
  taps_.clear();
  soundOffShown(false);
  present(machine.screen());
}

void WebHost::soundOffShown(bool off) { web_sound_off(off ? 1 : 0); }

double WebHost::timeOfDayNow() { return web_time_of_day(); }

void WebHost::setDisplay(Display display) { web_set_display(display == Display::Graphics ? 1 : 0); }

void WebHost::terminal(std::string_view text) { web_terminal(text.data(), static_cast<int>(text.size())); }

void WebHost::errorLine(std::string_view text) { web_error_line(text.data(), static_cast<int>(text.size())); }

// --- sound --------------------------------------------------------------------

bool WebHost::startAudio(AudioPull& pull) {
  report_ = {};
  pull_ = web_start_audio(report_.data()) != 0 ? &pull : nullptr;
  device_.clear(now());
  return pull_ != nullptr;
}

void WebHost::stopAudio() {
  if (pull_) web_stop_audio();
  pull_ = nullptr;
  feedAt_.reset();
  rest_ = {};
  resting_ = false;
}

// What the device still holds, from its last report; a device the browser
// has not let start is sent nothing, and is taken to play the stream on
// time, unheard.
std::int64_t WebHost::deviceHeld(std::int64_t t) {
  const auto state = static_cast<int>(report_[kReportState]);
  if (state == kNotStarted) return std::max<std::int64_t>(0, pull_->place().made - feed_.clockAt(t, pull_->place()));
  device_.playing(t, state == kPlaying);
  if (report_[kReportAt] > 0)
    device_.reported(static_cast<std::int64_t>(report_[kReportPlayed]), hostMicros(report_[kReportAt]));
  return device_.held(t);
}

void WebHost::feedSound(std::int64_t t) {
  if (!pull_) return;
  constexpr int kMostMade = static_cast<int>(SoundFeed::samplesIn(kSoundLeadMicros + 2 * SoundFeed::kDriftMicros));
  made_.resize(kMostMade);
  std::int64_t held = deviceHeld(t);
  // Made 100 ms at a time, once the device holds no more than the rest of
  // the lead: each message to it costs the page's thread some 40 us, far
  // more than the samples in it.
  constexpr std::int64_t kFull = SoundFeed::samplesIn(kSoundLeadMicros - 100'000);
  if (held > kFull) {
    if (feedAt_) feedAt_ = t + SoundFeed::microsIn(held - kFull) + 1;
  } else {
    const int n = pull_->render(made_.data(), feed_.ask(t, pull_->place(), held, kMostMade));
    if (n > 0 && static_cast<int>(report_[kReportState]) != kNotStarted) {
      device_.sent(t, n);
      web_send_audio(made_.data(), n);
    }
    held = deviceHeld(t);
    feedAt_ = feed_.again(t, pull_->place(), held);
  }
  // Read by the page, so that the device's report wakes the program then.
  report_[kReportFeedAt] =
      feedAt_ ? start_ + static_cast<double>(*feedAt_) / 1000.0 : std::numeric_limits<double>::infinity();
  const bool rest = rest_.update(t, held == 0 && pull_->idle());
  if (rest != resting_) web_rest_audio(rest ? 1 : 0);
  resting_ = rest;
}

void WebHost::keepSound(std::int64_t t) {
  if (!pull_) return;
  feed_.met(t, pull_->place());
  feedSound(t);
}

void WebHost::musicPlayed(std::int64_t, std::string_view) {
  const std::int64_t t = now();
  rest_.wake(t);
  if (pull_ && resting_) {
    web_rest_audio(0);
    resting_ = false;
  }
}

std::optional<std::int64_t> WebHost::soundDueAt() const {
  if (!pull_) return std::nullopt;
  const auto rest = rest_.restAt();
  if (!feedAt_) return rest;
  return rest ? std::min(*rest, *feedAt_) : feedAt_;
}

}  // namespace brindell
