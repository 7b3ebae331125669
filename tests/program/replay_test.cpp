#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/palette.h"
#include "replay.h"
#include "support/rig.h"
#include "script.h"

namespace brindell::testing {
namespace {

using Kind = ScriptEvent::Kind;

TEST(ReplayScript, EveryTokenKindLandsOnTheTimeline) {
  ScriptError error;
  const auto events = parseScript(
      "\"a\\\"\\\\\"   # three keys: a, a quote, a backslash\n"
      "<Enter> <Esc> <Backspace> <Tab> <F1> <F12> <Up> <Down> <Left> <Right>\n"
      "<Home> <End> <PgUp> <PgDn> <Ins> <Del>\n"
      "wait 500 gap 20 \"x\" shot one.png \"y\"\n",
      error);
  ASSERT_TRUE(events) << error.line << ": " << error.message;
  const std::vector<ScriptEvent> expected = {
      {Kind::Key, 0, "a"},
      {Kind::Key, 100'000, "\""},
      {Kind::Key, 200'000, "\\"},
      {Kind::Key, 300'000, "\r"},
      {Kind::Key, 400'000, "\x1b"},
      {Kind::Key, 500'000, "\b"},
      {Kind::Key, 600'000, "\t"},
      {Kind::Key, 700'000, extendedKey(59)},
      {Kind::Key, 800'000, extendedKey(134)},
      {Kind::Key, 900'000, extendedKey(72)},
      {Kind::Key, 1'000'000, extendedKey(80)},
      {Kind::Key, 1'100'000, extendedKey(75)},
      {Kind::Key, 1'200'000, extendedKey(77)},
      {Kind::Key, 1'300'000, extendedKey(71)},
      {Kind::Key, 1'400'000, extendedKey(79)},
      {Kind::Key, 1'500'000, extendedKey(73)},
      {Kind::Key, 1'600'000, extendedKey(81)},
      {Kind::Key, 1'700'000, extendedKey(82)},
      {Kind::Key, 1'800'000, extendedKey(83)},
      {Kind::Key, 2'400'000, "x"},  // 1.9 s + the wait
      {Kind::Shot, 2'420'000, "one.png"},
      {Kind::Key, 2'420'000, "y"},
      {Kind::End, 2'440'000, ""},
  };
  ASSERT_EQ(events->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*events)[i].kind, expected[i].kind) << i;
    EXPECT_EQ((*events)[i].at, expected[i].at) << i;
    EXPECT_EQ((*events)[i].value, expected[i].value) << i;
  }
}

TEST(ReplayScript, MalformedScriptsNameTheirLine) {
  struct Case {
    const char* script;
    int line;
  } cases[] = {
      {"\"abc", 1}, {"\"ok\"\n<Nope>", 2}, {"\n\nwait soon", 3}, {"gap -5", 1},
      {"jump", 1},  {"\"a\\n\"", 1},       {"shot", 1},          {"<Enter", 1},
  };
  for (const auto& c : cases) {
    ScriptError error;
    EXPECT_FALSE(parseScript(c.script, error)) << c.script;
    EXPECT_EQ(error.line, c.line) << c.script;
    EXPECT_FALSE(error.message.empty()) << c.script;
  }
}

// Reads a shot back as colour numbers.
std::vector<int> readShot(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  std::vector<int> out;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    int found = -1;
    for (int c = 0; c < 16; ++c)
      if (kPalette[static_cast<std::size_t>(c)].r == rgb[i] && kPalette[static_cast<std::size_t>(c)].g == rgb[i + 1] &&
          kPalette[static_cast<std::size_t>(c)].b == rgb[i + 2])
        found = c;
    out.push_back(found);
  }
  return out;
}

struct ReplayRun {
  fs::path dir = freshFolder();
  ReplayOptions options;
  std::ostringstream out, errors;
  ReplayRun() {
    fs::copy_file(kDataFile, dir / "BRINDELL.DAT");
    options.dir = dir;
    options.trace = dir / "trace.txt";
  }
  ~ReplayRun() { fs::remove_all(dir); }
  int go(std::string script) {
    options.script = std::move(script);
    return replay(options, out, errors);
  }
  std::string trace() {
    std::ifstream in(*options.trace);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST(Replay, AShotOfTheTitleScreenHoldsItsColourNumbers) {
  ReplayRun run;
  run.options.shot = run.dir / "end.png";
  run.options.afterMicros = 0;
  const fs::path title = run.dir / "title.png";
  EXPECT_EQ(run.go("wait 5000 shot " + title.string()), 0);
  const auto px = readShot(title);
  ASSERT_EQ(px.size(), 640u * 350u);
  auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * 640 + x]; };
  EXPECT_EQ(at(160, 112), 2);
  EXPECT_EQ(at(162, 114), 10);
  int red = 0, green = 0;
  for (int y = 140; y < 154; ++y)
    for (int x = 192; x < 256; ++x) (at(x, y) == 4 ? red : at(x, y) == 2 ? green : red) += at(x, y) != 0;
  EXPECT_GT(red, 0);    // the name's first letter
  EXPECT_GT(green, red);
  EXPECT_EQ(readShot(run.dir / "end.png").size(), 640u * 350u);
  EXPECT_NE(run.trace().find(" stopped\n"), std::string::npos);
}

TEST(Replay, ScaledShotsAreTheWindowsSharp4by3Picture) {
  ReplayRun run;
  run.options.scale = 2;
  run.options.afterMicros = 0;
  const fs::path title = run.dir / "title.png";
  EXPECT_EQ(run.go("wait 5000 shot " + title.string()), 0);
  const auto px = readShot(title);
  ASSERT_EQ(px.size(), 1280u * 960u);
  // Sharp: almost every pixel is one of the 16 colours, only edges mixed;
  // and the frame's green line (y = 112) lands where 4:3 puts it.
  const auto exact = std::count_if(px.begin(), px.end(), [](int c) { return c >= 0; });
  EXPECT_GT(static_cast<double>(exact) / static_cast<double>(px.size()), 0.97);
  EXPECT_EQ(px[static_cast<std::size_t>(112 * 960 / 350 + 1) * 1280 + 640], 2);
}

TEST(Replay, TheProgramsOwnStatusAndTraceComeBack) {
  ReplayRun run;
  EXPECT_EQ(run.go("wait 10000 \"q\" wait 1000 \"x\""), 0);
  const std::string trace = run.trace();
  EXPECT_NE(trace.find(" play \"mfl24o2 c o3c\"\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" end 0\n"), std::string::npos) << trace;

  ReplayRun missing;
  fs::remove(missing.dir / "BRINDELL.DAT");
  EXPECT_EQ(missing.go(""), 1);
  EXPECT_EQ(missing.out.str(), "File BRINDELL.DAT required for execution.\nIt is not in the current directory.\n");

  ReplayRun bad;
  EXPECT_EQ(bad.go("\"q\"\nwiat 5"), 2);
  EXPECT_EQ(bad.errors.str(), "script:2: unknown token 'wiat'\n");
}

}  // namespace
}  // namespace brindell::testing
