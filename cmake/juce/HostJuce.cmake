# nimbra_host_juce: JUCE's modules compiled a second time, with plug-in hosting (VST3 and LV2), for
# the programs that load plug-ins as a host does: the host tests, and benchmarks that load peer
# plug-ins. The plug-in's own shared code never hosts, so a shipped binary carries no host.
#
# A program links either this library or the plug-in's shared code (Nimbra), never both: two
# copies of JUCE in one program clash.

add_library(nimbra_host_juce STATIC)

# JUCE's audio processors module, with LV2 hosting that searches LV2_PATH alone where it is set.
include(cmake/juce/HostLV2SearchPath.cmake)
nimbra_host_audio_processors(nimbra_host_audio_processors)

target_link_libraries(nimbra_host_juce
    PRIVATE
        nimbra_host_audio_processors
    PUBLIC
        PkgConfig::NIMBRA_SYSTEM_LIBS)

# The modules' own definitions travel with the library to the programs that link it, as the
# shared code's do to the plug-in formats.
target_compile_definitions(nimbra_host_juce
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # A host's editor window would otherwise paint JUCE's fading logo over its first four
        # seconds, which the editor benchmark would count as the plug-in's.
        JUCE_DISPLAY_SPLASH_SCREEN=0
    INTERFACE
        $<TARGET_PROPERTY:nimbra_host_juce,COMPILE_DEFINITIONS>)

target_include_directories(nimbra_host_juce INTERFACE
    $<TARGET_PROPERTY:nimbra_host_juce,INCLUDE_DIRECTORIES>)

set_target_properties(nimbra_host_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Only the loading and wrapping of plug-ins runs in this copy, never their processing, so it is
# optimised lightly: that compiles JUCE in less than half the time of the plug-in's own -O3 copy.
target_compile_options(nimbra_host_juce PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
