#include "replay/replay_video.h"

#include <gtest/gtest.h>
#include <opus.h>
#include <png.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <vector>

#include "machine/host_relay.h"
#include "machine/program_end.h"
#include "output/screenshot.h"
#include "replay/journal_video.h"
#include "replay/replay.h"
#include "support/file_size_limit.h"
#include "support/replay_run.h"
#include "support/rig.h"
#include "support/session_rig.h"
#include "support/webm_reader.h"

namespace brindell::testing {
namespace {

constexpr std::int64_t kMs = 1000;

std::string decoratedTree() {
  std::ifstream in(fs::path(BRINDELL_SOURCE_DIR) / "docs" / "decorated-tree.txt");
  return {std::istreambuf_iterator<char>(in), {}};
}

// A picture as red, green, blue bytes.
using Rgb = std::vector<std::uint8_t>;

Rgb readPng(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  Rgb rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  return rgb;
}

// A picture's three planes as VP9 keeps them (4:2:0): luma at every pixel,
// the two colour differences at every 2 x 2 block.
struct Planes {
  int w = 0, h = 0;
  std::vector<double> y, u, v;
};

// The screenshot in the codec's colour space (studio-range BT.601), each
// block's colour the mean of its four pixels'.
Planes planesOf(const Rgb& rgb, int w, int h) {
  Planes p{w, h, {}, {}, {}};
  const auto at = [&](int x, int y, int c) { return double(rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c]); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.y.push_back(16 + 219 * (0.299 * at(x, y, 0) + 0.587 * at(x, y, 1) + 0.114 * at(x, y, 2)) / 255);
  for (int y = 0; y < h; y += 2)
    for (int x = 0; x < w; x += 2) {
      double r = 0, g = 0, b = 0;
      for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        r += at(x + dx, y + dy, 0) / 4;
        g += at(x + dx, y + dy, 1) / 4;
        b += at(x + dx, y + dy, 2) / 4;
      }
      p.u.push_back(128 + 224 * (-0.168736 * r - 0.331264 * g + 0.5 * b) / 255);
      p.v.push_back(128 + 224 * (0.5 * r - 0.418688 * g - 0.081312 * b) / 255);
    }
  return p;
}

// Every picture, decoded in turn.
std::vector<Planes> allPictures(const std::vector<const WebmFrame*>& frames) {
  std::vector<Planes> out;
  vpx_codec_ctx_t decoder{};
  if (vpx_codec_dec_init(&decoder, vpx_codec_vp9_dx(), nullptr, 0) != VPX_CODEC_OK) return out;
  for (const WebmFrame* frame : frames) {
    vpx_codec_iter_t iter = nullptr;
    if (vpx_codec_decode(&decoder, frame->bytes.data(), static_cast<unsigned>(frame->bytes.size()), nullptr, 0) !=
        VPX_CODEC_OK)
      break;
    const vpx_image_t* img = vpx_codec_get_frame(&decoder, &iter);
    if (!img || img->fmt != VPX_IMG_FMT_I420) break;
    Planes& p = out.emplace_back();
    p.w = static_cast<int>(img->d_w);
    p.h = static_cast<int>(img->d_h);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) p.y.push_back(img->planes[0][y * img->stride[0] + x]);
    for (int y = 0; y < p.h / 2; ++y)
      for (int x = 0; x < p.w / 2; ++x) {
        p.u.push_back(img->planes[1][y * img->stride[1] + x]);
        p.v.push_back(img->planes[2][y * img->stride[2] + x]);
      }
  }
  vpx_codec_destroy(&decoder);
  return out;
}

// The first frame, decoded.
Planes firstPicture(const WebmFrame& frame) {
  std::vector<Planes> one = allPictures({&frame});
  return one.empty() ? Planes{} : std::move(one.front());
}

// Over every sample of the three planes.
double psnr(const Planes& a, const Planes& b) {
  double sum = 0;
  std::size_t n = 0;
  for (const auto plane : {&Planes::y, &Planes::u, &Planes::v})
    for (std::size_t i = 0; i < (a.*plane).size(); ++i, ++n) sum += std::pow((a.*plane)[i] - (b.*plane)[i], 2);
  return 10 * std::log10(255.0 * 255.0 / std::max(sum / static_cast<double>(n), 1e-9));
}

