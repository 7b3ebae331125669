#pragma once
// What only a host can do for the machine: tell the time, sleep, collect
// input, show the screen and drive the sound device. Everything else lives
// in the machine, so the program runs the same in a window, in tests and in
// the replay tool.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace brindell {

class Screen;

class KeySink {
 public:
  virtual ~KeySink() = default;
  virtual void keyPressed(std::string_view key) = 0;
  // A key sent again by the keyboard's auto-repeat while it is held; a sink
  // that keeps no buffer takes it as a press.
  virtual void keyRepeated(std::string_view key) { keyPressed(key); }
};

// The machine's music as a sound device plays it: mono samples at kRate,
// counted from the machine's start, made as far as the music is known and
// no further. A note is known whole once it has started, with every note
// queued straight after it, so a device never waits on the clock for a note
// already known to sound.
class AudioPull {
 public:
  static constexpr int kRate = 48'000;
  struct Ask {
    int most = 0;             // samples at most
    std::int64_t until = 0;   // none at or past this sample
    std::int64_t takeUp = 0;  // drift to take up in silence: > 0 skips samples, < 0 adds silent ones
    bool silence = false;     // make the silence the clock has passed as well, and not only what sounds
  };
  struct Place {
    std::int64_t made = 0;   // the next sample to be made
    std::int64_t clock = 0;  // the sample the machine's clock has reached
    bool waiting = false;    // stopped in silence until a note starts
  };
  virtual ~AudioPull() = default;
  // A device plays from now on: the stream starts at the clock's moment, a
  // note sounding then from its start.
  virtual void follow() = 0;
  // Returns how many samples it made, in -1..1.
  virtual int render(float* out, const Ask& ask) = 0;
  virtual Place place() const = 0;
  // Nothing queued and nothing sounding: the device may rest.
  virtual bool idle() const = 0;
};

enum class Display { Terminal, Graphics, Text };

// What the machine tells whoever listens to it, beside its host: the music
// as it starts, for a recording or for a sound device that rests until a
// string starts, and the sound switched off or on, for the user to see.
// Times are the machine's, in microseconds.
class MachineListener {
 public:
  virtual ~MachineListener() = default;
  virtual void musicPlayed(std::int64_t /*at*/, std::string_view /*music*/) {}
  virtual void toneStarted(std::int64_t /*at*/, int /*hz, 0 for silence*/, std::int64_t /*duration*/) {}
  virtual void soundOffShown(bool /*off*/) {}
  // A file the program saved, put in place whole (the page copies its
  // layout files into the browser's storage). A replay, which answers from
  // its journal and never touches the disk, tells of none.
  virtual void fileWritten(const std::filesystem::path& /*file*/) {}
};

// The machine meets its host at its own moment `at`, on the host's clock;
// `clock` is the host's clock as the machine last read it (a moment behind
// `at` while the machine runs ahead, and standing still while it makes up a
// rest, which takes a moment only).
struct Meeting {
  std::int64_t at = 0;
  std::int64_t clock = 0;
};

class Machine;

class Host {
 public:
  virtual ~Host() = default;
  // Microseconds on the host's own clock, counted from the host's start.
  virtual std::int64_t now() = 0;
  // Sleeps until the host clock reads t; may return early when input
  // arrives or the sound device calls for the program.
  virtual void waitUntil(std::int64_t t) = 0;
  // Hands over the keys pressed up to the meeting. May throw ProgramEnd
  // (the window was closed) or end a scripted run.
  virtual void pollInput(const Meeting& meeting, KeySink& keys) = 0;
  // Shows the screen if it changed; the host keeps to the display's pace.
  virtual void present(const Screen& screen) = 0;
  // Graphics opens the window; before that, and in text mode, the
  // program's text output goes to the terminal.
  virtual void setDisplay(Display display) = 0;
  virtual void terminal(std::string_view text) = 0;
  virtual void errorLine(std::string_view text) = 0;
  // How far the machine may run ahead of the host's clock while the program
  // works before it sleeps the lead off: a frame of the display, so that a
  // host that really sleeps wakes once a frame. 0 keeps the machine's batch.
  virtual std::int64_t frameMicros() { return 0; }
  // Seconds since midnight at host time 0.
  virtual double startTimeOfDay() = 0;

  // A machine takes the host over, from its start to its end (an undo, a
  // redo, a tree continued or begun start another): once attached, the
  // screen it has shown, if any, is shown whole at once, whatever the host
  // showed before. Detached, the host holds nothing of it.
  virtual void attach(Machine&) {}
  virtual void detach(Machine&) {}
  // What the host hears of the machine (a window wakes its resting sound
  // device as a string starts, a recording keeps the music), told from the
  // machine's start; none by default.
  virtual MachineListener* listener() { return nullptr; }

  // Sound: a host with a device starts pulling and returns true; without
  // one the machine moves the music on by its clock alone.
  virtual bool startAudio(AudioPull&) { return false; }
  virtual void stopAudio() {}
};

}  // namespace brindell
