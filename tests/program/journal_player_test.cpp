// What the journal player lets through to its host: seen, the machine is the
// host's from its start; unseen, the host hears nothing of the replay but
// the sound switched off, and is given the machine at the journal's end,
// with the screen it showed meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/headless/headless_host.h"
#include "machine/host_relay.h"
#include "machine/machine.h"
#include "session/player.h"

namespace brindell {
namespace {

constexpr std::int64_t kMs = 1000;

// Notes each attach and detach, with the machine's moment then.
class LifecycleHost final : public HostRelay {
 public:
  struct Attached {
    std::int64_t at;
    bool screenShown;
  };
  using HostRelay::HostRelay;
  void attach(Machine& machine) override {
    attached.push_back({machine.elapsed(), machine.screenShown()});
    HostRelay::attach(machine);
  }
  void detach(Machine& machine) override {
    ++detached;
    HostRelay::detach(machine);
  }
  std::vector<Attached> attached;
  int detached = 0;
};

// Plays, switches its sound off and waits for the journal's key, all within
// the journal; then plays again past its end.
void program(Machine& m) {
  m.screenGraphics();
  m.play("mbl64c");
  m.showSoundOff(true);
  EXPECT_EQ(m.waitForKey(), "a");
  while (m.elapsed() < 200 * kMs) m.inkey();
  m.play("mbl64d");
  while (m.elapsed() < 300 * kMs) m.inkey();
}

TEST(JournalPlayer, TheHostHasTheMachineFromItsStartSeenAndFromTheJournalsEndUnseen) {
  const auto event = [](ScriptEvent::Kind kind, std::int64_t at, std::string value = {}) {
    ScriptEvent e{};
    e.kind = kind;
    e.at = at;
    e.value = std::move(value);
    return e;
  };
  const std::vector<ScriptEvent> journal = {event(ScriptEvent::Kind::Start, 0),
                                            event(ScriptEvent::Kind::Key, 50 * kMs, "a"),
                                            event(ScriptEvent::Kind::End, 100 * kMs)};
  struct Case {
    JournalPlayer::Mode mode;
    std::vector<std::string> heard;
    bool attachedAtStart;
  };
  for (const Case& c : {Case{JournalPlayer::Mode::Seen, {"mbl64c", "mbl64d"}, true},
                        Case{JournalPlayer::Mode::Unseen, {"mbl64d"}, false}}) {
    SCOPED_TRACE(c.mode == JournalPlayer::Mode::Seen ? "seen" : "unseen");
    HeadlessHost headless;
    headless.recordMusic(true);
    LifecycleHost host(headless);
    JournalPlayer player(host, c.mode, JournalPlayer::play(journal), 12 * 3600.0);
    {
      Machine machine(player);
      machine.setInputs(&player);
      program(machine);
      ASSERT_EQ(host.attached.size(), 1u);
      EXPECT_EQ(host.detached, 0);
    }
    EXPECT_EQ(host.detached, 1) << "a machine ended is detached";
    if (c.attachedAtStart) {
      EXPECT_EQ(host.attached[0].at, 0);
      EXPECT_FALSE(host.attached[0].screenShown);
    } else {
      EXPECT_GE(host.attached[0].at, 100 * kMs) << "taken over at the journal's end";
      EXPECT_TRUE(host.attached[0].screenShown) << "with the screen the replay showed";
    }
    std::vector<std::string> heard;
    for (const auto& p : headless.played()) heard.push_back(p.music);
    EXPECT_EQ(heard, c.heard);
    ASSERT_FALSE(headless.tones().empty());
    EXPECT_EQ(headless.tones().front().at >= 100 * kMs, !c.attachedAtStart) << "the replay's notes heard only seen";
    EXPECT_TRUE(headless.soundOffShown()) << "the sound switched off shows, replayed or not";
  }
}

}  // namespace
}  // namespace brindell
