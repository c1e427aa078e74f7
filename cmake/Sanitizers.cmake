# Compiles and links every target of the build (engines, the plug-in's shared code and formats,
# the tests, the tools run during the build) with the sanitizers named in NIMBRA_SANITIZE.
# Included before any target is made.

if(NOT NIMBRA_SANITIZE)
    return()
endif()

string(REPLACE "," ";" nimbra_sanitizers "${NIMBRA_SANITIZE}")

foreach(sanitizer IN LISTS nimbra_sanitizers)
    if(NOT sanitizer MATCHES "^(address|undefined|thread)$")
        message(FATAL_ERROR "NIMBRA_SANITIZE: unknown sanitizer '${sanitizer}' (address, undefined or thread)")
    endif()
endforeach()

if("thread" IN_LIST nimbra_sanitizers AND "address" IN_LIST nimbra_sanitizers)
    message(FATAL_ERROR "NIMBRA_SANITIZE: the thread and address sanitizers cannot be combined")
endif()

list(JOIN nimbra_sanitizers "," nimbra_sanitizer_list)
message(STATUS "Sanitizers: ${nimbra_sanitizer_list}")

# Line tables are all that the reports need to name sources and lines; full debug information
# would make the build of JUCE much slower and larger.
add_compile_options(-fsanitize=${nimbra_sanitizer_list} -fno-omit-frame-pointer -g1)
add_link_options(-fsanitize=${nimbra_sanitizer_list})

# Undefined behaviour stops the program, so a test that meets it fails instead of printing a line.
if("undefined" IN_LIST nimbra_sanitizers)
    add_compile_options(-fno-sanitize-recover=undefined)
endif()
