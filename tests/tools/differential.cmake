# The random differential test: tests/compare/differential.js through both
# builds, as compare_platforms.cmake compares them, for
# $SWFGEN_DIFFERENTIAL_CALLS calls (300 when unset) from the seed
# $SWFGEN_DIFFERENTIAL_SEED (a new one each run when unset), which is
# printed so that scripts/differential.sh can make the same calls again.
# Takes compare_platforms.cmake's arguments but SCRIPT_ARGS, and ENCODING,
# the hosts' --text-encoding that their commands give, for the script.
cmake_minimum_required(VERSION 3.25)

set(calls 300)
if(DEFINED ENV{SWFGEN_DIFFERENTIAL_CALLS})
  set(calls "$ENV{SWFGEN_DIFFERENTIAL_CALLS}")
endif()
if(DEFINED ENV{SWFGEN_DIFFERENTIAL_SEED})
  set(seed "$ENV{SWFGEN_DIFFERENTIAL_SEED}")
else()
  string(RANDOM LENGTH 9 ALPHABET 0123456789 seed)
  string(REGEX REPLACE "^0+" "" seed "1${seed}")
endif()
set(again "${calls} ${seed}")
if(DEFINED ENCODING)
  string(APPEND again " ${ENCODING}")
endif()
message(STATUS "differential: ${calls} calls from seed ${seed} "
  "(scripts/differential.sh ${again} makes them again)")
set(SCRIPT_ARGS "${calls}|${seed}")
if(DEFINED ENCODING)
  string(APPEND SCRIPT_ARGS "|${ENCODING}")
endif()
set(REPLAY ON)
include(${CMAKE_CURRENT_LIST_DIR}/compare_platforms.cmake)
