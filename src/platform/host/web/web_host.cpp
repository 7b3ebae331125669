#include "platform/host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/host/common/web_keys.h"
#include "platform/palette.h"
#include "platform/screen.h"

// The page's side of the host lives in the page's script, as Module.page.
// clang-format off
EM_JS(double, web_time_of_day, (), {
  const d = new Date();
  return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() + d.getMilliseconds() / 1000;
});
// 1 and the next key; 0 when there is none, -1 when a request of the page's
// (an undo, another tree) comes first.
EM_JS(int, web_next_key, (char* code, int codeSize, char* key, int keySize), {
  const k = Module.page.nextKey();
  if (!k) return Module.page.requestWaiting() ? -1 : 0;
  stringToUTF8(k.code, code, codeSize);
  stringToUTF8(k.key, key, keySize);
  return 1;
});
// The canvas's size, and 1 when its picture was lost and must be drawn whole.
EM_JS(int, web_canvas_size, (int* size), {
  const s = Module.page.canvasSize();
  HEAP32[size >> 2] = s[0];
  HEAP32[(size >> 2) + 1] = s[1];
  return Module.page.takeLost() ? 1 : 0;
});
// Rows y .. y + rows - 1 of a w-wide picture whose row 0 is at rgba.
EM_JS(void, web_show_rows, (const void* rgba, int w, int h, int y, int rows), {
  const from = rgba + y * w * 4;
  Module.page.showRows(HEAPU8.subarray(from, from + rows * w * 4), w, h, y, rows);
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
EM_JS(void, web_note, (const char* text, int size), {
  Module.page.note(UTF8ToString(text, size));
});
// Where the page counts what it has for the program (a key, a request, a
// new canvas size), and where the program keeps the moment it has reached:
// plain memory both, so a meeting with nothing new calls no script.
EM_JS(void, web_share, (std::uint32_t* news, double* moment), {
  Module.page.newsAt = news;
  Module.page.momentAt = moment;
});
EM_JS(int, web_take_animation_wanted, (), { return Module.page.takeAnimationWanted() ? 1 : 0; });
EM_JS(void, web_captured, (const char* file), { Module.page.captured(UTF8ToString(file)); });
EM_JS(int, web_start_audio, (void* host), { return Module.page.startAudio(host); });
EM_JS(void, web_stop_audio, (), { Module.page.stopAudio(); });
EM_JS(void, web_rest_audio, (int rest), { Module.page.restAudio(rest !== 0); });
// clang-format on

extern "C" {
// The page's audio callback: fills `frames` samples at `out` for the host.
EMSCRIPTEN_KEEPALIVE void brindell_web_render(void* host, float* out, int frames) {
  static_cast<brindell::WebHost*>(host)->renderAudio(out, frames);
}
}

namespace brindell {

namespace {

// The longest the program may keep the page's thread without handing it back,
// so the page stays responsive while the program computes.
constexpr double kLongestHoldMs = 25;
// At most one frame per display refresh.
constexpr double kFrameMs = 1000.0 / 60;
// The changed rows are put on the canvas as one band a frame: each put
// costs the page far more than the pixels it moves.
constexpr int kJoinRows = kScreenHeight;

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

WebHost::WebHost() : start_(emscripten_get_now()), startTimeOfDay_(web_time_of_day()), capture_(pageEnvironment()) {
  lastYield_ = start_;
  web_share(&news_, &moment_);
}

// An animation under way is cut short and downloaded with what was shown.
WebHost::~WebHost() {
  if (const auto outcome = capture_.stop()) captured(*outcome);
}

std::int64_t WebHost::now() { return static_cast<std::int64_t>((emscripten_get_now() - start_) * 1000.0); }

void WebHost::yieldNow() {
  emscripten_sleep(0);
  lastYield_ = emscripten_get_now();
}

// Sleeps the whole wait at once, every rewind of the stack being costly,
// unless a key pressed meanwhile ends it as a window's event would. The
// page's timers may fire a little early, so the rest is slept again.
void WebHost::waitUntil(std::int64_t t) {
  for (;;) {
    const double ms = static_cast<double>(t - now()) / 1000.0;
    if (ms <= 0) break;
    web_wait(std::ceil(ms));
    lastYield_ = emscripten_get_now();
    if (collectKeys()) break;
  }
}

// Takes the page's keys, each stamped with the moment it came; true when
// there were any, or a request of the page's waits for the program.
bool WebHost::collectKeys() {
  pending_.setTime(now());
  char code[32];
  char key[16];
  bool any = false;
  int got = 0;
  while ((got = web_next_key(code, sizeof code, key, sizeof key)) > 0) {
    webKeyDown(keys_, code, key, pending_);
    any = true;
  }
  return any || got < 0;
}

// Keys are handed over when the machine's time reaches their moment, so a
// burst of keys after a rest comes as it was typed, not all at once.
void WebHost::pollInput(std::int64_t t, KeySink& sink) {
  emulated_ = t;
  if (emscripten_get_now() - lastYield_ > kLongestHoldMs) yieldNow();
  if (news_ != newsTaken_) {
    newsTaken_ = news_;
    if (web_take_animation_wanted()) capture_.animationKey();
    collectKeys();
  }
  keepSound(t);
  pending_.deliver(t, sink);
}

// The frame is kept between calls; only the rows drawn on since the last one
// shown are scaled again and put on the canvas, each run of them on its own.
void WebHost::present(const Screen& screen) {
  if (const auto outcome = capture_.shown(screen, emulated_)) captured(*outcome);
  if (const auto saved = capture_.saved()) captured(*saved);
  // Nothing drawn and nothing new from the page (a canvas size comes as news).
  if (shownOnce_ && screen.generation() == shownGeneration_ && news_ == newsShown_) return;
  newsShown_ = news_;
  int size[2] = {0, 0};
  const bool lost = web_canvas_size(size) != 0;
  const FrameSize out{size[0], size[1]};
  if (out.w <= 0 || out.h <= 0) return;
  const bool whole = lost || !shownOnce_ || !(out == scaler_.out());
  if (!whole && screen.generation() == shownGeneration_) return;
  const double t = emscripten_get_now();
  if (!whole && t - lastShown_ < kFrameMs) return;
  const auto palette = canvasPalette();
  if (whole) {
    scaler_.resize({kScreenWidth, kScreenHeight}, out);
    frame_.resize(static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h));
    scaler_.draw(screen.pixels(), palette, frame_.data(), out.w);
    web_show_rows(frame_.data(), out.w, out.h, 0, out.h);
  } else {
    screen.forEachChangedRun(shownGeneration_, kJoinRows, [&](int first, int last) {
      const RowSpan rows = scaler_.drawRows(screen.pixels(), palette, frame_.data(), out.w, first, last);
      if (!rows.empty()) web_show_rows(frame_.data(), out.w, out.h, rows.first, rows.last - rows.first + 1);
    });
  }
  shownGeneration_ = screen.generation();
  shownOnce_ = true;
  lastShown_ = t;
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

void WebHost::note(std::string_view text) { web_note(text.data(), static_cast<int>(text.size())); }

double WebHost::timeOfDayNow() { return web_time_of_day(); }

void WebHost::setDisplay(Display display) { web_set_display(display == Display::Graphics ? 1 : 0); }

void WebHost::terminal(std::string_view text) { web_terminal(text.data(), static_cast<int>(text.size())); }

void WebHost::errorLine(std::string_view text) { web_error_line(text.data(), static_cast<int>(text.size())); }

// --- sound --------------------------------------------------------------------

int WebHost::startAudio(AudioPull& pull) {
  pull_ = &pull;
  rate_ = web_start_audio(this);
  if (rate_ == 0) pull_ = nullptr;
  return rate_;
}

void WebHost::stopAudio() {
  if (pull_) web_stop_audio();
  pull_ = nullptr;
  rest_ = {};
  resting_ = false;
}

void WebHost::keepSound(std::int64_t t) {
  if (!pull_) return;
  const bool rest = rest_.update(t, pull_->idle());
  if (rest != resting_) web_rest_audio(rest ? 1 : 0);
  resting_ = rest;
}

void WebHost::musicPlayed(std::int64_t, std::string_view) {
  const std::int64_t t = now();
  rest_.wake(t);
  keepSound(t);
}

void WebHost::renderAudio(float* out, int frames) {
  if (pull_) pull_->render(out, frames, rate_, now());
  else std::fill(out, out + frames, 0.0f);
}

}  // namespace brindell
