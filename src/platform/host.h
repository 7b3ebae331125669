#pragma once
// What only a host can do for the machine: tell the time, sleep, collect
// input, show the screen and drive the sound device. Everything else lives
// in the machine, so the program runs the same in a window, in tests and in
// the replay tool.
#include <cstdint>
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

// Filled by the audio device's thread, sample by sample.
class AudioPull {
 public:
  virtual ~AudioPull() = default;
  // Mono samples in -1..1 at the device's rate, the first of them to be
  // heard at about host time `hostAt` (the host's now() clock).
  virtual void render(float* out, int frames, int sampleRate, std::int64_t hostAt) = 0;
  // Nothing queued and nothing sounding: the device may rest.
  virtual bool idle() const = 0;
};

enum class Display { Terminal, Graphics, Text };

class Host {
 public:
  virtual ~Host() = default;
  // Microseconds on the host's own clock, counted from the host's start.
  virtual std::int64_t now() = 0;
  // Sleeps until the host clock reads t; may return early when input
  // arrives or the sound device calls for the program.
  virtual void waitUntil(std::int64_t t) = 0;
  // Hands over the keys pressed up to host time t. May throw ProgramEnd
  // (the window was closed) or end a scripted run.
  virtual void pollInput(std::int64_t t, KeySink& keys) = 0;
  // Shows the screen if it changed; the host keeps to the display's pace.
  virtual void present(const Screen& screen) = 0;
  // Graphics opens the window; before that, and in text mode, the
  // program's text output goes to the terminal.
  virtual void setDisplay(Display display) = 0;
  virtual void terminal(std::string_view text) = 0;
  // The program switched its sound off, or on again; a window says so.
  virtual void showSoundOff(bool) {}
  virtual void errorLine(std::string_view text) = 0;
  // How far the machine may run ahead of the host's clock while the program
  // works before it sleeps the lead off: a frame of the display, so that a
  // host that really sleeps wakes once a frame. 0 keeps the machine's batch.
  virtual std::int64_t frameMicros() { return 0; }
  // A new machine takes over (an undo, a redo, a tree continued or begun):
  // its screen is shown whole at once, whatever the host showed before.
  virtual void attached(const Screen& screen) { present(screen); }
  // Seconds since midnight at host time 0.
  virtual double startTimeOfDay() = 0;

  // Sound: a host with a device starts pulling and returns its sample rate;
  // 0 means no device, and the machine moves the music on by its clock.
  virtual int startAudio(AudioPull&) { return 0; }
  virtual void stopAudio() {}
  // A music string starts: a recording host keeps it, a host whose sound
  // device rests wakes it (times in microseconds).
  virtual void musicPlayed(std::int64_t, std::string_view) {}
  // What a recording host keeps of the notes.
  virtual void toneStarted(std::int64_t, int /*hz, 0 for silence*/, std::int64_t /*duration*/) {}
};

}  // namespace brindell
