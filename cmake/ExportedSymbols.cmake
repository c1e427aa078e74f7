# A plug-in binary exports its format's entry points and nothing else, so that two plug-ins in one
# host process never resolve each other's symbols. Hidden visibility, set for every target, covers
# our own code and JUCE's; the C++ standard library's templates and some third-party headers
# (Faust's UI classes) declare default visibility themselves, so a linker version script has the
# last word on what the binary exports.

# Links `target` so that it exports exactly the symbols named after it.
function(nimbra_export_only target)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports")
    list(JOIN ARGN "; " symbols)
    # Written only when it changes, so that a new configure does not relink the plug-in.
    file(CONFIGURE OUTPUT "${script}" CONTENT "{\n    global: ${symbols};\n    local: *;\n};\n")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()

nimbra_export_only(Nimbra_VST3 GetPluginFactory ModuleEntry ModuleExit)
nimbra_export_only(Nimbra_LV2 lv2_descriptor lv2ui_descriptor)
