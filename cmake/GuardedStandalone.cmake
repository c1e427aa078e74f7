# JUCE 7.0.5's Standalone application keeps the plug-in's state in its own settings file
# (~/.config/<name>.settings, "filterState") as juce::MemoryBlock's text form, and reads the byte
# count in front on trust: a damaged count ("-1", "-429", "4294967295") makes it allocate without
# bound, and std::bad_alloc ends the application at every launch until the user deletes the file.
#
# So the Standalone target is built from copies of JUCE's application and window in which the
# stored state is read by nimbra::decodeStateText (source/StateText.h), which refuses a count the
# text cannot carry; a state that does not decode is left out and the plug-in starts as new. The
# application's unit and the application itself are copied unchanged, in JUCE's folder layout, so
# that their relative includes lead to the guarded window. The copies are made at configure time
# from the installed JUCE (cmake/GuardedCopy.cmake); if that source ever differs from the one this
# patch was written against, configuration stops rather than building an unguarded application.

include("${CMAKE_CURRENT_LIST_DIR}/GuardedCopy.cmake")

function(nimbra_guard_standalone plugin_target)
    set(client_dir "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set(guarded_dir "${CMAKE_BINARY_DIR}/guarded-standalone")

    # Copies JUCE's file `name` (a path in the client's folder) into the guarded folder with each
    # `unguarded` text of the pairs that follow replaced by its `guard`.
    function(nimbra_guard_standalone_file name)
        set(original "${client_dir}/${name}")
        file(READ "${original}" source)
        string(REPLACE "\r\n" "\n" source "${source}")

        # Each text is read from its own ARGV variable: as a list, the semicolons of the code
        # would split it.
        math(EXPR last_guard "${ARGC} - 1")
        foreach(i RANGE 1 ${last_guard} 2)
            math(EXPR j "${i} + 1")
            nimbra_guard_replace(source "${original}" cmake/GuardedStandalone.cmake "${ARGV${i}}" "${ARGV${j}}")
        endforeach()

        nimbra_write_guarded_copy("${guarded_dir}/${name}" "${original}" cmake/GuardedStandalone.cmake "${source}")
    endfunction()

    nimbra_guard_standalone_file(juce_audio_plugin_client_Standalone.cpp [=[
#include "Standalone/juce_StandaloneFilterApp.cpp"
]=] [=[
#include "Standalone/juce_StandaloneFilterApp.cpp"
]=])

    nimbra_guard_standalone_file(Standalone/juce_StandaloneFilterApp.cpp [=[
#include "juce_StandaloneFilterWindow.h"
]=] [=[
#include "juce_StandaloneFilterWindow.h"
]=])

    nimbra_guard_standalone_file(Standalone/juce_StandaloneFilterWindow.h [=[
#pragma once
]=] [=[
#pragma once

#include "source/StateText.h"
]=] [=[
            MemoryBlock data;

            if (data.fromBase64Encoding (settings->getValue ("filterState")) && data.getSize() > 0)
                processor->setStateInformation (data.getData(), (int) data.getSize());
]=] [=[
            // Nimbra: a stored state that does not decode is left out.
            MemoryBlock data;
            const auto text = settings->getValue ("filterState");

            if (nimbra::decodeStateText (text.toRawUTF8(), text.getNumBytesAsUTF8(), data) && data.getSize() > 0)
                processor->setStateInformation (data.getData(), (int) data.getSize());
]=])

    # The application target compiles the copies in place of JUCE's; their other relative includes
    # ("../utility/...") resolve through JUCE's own Standalone folder.
    nimbra_compile_guarded_copy(juce_audio_plugin_client_Standalone juce_audio_plugin_client_Standalone.cpp
                                "${guarded_dir}/juce_audio_plugin_client_Standalone.cpp")
    target_include_directories(${plugin_target}_Standalone PRIVATE "${client_dir}/Standalone")
endfunction()
