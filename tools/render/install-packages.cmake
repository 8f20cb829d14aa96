# Install step of the render tools: copies the node packages they need and
# writes the shared player folder. Set by the caller: SWFGEN_SOURCE_DIR (with
# package-lock.json and node_modules) and SWFGEN_DATA_DIR (share/swfgen of
# the installed tree).

# The packages the render tools run on: those of the lock file that are not
# development ones. A package's own nested packages come with its folder.
file(READ "${SWFGEN_SOURCE_DIR}/package-lock.json" lock)
string(JSON packages GET "${lock}" packages)
string(JSON count LENGTH "${packages}")
math(EXPR last "${count} - 1")
set(modules "${SWFGEN_DATA_DIR}/node_modules")
file(REMOVE_RECURSE "${modules}")
foreach(i RANGE ${last})
  string(JSON path MEMBER "${packages}" ${i})
  if(path STREQUAL "" OR path MATCHES "^node_modules/.+/node_modules/")
    continue()
  endif()
  string(JSON dev ERROR_VARIABLE none GET "${packages}" "${path}" dev)
  if(dev STREQUAL "ON" OR dev STREQUAL "true")
    continue()
  endif()
  set(source "${SWFGEN_SOURCE_DIR}/${path}")
  if(NOT IS_DIRECTORY "${source}")
    message(FATAL_ERROR "${source} is missing: run scripts/install-deps.sh (npm ci) first")
  endif()
  get_filename_component(parent "${SWFGEN_DATA_DIR}/${path}" DIRECTORY)
  message(STATUS "Installing: ${SWFGEN_DATA_DIR}/${path}")
  file(COPY "${source}" DESTINATION "${parent}")
endforeach()

# Ruffle's scripts with its wasm as scripts, for pages opened as files.
find_program(node_program node)
if(node_program)
  message(STATUS "Installing: ${SWFGEN_DATA_DIR}/player")
  execute_process(
    COMMAND "${node_program}" "${SWFGEN_DATA_DIR}/render/install-player.mjs" "${SWFGEN_DATA_DIR}/player"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "writing the player folder failed (${result})")
  endif()
else()
  message(WARNING "node not found: no player folder; previews will make one in the user's cache")
endif()
