# Run by the web build once every file of the site is in its staging folder:
#   cmake -DSTAGE=DIR -DSITE=DIR -DTEMPLATE=sw.js.in -DGZIP=gzip -P finish_site.cmake
# puts the site together in SITE. Every file but the pages and the app's
# manifest, which keep the names people and browsers ask for, goes there
# under a name that holds a hash of its contents (brindell.1f2e3d4c5b6a7980.wasm),
# so a browser may keep it for good: a file that changes is another file.
# What the site's text files call them by is rewritten to match. Then come
# the service worker (sw.js), with the site's files and a version made from
# their contents, and a .gz copy beside each file that gzip makes much
# smaller, for a server that sends it to a browser asking for it. Anything
# else in SITE goes; files whose contents did not change are left as they are.
foreach(needed STAGE SITE TEMPLATE GZIP)
  if(NOT DEFINED ${needed})
    message(FATAL_ERROR "finish_site.cmake needs -D${needed}=...")
  endif()
endforeach()

# Rewrites a file only when its contents change.
function(write_if_changed file text)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()

# NAME.EXT as NAME.HASH.EXT, in its folder: the first 16 hex digits of the
# SHA-256 (serve.mjs and sw.js know a kept file by them).
function(hashed_name name hash out)
  get_filename_component(dir ${name} DIRECTORY)
  get_filename_component(file ${name} NAME)
  string(FIND ${file} "." dot REVERSE)
  string(SUBSTRING ${file} 0 ${dot} stem)
  string(SUBSTRING ${file} ${dot} -1 ext)
  string(SUBSTRING ${hash} 0 16 short)
  set(named "${stem}.${short}${ext}")
  if(dir)
    set(named "${dir}/${named}")
  endif()
  set(${out} ${named} PARENT_SCOPE)
endfunction()

set(entries index.html replay.html manifest.webmanifest)
set(text_files "\\.(html|js|css|webmanifest)$")
file(GLOB_RECURSE found RELATIVE ${STAGE} ${STAGE}/*)
list(SORT found)
# Pictures, WebAssembly and the data file name nothing; the scripts and the
# style sheet name those; the pages and the manifest name all of them.
set(binary "")
set(texts "")
foreach(name ${found})
  list(FIND entries ${name} entry)
  if(entry EQUAL -1 AND name MATCHES "${text_files}")
    list(APPEND texts ${name})
  elseif(entry EQUAL -1)
    list(APPEND binary ${name})
  endif()
endforeach()

set(renames "")  # pairs: a name, and what the site calls it now
set(outputs "")
set(listing "")
foreach(name ${binary})
  file(SHA256 ${STAGE}/${name} hash)
  hashed_name(${name} ${hash} named)
  get_filename_component(dir ${SITE}/${named} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${STAGE}/${name} ${SITE}/${named} ONLY_IF_DIFFERENT)
  list(APPEND renames ${name} ${named})
  list(APPEND outputs ${named})
  string(APPEND listing "${named}\n")
endforeach()

# A text file with the names it quotes of the files renamed so far rewritten.
function(renamed_text name out)
  file(READ ${STAGE}/${name} text)
  list(LENGTH renames count)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last} 2)
      math(EXPR j "${i} + 1")
      list(GET renames ${i} from)
      list(GET renames ${j} to)
      foreach(quote "\"" "'")
        string(REPLACE "${quote}${from}${quote}" "${quote}${to}${quote}" text "${text}")
      endforeach()
    endforeach()
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(name ${texts})
  renamed_text(${name} text)
  string(SHA256 hash "${text}")
  hashed_name(${name} ${hash} named)
  write_if_changed(${SITE}/${named} "${text}")
  list(APPEND renames ${name} ${named})
  list(APPEND outputs ${named})
  string(APPEND listing "${named}\n")
endforeach()
foreach(name ${entries})
  if(NOT EXISTS ${STAGE}/${name})
    message(FATAL_ERROR "the site has no ${name}")
  endif()
  renamed_text(${name} text)
  write_if_changed(${SITE}/${name} "${text}")
  string(SHA256 hash "${text}")
  list(APPEND outputs ${name})
  string(APPEND listing "${name} ${hash}\n")
endforeach()

# The service worker keeps the page's files. The replay page is a tool for
# those who work on Brindell, not part of the app, and the app's large icons
# are the browser's to keep when it installs the app: both are left to the
# network, so that a phone does not fetch them.
set(names "")
foreach(name ${outputs})
  if(NOT name MATCHES "^(replay\\.html|replay-page\\.|brindell-replay\\.|icons/brindell-(192|512|maskable-))")
    list(APPEND names "'${name}'")
  endif()
endforeach()
string(SHA256 version "${listing}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
list(JOIN names ", " SITE_FILES)
file(READ ${TEMPLATE} worker)
string(CONFIGURE "${worker}" worker @ONLY)
write_if_changed(${SITE}/sw.js "${worker}")
list(APPEND outputs sw.js)

# What an earlier build left that this one did not make goes.
file(GLOB_RECURSE present RELATIVE ${SITE} ${SITE}/*)
foreach(name ${present})
  string(REGEX REPLACE "\\.gz$" "" original ${name})
  list(FIND outputs ${original} made)
  if(made EQUAL -1)
    file(REMOVE ${SITE}/${name})
  endif()
endforeach()

# A copy is worth keeping for a file of a kilobyte or more that it makes a
# tenth smaller at least; others are sent as they are.
foreach(name ${outputs})
  set(file ${SITE}/${name})
  file(SIZE ${file} size)
  if(EXISTS ${file}.gz AND NOT ${file} IS_NEWER_THAN ${file}.gz)
    continue()
  endif()
  file(REMOVE ${file}.gz)
  if(size LESS 1024)
    continue()
  endif()
  execute_process(COMMAND ${GZIP} -9 -n -c ${file} OUTPUT_FILE ${file}.gz RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
  file(SIZE ${file}.gz packed)
  math(EXPR worth "${size} * 9 / 10")
  if(packed GREATER_EQUAL worth)
    file(REMOVE ${file}.gz)
  endif()
endforeach()
