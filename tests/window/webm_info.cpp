// What a WebM file holds, for the end-to-end tests: its picture size, its
// length in seconds, its frame count and its sound track, read with
// libwebm's own parser; status 1 when it does not parse.
#include <cstdio>

#include "support/webm_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: test_webm_info FILE.webm\n");
    return 2;
  }
  const auto webm = brindell::testing::readWebm(argv[1]);
  if (!webm) return 1;
  const auto* pictures = webm->track("V_VP9");
  const auto* sound = webm->track("A_OPUS");
  if (!pictures || !sound) return 1;
  std::printf("%s %llux%llu %.3f s %zu frames, sound %.0f Hz %llu channel\n", webm->docType.c_str(),
              static_cast<unsigned long long>(pictures->width), static_cast<unsigned long long>(pictures->height),
              webm->durationNs / 1e9, webm->framesOf(*pictures).size(), sound->rate,
              static_cast<unsigned long long>(sound->channels));
  return 0;
}
