# Movies of this build read through the format model and written again, byte
# for byte the same: the movie set of scripts/movie-set.sh, or the random
# calls of tests/compare/differential.js.
#   -DTOOL=swf_round_trip   the checker
#   -DWORK_DIR=dir          scratch folder
#   -DMOVIE_SET=script -DBUILD_DIR=dir         the movie set of that build
#   -DHOST=swfgen-host -DSCRIPT=differential.js  or those calls, 300 from a
#                                                seed of each run (printed)
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
if(DEFINED MOVIE_SET)
  execute_process(COMMAND bash "${MOVIE_SET}" "${BUILD_DIR}" "${WORK_DIR}"
    RESULT_VARIABLE made OUTPUT_QUIET)
else()
  string(RANDOM LENGTH 9 ALPHABET 0123456789 seed)
  string(REGEX REPLACE "^0+" "" seed "1${seed}")
  message(STATUS "differential.js: 300 calls from seed ${seed}")
  execute_process(COMMAND "${HOST}" "${SCRIPT}" "${WORK_DIR}" 300 ${seed}
    WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE made OUTPUT_QUIET)
endif()
if(NOT made EQUAL 0)
  message(FATAL_ERROR "making the movies failed: ${made}")
endif()
execute_process(COMMAND "${TOOL}" "${WORK_DIR}" RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "movies differ when written again")
endif()
