# Writes a manual page from a program's own --help texts, so that the two
# never differ:
#   cmake -DPROGRAM=... [-DRUN=...] -DVERSION=... -DOUTPUT=... -DSUMMARY=...
#         [-DCOMMANDS=a|b] -DEXIT_STATUS=... -DSEE_ALSO=page|page -P ManPage.cmake
# RUN is how to start the program, its words parted by "|" (its path by
# default); the commands' help follows the program's, those of COMMANDS, or
# of the "Subcommands:" list when COMMANDS is not given.
if(NOT RUN)
    set(RUN "${PROGRAM}")
endif()
foreach(list IN ITEMS RUN COMMANDS SEE_ALSO)
    string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()
get_filename_component(name "${PROGRAM}" NAME)
string(TOUPPER "${name}" title)

function(run_help out)
    execute_process(COMMAND ${RUN} ${ARGN} --help
        OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${name} ${ARGN} --help failed (${status})")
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
if(NOT COMMANDS)
    string(REGEX MATCH "Subcommands:\n.*" listing "${main}")
    string(REGEX MATCHALL "\n  [a-z][a-z0-9-]* " COMMANDS "${listing}")
endif()

# SOURCE_DATE_EPOCH, when set, fixes the date for reproducible packages.
string(TIMESTAMP today "%Y-%m-%d" UTC)
set(page ".TH ${title} 1 \"${today}\" \"${name} ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${name} \\- ${SUMMARY}\n")
string(APPEND page ".SH SYNOPSIS\n.B ${name}\n.I COMMAND\n[\\fIOPTIONS\\fR] [\\fIARGUMENTS\\fR]\n")
string(APPEND page ".SH DESCRIPTION\n")
as_roff(text "${main}")
string(APPEND page "${text}")
string(APPEND page ".SH COMMANDS\n")
foreach(entry IN LISTS COMMANDS)
    string(STRIP "${entry}" command)
    run_help(help ${command})
    string(APPEND page ".SS ${command}\n")
    as_roff(text "${help}")
    string(APPEND page "${text}")
endforeach()
string(APPEND page ".SH EXIT STATUS\n${EXIT_STATUS}\n")
list(TRANSFORM SEE_ALSO PREPEND ".BR ")
list(TRANSFORM SEE_ALSO APPEND " (1)")
list(JOIN SEE_ALSO ",\n" see)
string(APPEND page ".SH SEE ALSO\n${see}\n")
file(WRITE "${OUTPUT}" "${page}")
