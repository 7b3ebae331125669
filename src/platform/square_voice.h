#pragma once
// The speaker's one voice: a band-limited square wave. Its phase runs on
// from note to note, and every start and stop is a short smooth ramp, so
// neither note edges nor pitch changes click.
namespace brindell {

class SquareVoice {
 public:
  // Peak level of a sounding note; a square wave is loud for its level.
  static constexpr float kLevel = 0.18f;
  // Length of the fade in and out at note edges.
  static constexpr double kRampSeconds = 0.0015;

  static int rampSamples(int sampleRate);

  // Writes frames samples of the tone hz; 0 fades out to silence.
  void render(float* out, int frames, int hz, int sampleRate);
  // Faded out: nothing sounds.
  bool silent() const { return ramp_ == 0; }

 private:
  double phase_ = 0.25;  // 0 … 1, rising edge at 0, falling edge at 0.5; starts mid-plateau
  double hz_ = 0;        // pitch kept through the fade after a note
  int ramp_ = 0;         // 0 … rampSamples: how far faded in
};

}  // namespace brindell
