# What every build compiles, listed once: the native build (src/, tools/replay)
# and the browser's (src/platform/host/web) make their libraries from these.
# A library takes every .cpp of its folders. No main is among them: the
# program's mains live in src/app/main/ and the replay tool's beside its
# library, and each build names the ones it links.
set(brindell_src ${CMAKE_SOURCE_DIR}/src)

# The emulated PC (its font is compiled from art/font.txt by each build).
file(GLOB brindell_platform_sources CONFIGURE_DEPENDS ${brindell_src}/platform/*.cpp ${brindell_src}/platform/music/*.cpp)

# The program itself: everything above the machine.
file(GLOB brindell_program_sources CONFIGURE_DEPENDS
     ${brindell_src}/app/*.cpp ${brindell_src}/program/*.cpp ${brindell_src}/ui/*.cpp ${brindell_src}/assets/*.cpp
     ${brindell_src}/audio/*.cpp ${brindell_src}/layout/*.cpp ${brindell_src}/decorate/*.cpp ${brindell_src}/show/*.cpp)

# What every real host shares and the machine does not need: the window's
# scaler, screenshots, places and the key-event translation. Each host links
# it as a library and so takes only the pieces it uses.
file(GLOB brindell_host_common_sources CONFIGURE_DEPENDS ${brindell_src}/platform/host/common/*.cpp)

# The virtual-clock host of the tests and the replay tool, and the window's.
file(GLOB brindell_headless_sources CONFIGURE_DEPENDS ${brindell_src}/platform/host/headless/*.cpp)
file(GLOB brindell_sdl_sources CONFIGURE_DEPENDS ${brindell_src}/platform/host/sdl/*.cpp)

# The replay tool without its mains (main.cpp and web_main.cpp).
set(brindell_replay_dir ${CMAKE_SOURCE_DIR}/tools/replay)
set(brindell_replay_sources ${brindell_replay_dir}/script.cpp ${brindell_replay_dir}/replay.cpp
                            ${brindell_replay_dir}/sound_record.cpp)
