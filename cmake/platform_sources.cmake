# Only files named for a platform differ between the builds: *_posix and
# *_freetype are Linux's, *_win32 Windows' (a _test suffix may follow, as in
# file_url_win32_test.cpp); every other source is portable.
#
# swfgen_platform_filter(list_var) removes the other platform's files from
# the list of sources named list_var.
function(swfgen_platform_filter list_var)
  if(WIN32)
    set(other_platform "posix|freetype")
  else()
    set(other_platform "win32")
  endif()
  set(sources ${${list_var}})
  list(FILTER sources EXCLUDE REGEX "_(${other_platform})(_test)?\\.cpp$")
  set(${list_var} ${sources} PARENT_SCOPE)
endfunction()
