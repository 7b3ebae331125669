# Run by the web build once every file of the site is in place:
#   cmake -DSITE=DIR -DTEMPLATE=sw.js.in -DGZIP=gzip -P finish_site.cmake
# writes DIR/sw.js, the service worker, with the site's files and a version
# made from their contents, and puts a .gz copy beside each file that gzip
# makes much smaller, for a server that sends it to a browser asking for it.
# Files whose contents did not change are left as they are.
foreach(needed SITE TEMPLATE GZIP)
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

file(GLOB_RECURSE found RELATIVE ${SITE} ${SITE}/*)
list(FILTER found EXCLUDE REGEX "(^|/)sw\\.js$|\\.gz$")
list(SORT found)
# The replay page is a tool for those who work on Brindell, not part of the
# app: it is left to the network, so that a phone does not fetch it.
set(listing "")
set(names "")
foreach(name ${found})
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND listing "${name} ${hash}\n")
  if(NOT name MATCHES "^(replay\\.html|replay-page\\.js|brindell-replay\\.)")
    list(APPEND names "'${name}'")
  endif()
endforeach()
string(SHA256 version "${listing}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
list(JOIN names ", " SITE_FILES)
file(READ ${TEMPLATE} worker)
string(CONFIGURE "${worker}" worker @ONLY)
write_if_changed(${SITE}/sw.js "${worker}")

# A copy is worth keeping for a file of a kilobyte or more that it makes a
# tenth smaller at least; others are sent as they are.
list(APPEND found sw.js)
foreach(name ${found})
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
# A copy whose file has gone goes too.
file(GLOB_RECURSE copies ${SITE}/*.gz)
foreach(copy ${copies})
  string(REGEX REPLACE "\\.gz$" "" original ${copy})
  if(NOT EXISTS ${original})
    file(REMOVE ${copy})
  endif()
endforeach()