// Every sound frame decoded, less the encoder's delay at the start (from
// Opus's header) and the padding the last frame says to drop.
std::vector<std::int16_t> decodedSound(const Webm& webm, const WebmTrack& track) {
  std::vector<std::int16_t> pcm;
  int error = 0;
  OpusDecoder* decoder = opus_decoder_create(48'000, 1, &error);
  if (error != OPUS_OK) return pcm;
  std::int64_t discard = 0;
  for (const WebmFrame* f : webm.framesOf(track)) {
    std::vector<std::int16_t> out(5760);
    const int n = opus_decode(decoder, f->bytes.data(), static_cast<opus_int32>(f->bytes.size()), out.data(), 5760, 0);
    if (n < 0) break;
    pcm.insert(pcm.end(), out.begin(), out.begin() + n);
    discard = f->discardNs * 48'000 / 1'000'000'000;
  }
  opus_decoder_destroy(decoder);
  const std::size_t preSkip =
      track.codecPrivate.size() >= 12 ? track.codecPrivate[10] | track.codecPrivate[11] << 8 : 0;
  if (pcm.size() < preSkip + static_cast<std::size_t>(discard)) return {};
  return {pcm.begin() + static_cast<std::ptrdiff_t>(preSkip), pcm.end() - discard};
}

std::vector<std::int16_t> wavSamples(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::int16_t> samples;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
    samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                static_cast<unsigned char>(bytes[i + 1]) << 8));
  return samples;
}

