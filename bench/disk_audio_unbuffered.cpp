// Loaded into brindell by bench_sound_latency (LD_PRELOAD): the file SDL's
// disk audio driver writes (SDL_DISKAUDIOFILE) is opened unbuffered, so that
// each device buffer reaches the file the moment the driver hands it over.
// Through C stdio's 4 KB buffer a buffer of fewer than 1,024 float frames
// would reach it a buffer or more late, and the latency measured with it.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Open = FILE* (*)(const char*, const char*);

FILE* unbufferedIfSound(FILE* file, const char* path) {
  const char* sound = std::getenv("SDL_DISKAUDIOFILE");
  if (file && path && sound && std::strcmp(path, sound) == 0) std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

FILE* openWith(const char* name, const char* path, const char* mode) {
  const auto open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, name));
  return open ? unbufferedIfSound(open(path, mode), path) : nullptr;
}

}  // namespace

extern "C" {
FILE* fopen(const char* path, const char* mode) { return openWith("fopen", path, mode); }
FILE* fopen64(const char* path, const char* mode) { return openWith("fopen64", path, mode); }
}
