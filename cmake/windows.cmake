# What only the Windows build has: each program's icon, version and manifest,
# and the zip a Windows user downloads (make windows).
enable_language(RC)
set(brindell_ico ${CMAKE_BINARY_DIR}/brindell.ico)
set(ico_pngs)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND ico_pngs ${BRINDELL_NATIVE_BUILD}/art/icons/${size}x${size}/brindell.png)
endforeach()
add_custom_command(
  OUTPUT ${brindell_ico}
  COMMAND icotool -c -o ${brindell_ico} ${ico_pngs}
  DEPENDS ${ico_pngs}
  COMMENT "The icon, from the native build's pictures of the sample tree"
  VERBATIM)
add_custom_target(windows_icon DEPENDS ${brindell_ico})

# brindell_windows_resource(TARGET DESCRIPTION)
function(brindell_windows_resource target description)
  set(BRINDELL_PROGRAM ${target})
  set(BRINDELL_DESCRIPTION ${description})
  set(BRINDELL_ICO ${brindell_ico})
  set(BRINDELL_MANIFEST ${CMAKE_SOURCE_DIR}/data/windows/brindell.manifest)
  set(rc ${CMAKE_BINARY_DIR}/windows/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/data/windows/brindell.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${brindell_ico};${BRINDELL_MANIFEST}")
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} windows_icon)
endfunction()

# The zip: a folder holding both programs (stripped), the data file, a README
# for Windows users and the licence, with no time stamps of its own making.
function(brindell_windows_zip)
  set(name brindell-${PROJECT_VERSION}-windows-x64)
  set(stage ${CMAKE_BINARY_DIR}/zip/brindell-${PROJECT_VERSION})
  set(zip ${CMAKE_BINARY_DIR}/${name}.zip)
  set(BRINDELL_SDL_VERSION ${SDL2_VERSION})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/zip)
  configure_file(${CMAKE_SOURCE_DIR}/data/windows/README.txt.in ${CMAKE_BINARY_DIR}/windows/README.txt @ONLY)
  add_custom_command(
    OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${zip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
    COMMAND ${CMAKE_STRIP} -o ${stage}/brindell.exe $<TARGET_FILE:brindell>
    COMMAND ${CMAKE_STRIP} -o ${stage}/brindell-replay.exe $<TARGET_FILE:brindell-replay>
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/BRINDELL.DAT ${stage}/
    # Windows' own line ends, so that Notepad of any age shows them.
    COMMAND sed "s/$/\r/" ${CMAKE_BINARY_DIR}/windows/README.txt > ${stage}/README.txt
    COMMAND sed "s/$/\r/" ${CMAKE_SOURCE_DIR}/LICENSE > ${stage}/LICENSE.txt
    COMMAND touch -d @0 ${stage} ${stage}/brindell.exe ${stage}/brindell-replay.exe ${stage}/BRINDELL.DAT
            ${stage}/README.txt ${stage}/LICENSE.txt
    COMMAND zip -q -X -9 -r ${zip} brindell-${PROJECT_VERSION}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/zip
    DEPENDS brindell brindell-replay image_bank ${CMAKE_BINARY_DIR}/windows/README.txt ${CMAKE_SOURCE_DIR}/LICENSE
    COMMENT "Packing ${name}.zip"
    VERBATIM)
  add_custom_target(windows_zip ALL DEPENDS ${zip})
endfunction()