// The decorated tree's show, the two seconds before its run stops: a WebM
// that libwebm parses, its pictures 1280 x 960 at 30 a second for just those
// seconds, its first the --scale 2 screenshot of that moment within what
// the codec loses, its sound --wav's samples of those seconds.
TEST(ReplayVideo, TheShowsLastSecondsAreItsScreensAndItsCarols) {
  constexpr std::int64_t kAfter = 3'000 * kMs, kSeconds = 2;
  // The screenshot of the first frame's moment: the same run, stopped there.
  Rgb shot;
  {
    ReplayRun at{false};
    at.options.shots = at.dir;
    at.options.afterMicros = kAfter - kSeconds * 1'000'000;
    at.options.scale = 2;
    at.options.shot = at.dir / "first.png";
    ASSERT_EQ(at.go(decoratedTree()), 0) << at.errors.str();
    shot = readPng(*at.options.shot);
  }
  ReplayRun run{false};
  run.options.shots = run.dir;
  run.options.afterMicros = kAfter;
  run.options.wav = run.dir / "show.wav";
  ReplayVideo video(run.dir / "show.webm", kSeconds * 1'000'000, run.errors);
  video.record(run.options);
  ASSERT_EQ(run.go(decoratedTree()), 0) << run.errors.str();
  ASSERT_TRUE(video.save(run.errors)) << run.errors.str();
  EXPECT_EQ(run.errors.str(), "");

  const auto webm = readWebm(run.dir / "show.webm");
  ASSERT_TRUE(webm) << "libwebm's parser does not take it";
  EXPECT_EQ(webm->docType, "webm");
  EXPECT_NEAR(webm->durationNs / 1e9, kSeconds, 0.04);
  const WebmTrack* pictures = webm->track("V_VP9");
  const WebmTrack* sound = webm->track("A_OPUS");
  ASSERT_TRUE(pictures && sound);
  EXPECT_EQ(pictures->width, 1280u);
  EXPECT_EQ(pictures->height, 960u);
  EXPECT_EQ(sound->rate, 48'000);
  EXPECT_EQ(sound->channels, 1u);

  const auto frames = webm->framesOf(*pictures);
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(kSeconds * 30));
  for (std::size_t k = 0; k < frames.size(); ++k)
    ASSERT_NEAR(static_cast<double>(frames[k]->ns) / 1e6, static_cast<double>(k) * 1000.0 / 30, 1.0) << k;
  ASSERT_TRUE(frames[0]->key);

  ASSERT_EQ(shot.size(), 1280u * 960u * 3u);
  const Planes first = firstPicture(*frames[0]);
  ASSERT_EQ(first.w, 1280);
  ASSERT_EQ(first.h, 960);
  EXPECT_GE(psnr(first, planesOf(shot, 1280, 960)), 35.0);

  const std::vector<std::int16_t> decoded = decodedSound(*webm, *sound);
  const std::vector<std::int16_t> wav = wavSamples(*run.options.wav);
  const auto from = static_cast<std::size_t>(video.start() * 48'000 / 1'000'000);
  ASSERT_EQ(decoded.size(), static_cast<std::size_t>(kSeconds * 48'000));
  ASSERT_GE(wav.size(), from + decoded.size());
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const double a = decoded[i], b = wav[from + i];
    ab += a * b;
    aa += a * a;
    bb += b * b;
  }
  ASSERT_GT(std::sqrt(bb / static_cast<double>(decoded.size())), 1000.0) << "the carols play then";
  EXPECT_GE(ab / std::sqrt(aa * bb), 0.99);
}

// Without --video-seconds the video is the whole run, and one whose
// program ends first stops there.
TEST(ReplayVideo, AWholeRunEndsWhereTheProgramDid) {
  ReplayRun run;
  ReplayVideo video(run.dir / "run.webm", std::nullopt, run.errors);
  video.record(run.options);
  EXPECT_EQ(run.go("wait 10000 \"q\" wait 1000 \"x\""), 0);  // the title, then Q quits
  ASSERT_TRUE(video.save(run.errors)) << run.errors.str();
  const std::string trace = run.trace();
  const std::size_t end = trace.rfind(" end ");
  ASSERT_NE(end, std::string::npos) << trace;
  const std::int64_t endMs = std::stoll(trace.substr(trace.rfind('\n', end - 1) + 1));
  const auto webm = readWebm(run.dir / "run.webm");
  ASSERT_TRUE(webm);
  EXPECT_EQ(video.start(), 0);
  const auto frames = webm->framesOf(*webm->track("V_VP9"));
  EXPECT_NEAR(static_cast<double>(frames.size()), static_cast<double>(endMs) * 30 / 1000, 1.5);
}

// The video is an output as every other: written whole or not at all, a
// device written into as a stream.
TEST(ReplayVideo, AVideoThatCannotBeWrittenIsSaidAndLeavesNoFile) {
  struct Case {
    const char* name;
    fs::path file;
    rlim_t limit;
    int status;  // a file that cannot be made stops the run before it starts
    std::string said;
  };
  const fs::path dir = freshFolder("brindell-video-rules");
  const std::vector<Case> cases = {
      {"a missing folder", dir / "missing" / "v.webm", RLIM_INFINITY, 1, "No such file or directory"},
      {"a full disk", dir / "full.webm", 4096, 0, "File too large"},
      {"a device", "/dev/null", RLIM_INFINITY, 0, ""},
  };
  for (const Case& c : cases) {
    ReplayRun run{false};
    run.options.afterMicros = 2'000 * kMs;
    ReplayVideo video(c.file, std::nullopt, run.errors);
    video.record(run.options);
    FileSizeLimit limit(c.limit);
    EXPECT_EQ(run.go("wait 1000"), c.status) << c.name;
    EXPECT_EQ(video.save(run.errors), c.said.empty()) << c.name;
    EXPECT_EQ(run.errors.str(),
              c.said.empty() ? "" : "brindell-replay: cannot write " + c.file.string() + ": " + c.said + "\n")
        << c.name;
  }
  EXPECT_TRUE(fs::is_empty(dir)) << "nothing left behind";
  fs::remove_all(dir);
}

// A session as the window runs it, closed at `closeAt`: the screen it shows,
// for the front to look at.
class ShowingHost final : public HostRelay {
 public:
  ShowingHost(Host& inner, std::int64_t closeAt) : HostRelay(inner), closeAt_(closeAt) {}
  void pollInput(const Meeting& meeting, KeySink& keys) override {
    const std::int64_t t = meeting.at;
    if (t >= closeAt_) throw ProgramEnd{0};
    HostRelay::pollInput(meeting, keys);
  }
  void present(const Screen& screen) override {
    shown = &screen;
    HostRelay::present(screen);
  }
  const Screen* shown = nullptr;

 private:
  std::int64_t closeAt_;
};

// The window's video key as its front asks for it: a clip at the first
// meeting from `at` on, with a screenshot of the screen shown then.
class VideoKeyFront final : public SessionFront {
 public:
  VideoKeyFront(const ShowingHost& host, std::int64_t at, std::int64_t micros, fs::path shot)
      : host_(host), at_(at), micros_(micros), shot_(std::move(shot)) {}
  std::optional<SessionRequest> request(std::int64_t t) override {
    if (asked_ || t < at_ || !host_.shown) return std::nullopt;
    asked_ = true;
    EXPECT_TRUE(writeScreenshot(shot_, *host_.shown, kScreenshotMultiple));
    return SessionRequest{SessionRequest::Kind::Clip, {}, {}, micros_};
  }
  void note(const std::string&) override {}
  std::vector<std::string> takeSavedShots() override { return {}; }
  double timeOfDayNow() override { return 12 * 3600.0; }
  void clipped(const Journal& journal, std::int64_t from) override { clip = ScriptedFront::Clip{journal, from}; }
  std::optional<ScriptedFront::Clip> clip;

 private:
  const ShowingHost& host_;
  std::int64_t at_, micros_;
  fs::path shot_;
  bool asked_ = false;
};

// The window's video of the show, made from the clip of the session's
// journal on the video's own thread, is the replay tool's --video of that
// journal (--video-seconds as long, --after 0): the same frames at the same
// moments, each the same picture within what the codec loses (its threads
// need not split the work the same way twice), and the very same sound;
// and its first picture is the screen the live session showed as the key
// was pressed.
TEST(JournalVideo, TheWindowsVideoIsTheReplaysOfTheSameJournal) {
  constexpr std::int64_t kKeyAt = 17'000 * kMs, kSeconds = 2;
  ReplayRun run{false};
  HeadlessHost live;
  live.stopAfter(std::nullopt);
  live.pressAt(14'000 * kMs, "4");
  live.type("fdffffff", 150 * kMs);  // an outline, its fill, on through the stages: the show
  ShowingHost window(live, kKeyAt + kSeconds * 1'000'000 + 1'000 * kMs);
  VideoKeyFront front(window, kKeyAt, kSeconds * 1'000'000, run.dir / "key.png");
  MemoryJournal store;
  runSession(window, front, store, {run.dir, theProgram(), freshJournal(12 * 3600.0), true, {}});
  ASSERT_TRUE(front.clip) << "the clip was recorded";
  const Journal& journal = front.clip->journal;
  const std::int64_t from = front.clip->from;
  EXPECT_EQ(journal.end() - from, kSeconds * 1'000'000);

  std::promise<void> made;
  {
    JournalVideo video({journal, from, run.dir / "window.webm", run.dir, run.dir}, "brindell",
                       [&made] { made.set_value(); });
    made.get_future().wait();
    EXPECT_EQ(video.result(), std::string()) << "saved";
  }

  run.options.afterMicros = 0;
  ReplayVideo replayed(run.dir / "replay.webm", kSeconds * 1'000'000, run.errors);
  replayed.record(run.options);
  std::string text;
  for (const std::string& line : JournalLines::of(journal)) text += line + "\n";
  ASSERT_EQ(run.go(text), 0) << run.errors.str();
  ASSERT_TRUE(replayed.save(run.errors)) << run.errors.str();
  EXPECT_EQ(replayed.start(), from);

  const auto webm = readWebm(run.dir / "window.webm");
  const auto theReplays = readWebm(run.dir / "replay.webm");
  ASSERT_TRUE(webm && theReplays);
  const WebmTrack* pictures = webm->track("V_VP9");
  const WebmTrack* sound = webm->track("A_OPUS");
  ASSERT_TRUE(pictures && sound && theReplays->track("V_VP9") && theReplays->track("A_OPUS"));
  const auto frames = webm->framesOf(*pictures);
  const auto replayFrames = theReplays->framesOf(*theReplays->track("V_VP9"));
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(kSeconds * 30));
  ASSERT_EQ(replayFrames.size(), frames.size());
  const std::vector<Planes> seen = allPictures(frames), replayedPictures = allPictures(replayFrames);
  ASSERT_EQ(seen.size(), frames.size());
  ASSERT_EQ(replayedPictures.size(), frames.size());
  for (std::size_t k = 0; k < frames.size(); ++k) {
    EXPECT_EQ(frames[k]->ns, replayFrames[k]->ns) << k;
    EXPECT_GE(psnr(seen[k], replayedPictures[k]), 40.0) << "picture " << k;
  }
  EXPECT_GE(psnr(seen[0], planesOf(readPng(run.dir / "key.png"), 1280, 960)), 35.0);
  const auto soundOf = [](const Webm& w) {
    std::vector<std::vector<std::uint8_t>> packets;
    for (const WebmFrame* f : w.framesOf(*w.track("A_OPUS"))) packets.push_back(f->bytes);
    return packets;
  };
  EXPECT_TRUE(soundOf(*webm) == soundOf(*theReplays)) << "the same sound";
  const std::vector<std::int16_t> carols = decodedSound(*webm, *sound);
  ASSERT_EQ(carols.size(), static_cast<std::size_t>(kSeconds * 48'000));
  double squares = 0;
  for (const std::int16_t v : carols) squares += double(v) * v;
  EXPECT_GT(std::sqrt(squares / static_cast<double>(carols.size())), 1000.0) << "the carols play then";
}

// The window closing while a video is made drops it: no file, no scratch.
TEST(JournalVideo, AVideoDroppedUnfinishedLeavesNoFile) {
  ReplayRun run{false};
  Journal journal = freshJournal(12 * 3600.0);
  journal.events.back().at = 20'000 * kMs;
  {
    JournalVideo video({journal, 0, run.dir / "dropped.webm", run.dir, run.dir}, "brindell");
    // Gone before the first of its pictures.
  }
  for (const auto& entry : fs::directory_iterator(run.dir))
    EXPECT_EQ(entry.path().filename(), "BRINDELL.DAT") << "left behind";
}

}  // namespace
}  // namespace brindell::testing
