# Writes the ruvo-sig(1) manual page from the program's own --help texts, so
# that the two never differ: cmake -DRUVO_SIG=... -DVERSION=... -DOUTPUT=... -P ManPage.cmake

function(run_help out)
    execute_process(COMMAND "${RUVO_SIG}" ${ARGN} --help
        OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "ruvo-sig ${ARGN} --help failed (${status})")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Help text as roff in no-fill mode: backslashes escaped, no line taken for
# a request.
function(as_roff out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} ".nf\n${text}.fi\n" PARENT_SCOPE)
endfunction()

run_help(main)
string(REGEX MATCH "Subcommands:\n.*" listing "${main}")
string(REGEX MATCHALL "\n  [a-z]+ " names "${listing}")

# SOURCE_DATE_EPOCH, when set, fixes the date for reproducible packages.
string(TIMESTAMP today "%Y-%m-%d" UTC)
set(page ".TH RUVO-SIG 1 \"${today}\" \"ruvo-sig ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\nruvo-sig \\- the signature organizer's database operations for scripts\n")
string(APPEND page ".SH SYNOPSIS\n.B ruvo-sig\n.I COMMAND\n[\\fIOPTIONS\\fR] [\\fIARGUMENTS\\fR]\n")
string(APPEND page ".SH DESCRIPTION\n")
as_roff(text "${main}")
string(APPEND page "${text}")
string(APPEND page ".SH COMMANDS\n")
foreach(entry IN LISTS names)
    string(STRIP "${entry}" name)
    run_help(help ${name})
    string(APPEND page ".SS ${name}\n")
    as_roff(text "${help}")
    string(APPEND page "${text}")
endforeach()
string(APPEND page ".SH EXIT STATUS\n0 when the command did its work, 1 when a file could not be read or written, 2 for a usage error.\n")
string(APPEND page ".SH SEE ALSO\n.BR ruvo-organizer (1),\n.BR yara (1)\n")
file(WRITE "${OUTPUT}" "${page}")
