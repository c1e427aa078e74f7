# JUCE 7.0.5's LV2 client trusts what hosts hand it and lets exceptions out to them:
#
#   - a state string whose byte count is "-1", "-429" or "4294967295" makes it allocate without
#     bound: std::bad_alloc crosses the host's restore call and ends the host process;
#   - it accepts bufs:maxBlockLength only as a 4-byte atom:Int or an 8-byte atom:Long; Audacity
#     passes an 8-byte atom:Int, and JUCE then refuses to be instantiated ("Incompatible");
#   - its build-time helper, which loads the plug-in to write the bundle's description, builds a
#     processor and an editor like a host's: the processor's update check reaches the network and
#     its user folder and settings appear in the builder's home, and the editor opens the display.
#
# So the LV2 target is built from a copy of JUCE's client in which: the state string is read by
# nimbra::decodeStateText (source/StateText.h), which refuses a count the text cannot carry; the
# block length is read by nimbra::lv2BlockLength (source/LV2BlockLength.h), leniently; the helper's
# processor is made inside a QBDescriptionOnly scope (container/processor/QBDescriptionOnly.h) and
# no editor is built to describe the window (it is resizable: QBAudioProcessorEditor); and the
# exported descriptors are nimbra::lv2_barrier's (source/LV2EntryBarrier.h), which keep every
# exception inside the plug-in. The copy is made at configure time from the installed JUCE
# (cmake/juce/GuardedCopy.cmake); if that source ever differs from the one these changes were written
# against, configuration stops rather than building an unguarded client.

include("${CMAKE_CURRENT_LIST_DIR}/GuardedCopy.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/GuardedMessageThread.cmake")

function(nimbra_guard_lv2_client plugin_target)
    set(original "${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
    set(guarded "${CMAKE_BINARY_DIR}/guarded-lv2/juce_LV2_Client.cpp")

    nimbra_read_juce_source(source "${original}")

    function(nimbra_guard_lv2_replace unguarded guard)
        nimbra_guard_replace(source "${original}" cmake/juce/GuardedLV2Client.cmake "${unguarded}" "${guard}")
        set(source "${source}" PARENT_SCOPE)
    endfunction()

    nimbra_guard_lv2_replace([=[
#include <fstream>
]=] [=[
#include <fstream>

#include "container/processor/QBDescriptionOnly.h"
#include "source/LV2BlockLength.h"
#include "source/LV2EntryBarrier.h"
#include "source/StateText.h"
]=])

    # The state string.
    nimbra_guard_lv2_replace([=[
        String text (static_cast<const char*> (data), (size_t) size);
        MemoryBlock block;
        block.fromBase64Encoding (text);
        processor->setStateInformation (block.getData(), (int) block.getSize());
]=] [=[
        // Nimbra: a string that does not decode leaves the instance as it was.
        MemoryBlock block;

        if (! nimbra::decodeStateText (static_cast<const char*> (data), size, block))
            return LV2_STATE_ERR_UNKNOWN;

        processor->setStateInformation (block.getData(), (int) block.getSize());
]=])

    # The block length.
    nimbra_guard_lv2_replace([=[
            const auto* options = findMatchingFeatureData<const LV2_Options_Option*> (features, LV2_OPTIONS__options);

            if (options == nullptr)
            {
                // The host doesn't provide the 'options' feature
                jassertfalse;
                return nullptr;
            }

            const lv2_shared::NumericAtomParser parser { *mapFeature };
            const auto blockLengthUrid = mapFeature->map (mapFeature->handle, LV2_BUF_SIZE__maxBlockLength);
            const auto blockSize = parser.parseNumericOption<int64_t> (findMatchingOption (options, blockLengthUrid));

            if (! blockSize.hasValue())
            {
                // The host doesn't specify a maximum block size
                jassertfalse;
                return nullptr;
            }

            return new LV2PluginInstance { sampleRate, *blockSize, pathToBundle, *mapFeature };
]=] [=[
            // Nimbra: the block length in any shape that hosts give it, or a safe default.
            const auto* options = findMatchingFeatureData<const LV2_Options_Option*> (features, LV2_OPTIONS__options);
            const auto blockSize = nimbra::lv2BlockLength (*mapFeature, options);

            return new LV2PluginInstance { sampleRate, blockSize, pathToBundle, *mapFeature };
]=])

    # The helper's processor, made only to be described.
    nimbra_guard_lv2_replace([=[
        const ScopedJuceInitialiser_GUI scope;
        const auto processor = LV2PluginInstance::createProcessorInstance();
]=] [=[
        const ScopedJuceInitialiser_GUI scope;
        const QBDescriptionOnly describedOnly;
        const auto processor = LV2PluginInstance::createProcessorInstance();
]=])

    # The window's description, without building an editor.
    nimbra_guard_lv2_replace([=[
        const auto editorInstance = rawToUniquePtr (proc.createEditor());
        const auto resizeFeatureString = editorInstance->isResizable() ? "ui:resize" : "ui:noUserResize";
]=] [=[
        // Nimbra: the window is resizable (QBAudioProcessorEditor). An editor built here would
        // open the display and read the desktop's settings while the plug-in is only described.
        const auto resizeFeatureString = "ui:resize";
]=])

    # The exported descriptors: JUCE's become the barrier's inner ones.
    nimbra_guard_lv2_replace([=[
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
]=] [=[
static const LV2_Descriptor* unguardedDescriptor (uint32_t index)
]=])
    nimbra_guard_lv2_replace([=[
LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
]=] [=[
static const LV2UI_Descriptor* unguardedUIDescriptor (uint32_t index)
]=])
    nimbra_guard_lv2_replace([=[
    return &descriptor;
}

}
}

#endif
]=] [=[
    return &descriptor;
}

// Nimbra: no exception leaves the plug-in for the host.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return nimbra::lv2_barrier::pluginDescriptor<unguardedDescriptor> (index);
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return nimbra::lv2_barrier::uiDescriptor<unguardedUIDescriptor> (index);
}

}
}

#endif
]=])

    # The message thread that runs while no editor is open sleeps instead of polling
    # (cmake/juce/GuardedMessageThread.cmake).
    nimbra_guard_message_thread(message_thread)
    nimbra_guard_lv2_replace([=[
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
]=] "#include <juce_events/native/juce_linux_EventLoopInternal.h>\n#include \"${message_thread}\"\n")

    nimbra_write_guarded_copy("${guarded}" "${original}" cmake/juce/GuardedLV2Client.cmake "${source}")

    # The client target compiles the copy in place of JUCE's; the copy's relative include
    # ("JuceLV2Defines.h") resolves through the plug-in's generated folder, as JUCE's does.
    nimbra_compile_guarded_copy(juce_audio_plugin_client_LV2 juce_audio_plugin_client_LV2.cpp "${guarded}")
endfunction()
