# The script engine of the script host, built on both platforms from the
# single-file source Debian ships, with its configuration changed in two
# places: the interrupt counter and the execution-timeout check are on, so
# that the host can end a script that runs too long (between two of its
# instructions, never inside a native call). The check calls
# swfgen_duk_exec_timeout, which the script host defines.
set(SWFGEN_DUKTAPE_SOURCE /usr/share/duktape CACHE PATH
  "Folder of duktape.c, duktape.h and duk_config.h")

set(duktape_dir ${CMAKE_BINARY_DIR}/duktape)
file(READ ${SWFGEN_DUKTAPE_SOURCE}/duk_config.h duktape_config)
set(duktape_timeout [=[
#if defined(__cplusplus)
extern "C" {
#endif
int swfgen_duk_exec_timeout(void *udata);
#if defined(__cplusplus)
}
#endif
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) swfgen_duk_exec_timeout((udata))]=])
foreach(change
    "#undef DUK_USE_INTERRUPT_COUNTER|#define DUK_USE_INTERRUPT_COUNTER"
    "#undef DUK_USE_EXEC_TIMEOUT_CHECK|${duktape_timeout}")
  string(FIND "${change}" "|" bar)
  string(SUBSTRING "${change}" 0 ${bar} from)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${change}" ${bar} -1 to)
  string(FIND "${duktape_config}" "${from}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${SWFGEN_DUKTAPE_SOURCE}/duk_config.h has no \"${from}\"")
  endif()
  string(REPLACE "${from}" "${to}" duktape_config "${duktape_config}")
endforeach()
# Written where it is only replaced when it changes, so that the engine is
# not rebuilt at every configuration.
file(WRITE ${duktape_dir}/duk_config.h.new "${duktape_config}")
configure_file(${duktape_dir}/duk_config.h.new ${duktape_dir}/duk_config.h COPYONLY)
# duktape.h and duktape.c include duk_config.h from their own folder.
configure_file(${SWFGEN_DUKTAPE_SOURCE}/duktape.h ${duktape_dir}/duktape.h COPYONLY)
configure_file(${SWFGEN_DUKTAPE_SOURCE}/duktape.c ${duktape_dir}/duktape.c COPYONLY)

add_library(swfgen_duktape STATIC EXCLUDE_FROM_ALL ${duktape_dir}/duktape.c)
target_include_directories(swfgen_duktape SYSTEM PUBLIC ${duktape_dir})
# Optimised in every build, and without the sanitizers: it is third-party
# code, and the host's tests run many scripts.
target_compile_options(swfgen_duktape PRIVATE -w -O2)
if(SWFGEN_SANITIZE OR SWFGEN_FUZZ)
  target_compile_options(swfgen_duktape PRIVATE -fno-sanitize=all)
endif()
if(NOT WIN32)
  target_link_libraries(swfgen_duktape PUBLIC m)
endif()
