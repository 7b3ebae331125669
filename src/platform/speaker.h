#pragma once
// The speaker's note queue and voice. (Being written.)
#include "platform/host.h"

namespace brindell {

class Speaker final : public AudioPull {
 public:
  void render(float* out, int frames, int) override {
    for (int i = 0; i < frames; ++i) out[i] = 0.0f;
  }
};

}  // namespace brindell
