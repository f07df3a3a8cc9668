# Writes ruvo-sig's completion scripts for bash, zsh and fish into FOLDER,
# each as its shell's packages name it:
#   cmake -DRUVO_SIG=... -DFOLDER=... -P Completions.cmake
file(MAKE_DIRECTORY "${FOLDER}")
foreach(pair IN ITEMS "bash:ruvo-sig" "zsh:_ruvo-sig" "fish:ruvo-sig.fish")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 shell)
    list(GET pair 1 file)
    execute_process(COMMAND "${RUVO_SIG}" --completion ${shell}
        OUTPUT_FILE "${FOLDER}/${file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "ruvo-sig --completion ${shell} failed (${status})")
    endif()
endforeach()
