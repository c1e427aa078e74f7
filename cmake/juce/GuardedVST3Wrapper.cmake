# The VST3 wrapper of JUCE 7.0.5 trusts the length stored in the trailer that it appends to the
# plug-in's state: a host handing back a corrupted state makes it read outside the block (and a
# valid length over hostile bytes reaches JUCE's value-tree reader, which trusts its counts). The
# plug-in cannot intervene, because the wrapper reads the trailer before the plug-in sees the state.
#
# So the VST3 target is built from a copy of JUCE's wrapper in which the trailer handling of
# setStateInformation is replaced by a call to nimbra::splitVST3State (source/VST3StateGuard.h),
# which checks the length against the block and offers the wrapper only the data it writes itself.
# The copy is made at configure time from the installed JUCE; if that source ever differs from the
# one this patch was written against, configuration stops rather than building an unguarded wrapper
# (cmake/juce/GuardedCopy.cmake).

include("${CMAKE_CURRENT_LIST_DIR}/GuardedCopy.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/GuardedMessageThread.cmake")

function(nimbra_guard_vst3_wrapper plugin_target)
    set(client_dir "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set(original "${client_dir}/VST3/juce_VST3_Wrapper.cpp")
    set(guarded "${CMAKE_BINARY_DIR}/guarded-vst3/juce_VST3_Wrapper.cpp")

    nimbra_read_juce_source(source "${original}")

    set(unguarded [=[
        auto size = (uint64) sizeAsInt;

        // Check if this data was written with a newer JUCE version
        // and if it has the JUCE private data magic code at the end
        auto jucePrivDataIdentifierSize = std::strlen (kJucePrivateDataIdentifier);

        if ((size_t) size >= jucePrivDataIdentifierSize + sizeof (int64))
        {
            auto buffer = static_cast<const char*> (data);

            String magic (CharPointer_UTF8 (buffer + size - jucePrivDataIdentifierSize),
                          CharPointer_UTF8 (buffer + size));

            if (magic == kJucePrivateDataIdentifier)
            {
                // found a JUCE private data section
                uint64 privateDataSize;

                std::memcpy (&privateDataSize,
                             buffer + ((size_t) size - jucePrivDataIdentifierSize - sizeof (uint64)),
                             sizeof (uint64));

                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
            }
        }

        if (size > 0)
            pluginInstance->setStateInformation (data, static_cast<int> (size));
]=])

    set(guard [=[
        // Nimbra: the trailer is outside input. It is split off only when its length fits the
        // block, and the wrapper's own data is read only when it is what JUCE writes.
        const auto parts = nimbra::splitVST3State (data, sizeAsInt > 0 ? (size_t) sizeAsInt : 0);

        if (parts.privateData != nullptr)
            setJucePrivateStateInformation (parts.privateData, static_cast<int> (parts.privateDataSize));

        if (parts.pluginStateSize > 0)
            pluginInstance->setStateInformation (data, static_cast<int> (parts.pluginStateSize));
]=])

    nimbra_guard_replace(source "${original}" cmake/juce/GuardedVST3Wrapper.cmake "${unguarded}" "${guard}")

    # The message thread that runs while no editor is open sleeps instead of polling
    # (cmake/juce/GuardedMessageThread.cmake).
    nimbra_guard_message_thread(message_thread)
    nimbra_guard_replace(source "${original}" cmake/juce/GuardedVST3Wrapper.cmake [=[
#include "../utility/juce_LinuxMessageThread.h"
]=] "")
    nimbra_guard_replace(source "${original}" cmake/juce/GuardedVST3Wrapper.cmake [=[
 #include "juce_events/native/juce_linux_EventLoopInternal.h"
]=] " #include \"juce_events/native/juce_linux_EventLoopInternal.h\"\n #include \"${message_thread}\"\n")
    nimbra_write_guarded_copy("${guarded}" "${original}" cmake/juce/GuardedVST3Wrapper.cmake
                              "#include \"source/VST3StateGuard.h\"\n${source}")

    # The wrapper target compiles the copy in place of JUCE's; the copy's relative includes
    # ("../utility/...") resolve through JUCE's own VST3 folder.
    nimbra_compile_guarded_copy(juce_audio_plugin_client_VST3 juce_audio_plugin_client_VST3.cpp "${guarded}")
    target_include_directories(${plugin_target}_VST3 PRIVATE "${client_dir}/VST3")
endfunction()
