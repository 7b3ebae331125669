# What every build compiles, listed once: the native build (src/, tools/replay)
# and the browser's (src/host/page) make their libraries from these.
# A library takes every .cpp of its folders. No main is among them: the
# program's mains live in src/app/main/ and the replay tool's beside its
# library, and each build names the ones it links.
set(brindell_src ${CMAKE_SOURCE_DIR}/src)

# What the operating system gives: files written whole, locks, the local
# time, the user's folders. One seam, two sides (below).
file(GLOB brindell_system_sources CONFIGURE_DEPENDS ${brindell_src}/system/*.cpp)

# The emulated PC (its font is compiled from art/font.txt by each build).
file(GLOB brindell_machine_sources CONFIGURE_DEPENDS ${brindell_src}/machine/*.cpp ${brindell_src}/machine/music/*.cpp)

# The program itself: everything above the machine.
file(GLOB brindell_program_sources CONFIGURE_DEPENDS
     ${brindell_src}/app/*.cpp ${brindell_src}/program/*.cpp ${brindell_src}/ui/*.cpp ${brindell_src}/assets/*.cpp
     ${brindell_src}/audio/*.cpp ${brindell_src}/layout/*.cpp ${brindell_src}/decorate/*.cpp ${brindell_src}/show/*.cpp)

# Pictures of the screen and what is made of them: the 4:3 scaler,
# screenshots, GIFs and the screen capture (the PNG writer and the video
# writer are libraries of their own, in output/png/ and output/video/).
file(GLOB brindell_output_sources CONFIGURE_DEPENDS ${brindell_src}/output/*.cpp)

# What the live hosts (the window and the page) share: a person's keys and
# clicks, the host's clock, the sound device's feed.
file(GLOB brindell_live_sources CONFIGURE_DEPENDS ${brindell_src}/host/live/*.cpp)

# The session engine: the journal's format, its store, its one player, undo
# and redo, and the session loop the window and the page run.
file(GLOB brindell_session_sources CONFIGURE_DEPENDS ${brindell_src}/session/*.cpp)

# The hosts, each in its own folder. The virtual-clock host of the tests and
# the replay tool; the window's, whose sdl/ folder holds what needs SDL (and
# its x11/ folder the put that needs X11 too, built with SDL where X11 is
# found); the page's, whose web_host is the one that needs emscripten.
file(GLOB brindell_headless_sources CONFIGURE_DEPENDS ${brindell_src}/host/headless/*.cpp)
file(GLOB brindell_window_sources CONFIGURE_DEPENDS ${brindell_src}/host/window/*.cpp)
file(GLOB brindell_sdl_sources CONFIGURE_DEPENDS ${brindell_src}/host/window/sdl/*.cpp)
file(GLOB brindell_x11_sources CONFIGURE_DEPENDS ${brindell_src}/host/window/x11/*.cpp)
file(GLOB brindell_page_sources CONFIGURE_DEPENDS ${brindell_src}/host/page/*.cpp)
set(brindell_web_sources ${brindell_page_sources})
list(FILTER brindell_web_sources INCLUDE REGEX "/web_host\\.cpp$")
list(FILTER brindell_page_sources EXCLUDE REGEX "/web_host\\.cpp$")

# What differs between operating systems is in files of two sides, NAME_posix.cpp
# and NAME_windows.cpp; a build takes its own system's side (the browser's is
# POSIX's).
if(WIN32)
  set(brindell_other_side "_posix\\.cpp$")
else()
  set(brindell_other_side "_windows\\.cpp$")
endif()
foreach(list brindell_system_sources brindell_machine_sources brindell_program_sources brindell_output_sources
             brindell_live_sources brindell_session_sources brindell_headless_sources brindell_window_sources
             brindell_sdl_sources brindell_page_sources)
  list(FILTER ${list} EXCLUDE REGEX "${brindell_other_side}")
endforeach()

# A journal or a key script run headless with its pictures and sound
# (src/replay/: the replay tool's, and the window's videos); the replay
# tool's mains (main.cpp and web_main.cpp) live in brindell_replay_dir.
set(brindell_replay_dir ${CMAKE_SOURCE_DIR}/tools/replay)
set(brindell_replay_sources ${brindell_src}/replay/replay.cpp ${brindell_src}/replay/sound_record.cpp)

# Every header, for the check that each one compiles on its own; those of the
# window host need SDL and those of the web host emscripten.
file(GLOB_RECURSE brindell_headers CONFIGURE_DEPENDS ${brindell_src}/*.h ${CMAKE_SOURCE_DIR}/tools/*.h)
set(brindell_sdl_headers ${brindell_headers})
list(FILTER brindell_sdl_headers INCLUDE REGEX "/src/host/window/sdl/")
set(brindell_web_headers ${brindell_headers})
list(FILTER brindell_web_headers INCLUDE REGEX "/src/host/page/web_host")
list(FILTER brindell_headers EXCLUDE REGEX "/src/host/(window/sdl/|page/web_host)")

# An object library compiling each header alone, from a one-line source of its
# own, so that a header which leans on what its includer happened to include
# first fails the build. LINK gives the libraries whose include folders the
# headers need.
function(brindell_header_check target)
  cmake_parse_arguments(arg "" "" "HEADERS;LINK" ${ARGN})
  set(sources)
  foreach(header ${arg_HEADERS})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${header})
    # As the code includes them: src/'s from src/, a tool's by its path.
    if(relative MATCHES "^src/(.*)$")
      set(include ${CMAKE_MATCH_1})
    else()
      set(include ${header})
    endif()
    set(source ${CMAKE_BINARY_DIR}/header_check/${relative}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${include}\"\n" @ONLY)
    list(APPEND sources ${source})
  endforeach()
  add_library(${target} OBJECT ${sources})
  target_include_directories(${target} PRIVATE ${brindell_src})
  target_link_libraries(${target} PRIVATE ${arg_LINK})
endfunction()
