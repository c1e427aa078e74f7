# Runs one of the guards in cmake/juce/ against a copy of the installed JUCE in which one file
# lacks, or repeats, a piece of the text that the guard expects, as a JUCE other than 7.0.5 would:
#
#   cmake -DGUARD=<guard file> -DFUNCTION=<its function> -DMODULES=<JUCE's modules folder>
#         -DFILES=<files the guard reads, relative to MODULES, separated by |>
#         -DBROKEN=<the one of them to change> -DTEXT=<a piece of its text> -DCHANGE=remove|repeat
#         -DWORK=<scratch folder> -P BreakJuceSource.cmake
#
# The guard must stop configuration with its own message; the test that runs this script matches
# that message. Returning from the guard is a failure of its own.

string(REPLACE "|" ";" files "${FILES}")
file(REMOVE_RECURSE "${WORK}")

foreach(name IN LISTS files)
    file(READ "${MODULES}/${name}" text)

    if(name STREQUAL BROKEN)
        string(FIND "${text}" "${TEXT}" position)
        if(position EQUAL -1)
            message(FATAL_ERROR "Test set-up: ${MODULES}/${name} does not hold \"${TEXT}\"")
        endif()

        if(CHANGE STREQUAL "remove")
            string(REPLACE "${TEXT}" "" text "${text}")
        else()
            string(APPEND text "\n${TEXT}\n")
        endif()
    endif()

    file(WRITE "${WORK}/modules/${name}" "${text}")
endforeach()

# What the guards read from the project that includes them.
set(JUCE_MODULES_DIR "${WORK}/modules")
set(CMAKE_BINARY_DIR "${WORK}/build")

include("${GUARD}")
cmake_language(CALL ${FUNCTION} Nimbra)
message(FATAL_ERROR "${GUARD} accepted ${BROKEN} with its text changed (${CHANGE}: ${TEXT})")
