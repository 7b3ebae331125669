# The libraries, one a room (docs/design.md), for the native build and the
# browser's alike; each links the libraries of the rooms it may include.
# What differs between builds comes in as variables:
#   brindell_generated   the folder of version.h and the compiled font
#   brindell_font_cpp    the compiled font
#   brindell_png_writer  the PNG writer's source (the page's needs no zlib)
#   brindell_png_link    what that writer links (libpng, or nothing)
#   brindell_gif_link    giflib
#   brindell_threads     the threads library, where the build has threads

# What the operating system gives, one seam with a side for each system.
add_library(brindell_system STATIC ${brindell_system_sources})

# The emulated PC.
add_library(brindell_machine STATIC ${brindell_machine_sources} ${brindell_font_cpp})
target_link_libraries(brindell_machine PUBLIC brindell_system ${brindell_threads})

# PNG writing, shared by the outputs, the replay tool and the bank builder;
# it writes its files whole as the machine's saves do (system/output_file).
add_library(brindell_png STATIC ${brindell_png_writer})
target_link_libraries(brindell_png PUBLIC brindell_system ${brindell_png_link})

# Pictures of the screen: the scaler, screenshots, GIFs and the screen capture.
add_library(brindell_output STATIC ${brindell_output_sources})
target_link_libraries(brindell_output PUBLIC brindell_machine brindell_png ${brindell_gif_link})

# What the live hosts share.
add_library(brindell_live STATIC ${brindell_live_sources})
target_link_libraries(brindell_live PUBLIC brindell_machine brindell_output)

# The program itself: everything above the machine.
add_library(brindell_program STATIC ${brindell_program_sources})
target_link_libraries(brindell_program PUBLIC brindell_machine)
target_include_directories(brindell_program PUBLIC ${brindell_generated})

add_library(brindell_session STATIC ${brindell_session_sources})
target_link_libraries(brindell_session PUBLIC brindell_machine brindell_live)
target_include_directories(brindell_session PUBLIC ${brindell_generated})

add_library(brindell_headless STATIC ${brindell_headless_sources})
target_link_libraries(brindell_headless PUBLIC brindell_machine)

# The program run headless from a journal or a key script, with pictures of
# its screen and its sound: the replay tool's core, and the window's videos.
add_library(brindell_replay STATIC ${brindell_replay_sources})
target_link_libraries(brindell_replay PUBLIC brindell_session brindell_program brindell_headless brindell_output
                                             brindell_png)

# The window's and the page's pieces that need neither SDL nor emscripten,
# built and tested on their own (the browser has no window).
if(NOT EMSCRIPTEN)
  add_library(brindell_window_parts STATIC ${brindell_window_sources})
  target_link_libraries(brindell_window_parts PUBLIC brindell_live brindell_output)
endif()
add_library(brindell_page_parts STATIC ${brindell_page_sources})
target_link_libraries(brindell_page_parts PUBLIC brindell_live)
