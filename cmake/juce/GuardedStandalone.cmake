# JUCE 7.0.5's Standalone plug-in holder keeps the plug-in's state in the application's settings
# file (~/.config/<name>.settings, "filterState") as juce::MemoryBlock's text form, and reads the
# byte count in front on trust: a damaged count ("-1", "-429", "4294967295") makes it allocate
# without bound, and std::bad_alloc ends the application at every launch until the user deletes
# the file.
#
# So the Standalone target compiles a copy of JUCE's plug-in window and holder in which the stored
# state is read by nimbra::decodeStateText (source/StateText.h), which refuses a count the text
# cannot carry; a state that does not decode is left out and the plug-in starts as new. The copy
# stands in a folder of JUCE's layout that comes first in the target's include path, so that the
# application's include of JUCE's window (source/standalone/StandaloneApp.cpp) finds it. The copy
# is made at configure time from the installed JUCE (cmake/juce/GuardedCopy.cmake); if that source ever
# differs from the one this patch was written against, configuration stops rather than building an
# unguarded application.

include("${CMAKE_CURRENT_LIST_DIR}/GuardedCopy.cmake")

function(nimbra_guard_standalone plugin_target)
    set(client_dir "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set(original "${client_dir}/Standalone/juce_StandaloneFilterWindow.h")
    set(guarded_root "${CMAKE_BINARY_DIR}/guarded-standalone")

    nimbra_read_juce_source(source "${original}")

    nimbra_guard_replace(source "${original}" cmake/juce/GuardedStandalone.cmake [=[
#pragma once
]=] [=[
#pragma once

#include "source/StateText.h"
]=])

    nimbra_guard_replace(source "${original}" cmake/juce/GuardedStandalone.cmake [=[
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

    nimbra_write_guarded_copy("${guarded_root}/juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h"
                              "${original}" cmake/juce/GuardedStandalone.cmake "${source}")

    # The copy's relative include ("../utility/...") resolves through JUCE's own Standalone folder.
    target_include_directories(${plugin_target}_Standalone BEFORE PRIVATE "${guarded_root}" "${client_dir}/Standalone")
endfunction()
