# The LV2 bundle's description files are written by JUCE's helper after the LV2 target is linked
# (it loads the plug-in and prints them). JUCE 7.0.5 writes a few statements that the LV2 schema
# refuses (lv2_validate) and leaves out what hosts show in their plug-in lists. This step, run
# right after JUCE's, mends exactly those statements:
#
#   dsp.ttl       the plug-in is also a doap:Project (the class of doap:maintainer and
#                 doap:release) and an lv2:ModulatorPlugin: three of the five cards are
#                 modulation effects (a phaser and two flangers), the others a gated reverb and
#                 a widener, so the modulator class describes the plug-in best for a host's
#                 browser; the limiter follows every card and is no class of its own.
#                 The maintainer loses its empty foaf:mbox: the maker has no e-mail address
#                 among the product's settings.
#                 BYPASS and SWITCH lose lv2:portProperty, which belongs to ports only; they
#                 keep their two scale points, so hosts still offer just the two states.
#                 The latency port gets the range of what it reports, 0 to 2 ms at 192 kHz (the
#                 limiter's look-ahead stops growing above that rate): hosts that show output
#                 ports, such as jalv, otherwise show it as a 0..1 control.
#   ui.ttl        ui:noUserResize is a feature, not extension data, and opts:interface is
#                 extension data, not a feature: each stays only in the list where it belongs.
#   manifest.ttl  JUCE's one program preset (the plug-in has a single, unnamed program, and
#                 choosing it changes nothing) has no label and a state property that nothing
#                 defines; hosts list it as a blank preset, so it is left out.
#
# If JUCE's output ever differs from what this expects, the build stops rather than shipping
# descriptions that were not checked.
#
# Usage (after JUCE's helper, in the bundle folder):
#   cmake -DBUNDLE=<bundle folder> -DURI=<plug-in URI> -P cmake/juce/LV2Metadata.cmake

function(nimbra_fix_lv2_metadata plugin_target uri)
    add_custom_command(TARGET ${plugin_target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DBUNDLE=$<TARGET_FILE_DIR:${plugin_target}> -DURI=${uri}
                -P "${PROJECT_SOURCE_DIR}/cmake/juce/LV2Metadata.cmake"
        VERBATIM)
    # A change to these fixes links the target again, which writes the description anew.
    set_property(TARGET ${plugin_target} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/juce/LV2Metadata.cmake")
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE)
    return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/GuardedCopy.cmake")

# Replaces `old` by `new` in the text held by `variable`, read from the bundle's `file`: the same
# exactly-once check as the guarded copies of JUCE's sources.
function(nimbra_replace_once variable old new file)
    set(nimbra_text "${${variable}}")
    nimbra_guard_replace(nimbra_text "${BUNDLE}/${file}" cmake/juce/LV2Metadata.cmake "${old}" "${new}")
    set(${variable} "${nimbra_text}" PARENT_SCOPE)
endfunction()

set(t "\t")
set(plugin "<${URI}>")

file(READ "${BUNDLE}/dsp.ttl" dsp)
nimbra_replace_once(dsp "${plugin}\n${t}ui:ui <${URI}:UI> ;\n${t}a lv2:Plugin ;"
                        "${plugin}\n${t}ui:ui <${URI}:UI> ;\n${t}a lv2:Plugin , lv2:ModulatorPlugin , doap:Project ;"
                        dsp.ttl)
nimbra_replace_once(dsp "${t}${t}foaf:mbox <> ;\n" "" dsp.ttl)
nimbra_replace_once(dsp "${t}${t}lv2:name \"Latency\" ;\n"
                        "${t}${t}lv2:name \"Latency\" ;\n${t}${t}lv2:minimum 0 ;\n${t}${t}lv2:maximum 384 ;\n"
                        dsp.ttl)
foreach(parameter BYPASS SWITCH)
    string(FIND "${dsp}" "plug:${parameter}\n" start)
    if(start EQUAL -1)
        message(FATAL_ERROR "dsp.ttl: JUCE's LV2 description has no parameter ${parameter}")
    endif()
    string(SUBSTRING "${dsp}" ${start} -1 rest)
    string(FIND "${rest}" " .\n" end)
    string(SUBSTRING "${rest}" 0 ${end} statement)
    set(mended "${statement}")
    nimbra_replace_once(mended "${t}lv2:portProperty lv2:enumeration , lv2:toggled ;\n" "" "dsp.ttl, ${parameter}")
    nimbra_replace_once(dsp "${statement}" "${mended}" dsp.ttl)
endforeach()
file(WRITE "${BUNDLE}/dsp.ttl" "${dsp}")

file(READ "${BUNDLE}/ui.ttl" ui)
nimbra_replace_once(ui "${t}lv2:extensionData\n${t}${t}ui:idleInterface ,\n${t}${t}opts:interface ,\n${t}${t}ui:noUserResize ,\n${t}${t}ui:resize ;"
                       "${t}lv2:extensionData\n${t}${t}ui:idleInterface ,\n${t}${t}opts:interface ,\n${t}${t}ui:resize ;"
                       ui.ttl)
# The first optional feature says whether the window can be resized: ui:resize for a resizable
# editor, ui:noUserResize for a fixed one.
string(FIND "${ui}" "${t}lv2:optionalFeature\n${t}${t}ui:resize ,\n" resizable)
if(resizable EQUAL -1)
    set(resize_feature "ui:noUserResize")
else()
    set(resize_feature "ui:resize")
endif()
nimbra_replace_once(ui "${t}lv2:optionalFeature\n${t}${t}${resize_feature} ,\n${t}${t}opts:interface ,\n${t}${t}opts:options ;"
                       "${t}lv2:optionalFeature\n${t}${t}${resize_feature} ,\n${t}${t}opts:options ;"
                       ui.ttl)
file(WRITE "${BUNDLE}/ui.ttl" "${ui}")

file(READ "${BUNDLE}/manifest.ttl" manifest)
nimbra_replace_once(manifest "\n<${URI}:preset1>\n${t}a pset:Preset ;\n${t}lv2:appliesTo ${plugin} ;\n${t}rdfs:label \"\" ;\n${t}state:state [ <${URI}:Program> \"0\"^^xsd:int ; ] .\n"
                             ""
                             manifest.ttl)
file(WRITE "${BUNDLE}/manifest.ttl" "${manifest}")
