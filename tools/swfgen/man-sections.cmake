# Writes the sections that help2man adds to swfgen's man page: the --help of
# every subcommand, and of the render tools, as they print it; then the
# examples, the exit status and the files. Every path here is one that an
# installed swfgen uses, none of the build tree.
#   -DSWFGEN=path -DNODE=path (may be empty) -DRENDERER=cli.mjs -DOUTPUT=file
cmake_minimum_required(VERSION 3.25)

# What a device without them (man under the C locale, -Tascii) shows for
# the characters of the help it lacks: the help's one Japanese text, the
# default text こんにちは, romanized, as wide as it is on a terminal. A
# glyph missing without a stand-in here is a troff warning under C.
set(stand_ins "こ=ko" "ん=n" "に=ni" "ち=chi" "は=wa")
set(preamble "")
foreach(stand_in ${stand_ins})
  string(REPLACE "=" ";" stand_in "${stand_in}")
  list(GET stand_in 0 glyph)
  list(GET stand_in 1 ascii)
  string(APPEND preamble ".fchar ${glyph} ${ascii}\n")
endforeach()

# The text as a preformatted block of roff; the first also defines the
# stand-ins.
function(section title text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${${out}}[${title}]\n${preamble}.nf\n${text}\n.fi\n" PARENT_SCOPE)
  set(preamble "" PARENT_SCOPE)
endfunction()

# man indents a section's text by 7 columns: the help is wrapped at 73, so
# that the page fits 80.
set(ENV{COLUMNS} 73)
set(sections "")
foreach(command text moving graph batch fonts colours run export inspect)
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

# Sections in roff, given as they are.
string(APPEND sections [=[
[EXAMPLES]
.TP
.B swfgen text 'Hello, world' \-o hello.swf \-\-size 48 \-\-color navy
A one\-frame title in a proportional sans face.
.TP
.B swfgen text 'Hello' \-o hello.png
The movie rendered to a picture in one step; \-\-swf hello.swf keeps the movie too.
.TP
.B swfgen moving 'Welcome' \-\-length 40 \-\-from\-right \-o welcome.gif
Characters that appear one after another, as an animated GIF.
.TP
.B swfgen graph sales.csv \-\-label month \-\-readable \-o sales.swf
A bar\-chart slide show of a CSV file, with legend, values and axis.
.TP
.B swfgen batch titles.csv \-j 8
One movie, page or picture for each record of titles.csv (a header row naming
the columns: text, output and any option, such as size or color).
.TP
.B swfgen render hello.swf \-o hello.png
A frame of a movie as PNG.
.TP
.B swfgen export chart.swf \-o chart.html
The movie as a web page that plays without a player.
.TP
.B swfgen moving 'Welcome' \-o welcome.json
The animation as Lottie, for the players of apps and pages (\-o welcome.lottie
for dotLottie).
[EXIT STATUS]
.TP
.B 0
Everything asked for was written.
.TP
.B 1
The module refused the movie, a file could not be read or written, or (batch)
one job or more failed; no half\-written file is left.
.TP
.B 2
What was given is wrong: an unknown option or value, a text that cannot be
drawn, or under \-\-strict a warning; nothing was written.
[ENVIRONMENT]
.TP
.B SWFGEN_MODULE
The module to load instead of the one installed beside the program.
.TP
.B SWFGEN_RENDERER
The render tools' cli.mjs to run instead of the installed one.
.TP
.B TMPDIR
Where movies wait for the render tools when /dev/shm cannot be written.
[FILES]
.TP
.I PREFIX/lib/swfgen/libswfgen.so
The module, which writes the movies.
.TP
.I PREFIX/share/swfgen/render/
The render and preview tools, with the player they run.
.TP
.I PREFIX/share/bash-completion/completions/swfgen
The bash completion.
.TP
.I $XDG_CACHE_HOME/swfgen/ (~/.cache/swfgen/)
The player folder that preview pages use.
]=])
file(WRITE ${OUTPUT} "${sections}")
