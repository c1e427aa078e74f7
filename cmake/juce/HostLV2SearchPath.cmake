# JUCE 7.0.5's LV2 hosting reads every bundle in ~/.lv2, /usr/lib/lv2 and /usr/local/lib/lv2 each
# time a format object is made, whatever it is asked to load: on a machine with many LV2 plug-ins
# installed, each load of the built bundle in a host test took seconds (15 s with 171 bundles).
#
# So the test host's JUCE (cmake/juce/HostJuce.cmake) is built from copies of juce_audio_processors'
# unit and of its LV2 hosting in which LV2_PATH, where it is set, is the whole search path, as it
# is for lilv's own tools; without it the search is JUCE's. The host tests set it to the built
# bundle's folder (tests/support/HostedPlugins.h). The unit is copied unchanged, so that its
# relative include of the LV2 hosting finds the copy beside it. The plug-in's own JUCE is not
# touched. The copies are made at configure time from the installed JUCE (cmake/juce/GuardedCopy.cmake);
# if that source ever differs from the one this patch was written against, configuration stops.

include("${CMAKE_CURRENT_LIST_DIR}/GuardedCopy.cmake")

# Makes `target`, an interface library that stands for juce::juce_audio_processors with the copies.
function(nimbra_host_audio_processors target)
    set(module_dir "${JUCE_MODULES_DIR}/juce_audio_processors")
    set(guarded_dir "${CMAKE_BINARY_DIR}/guarded-host")

    set(unit "${module_dir}/juce_audio_processors.cpp")
    nimbra_read_juce_source(source "${unit}")
    nimbra_guard_replace(source "${unit}" cmake/juce/HostLV2SearchPath.cmake [=[
#include "format_types/juce_LV2PluginFormat.cpp"
]=] [=[
#include "format_types/juce_LV2PluginFormat.cpp"
]=])
    nimbra_write_guarded_copy("${guarded_dir}/juce_audio_processors.cpp" "${unit}" cmake/juce/HostLV2SearchPath.cmake "${source}")

    set(hosting "${module_dir}/format_types/juce_LV2PluginFormat.cpp")
    nimbra_read_juce_source(source "${hosting}")
    nimbra_guard_replace(source "${hosting}" cmake/juce/HostLV2SearchPath.cmake [=[
      #else
       #if JUCE_64BIT
        if (File ("/usr/lib64/lv2").exists() || File ("/usr/local/lib64/lv2").exists())
]=] [=[
      #else
        // Nimbra's test host: LV2_PATH, where it is set, is the whole search path.
        if (const auto* path = std::getenv ("LV2_PATH"); path != nullptr && *path != 0)
            return FileSearchPath { String (path).replaceCharacter (':', ';') };

       #if JUCE_64BIT
        if (File ("/usr/lib64/lv2").exists() || File ("/usr/local/lib64/lv2").exists())
]=])
    nimbra_write_guarded_copy("${guarded_dir}/format_types/juce_LV2PluginFormat.cpp" "${hosting}" cmake/juce/HostLV2SearchPath.cmake "${source}")

    # JUCE's module target as it is, but for the unit; the copies' other relative includes resolve
    # through the module's own folders.
    add_library(${target} INTERFACE)

    foreach(property INTERFACE_SOURCES INTERFACE_LINK_LIBRARIES INTERFACE_INCLUDE_DIRECTORIES
                     INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_FEATURES)
        get_target_property(value juce::juce_audio_processors ${property})
        if(value)
            set_property(TARGET ${target} PROPERTY ${property} "${value}")
        endif()
    endforeach()

    nimbra_compile_guarded_copy(${target} juce_audio_processors.cpp "${guarded_dir}/juce_audio_processors.cpp")
    target_include_directories(${target} INTERFACE "${module_dir}" "${module_dir}/format_types")
endfunction()
