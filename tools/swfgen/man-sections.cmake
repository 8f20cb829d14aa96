# Writes the sections that help2man adds to swfgen's man page: the --help of
# every subcommand, and of the render tools, as they print it.
#   -DSWFGEN=path -DNODE=path (may be empty) -DRENDERER=cli.mjs -DOUTPUT=file
cmake_minimum_required(VERSION 3.25)

# The text as a preformatted block of roff.
function(section title text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${${out}}[${title}]\n.nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

set(sections "")
foreach(command text moving graph fonts run export inspect)
  execute_process(COMMAND ${SWFGEN} ${command} --help
    OUTPUT_VARIABLE help RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "swfgen ${command} --help failed: ${result}")
  endif()
  string(TOUPPER "swfgen ${command}" title)
  section("${title}" "${help}" sections)
endforeach()
if(NODE)
  execute_process(COMMAND ${NODE} ${RENDERER} --help
    OUTPUT_VARIABLE help RESULT_VARIABLE result)
  if(result EQUAL 0)
    section("SWFGEN RENDER AND PREVIEW" "${help}" sections)
  endif()
endif()
file(WRITE ${OUTPUT} "${sections}")
