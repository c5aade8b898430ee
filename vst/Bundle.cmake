# The plug-in bundle in the build tree, laid out as hosts look for it:
#   TransientSculpt.vst3/Contents/x86_64-linux/TransientSculpt.so       (native)
#   TransientSculpt.vst3/Contents/x86_64-win/TransientSculpt.vst3       (MinGW, static)
#   TransientSculpt.vst3/Contents/Resources/moduleinfo.json
# The library holds the module entry, the descriptor and the static libraries; only the
# module entry points are exported.
set(TS_DESCRIPTOR ${CMAKE_CURRENT_SOURCE_DIR}/transient_sculpt_descriptor.cpp)
set(TS_BUNDLE_DIR ${CMAKE_BINARY_DIR}/TransientSculpt.vst3)
if(WIN32)
    set(TS_BUNDLE_ARCH x86_64-win)
    set(TS_MODULE_ENTRY ${CMAKE_CURRENT_SOURCE_DIR}/module_entry_win32.cpp)
    set(TS_MODULE_SUFFIX .vst3)
else()
    set(TS_BUNDLE_ARCH x86_64-linux)
    set(TS_MODULE_ENTRY ${CMAKE_CURRENT_SOURCE_DIR}/module_entry_linux.cpp)
    set(TS_MODULE_SUFFIX .so)
endif()

add_library(TransientSculpt MODULE ${TS_MODULE_ENTRY} ${TS_DESCRIPTOR})
target_link_libraries(TransientSculpt PRIVATE jsfx_vst transient_sculpt jsfx_warnings)
set_target_properties(TransientSculpt PROPERTIES
    PREFIX ""
    SUFFIX ${TS_MODULE_SUFFIX}
    LIBRARY_OUTPUT_DIRECTORY ${TS_BUNDLE_DIR}/Contents/${TS_BUNDLE_ARCH}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
if(WIN32)
    # Hosts do not look beside the plug-in for the MinGW runtime DLLs.
    target_link_options(TransientSculpt PRIVATE -static -static-libgcc -static-libstdc++)
else()
    # Nothing of the static libraries leaks into the dynamic symbol table, and a
    # missing definition fails the link instead of the host's load.
    target_link_options(TransientSculpt PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
endif()

# moduleinfo.json, from the constants of the descriptor.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TS_DESCRIPTOR})
file(READ ${TS_DESCRIPTOR} ts_descriptor_text)

function(ts_descriptor_string name out)
    if(NOT ts_descriptor_text MATCHES "${name} = \"([^\"]*)\";")
        message(FATAL_ERROR "${TS_DESCRIPTOR}: no ${name}")
    endif()
    string(REPLACE "\\" "\\\\" value "${CMAKE_MATCH_1}")
    string(REPLACE "\"" "\\\"" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The 32 upper-case hex digits of the four words, as moduleinfo.json writes class IDs.
function(ts_descriptor_uid name out)
    set(word "0x([0-9A-Fa-f]+)")
    if(NOT ts_descriptor_text MATCHES "${name} = vst::make_uid\\(${word}, ${word}, ${word}, ${word}\\);")
        message(FATAL_ERROR "${TS_DESCRIPTOR}: no ${name}")
    endif()
    set(text "")
    foreach(i 1 2 3 4)
        string(LENGTH "${CMAKE_MATCH_${i}}" digits)
        if(digits GREATER 8)
            message(FATAL_ERROR "${TS_DESCRIPTOR}: ${name} has a word longer than 32 bits")
        endif()
        math(EXPR pad "8 - ${digits}")
        string(REPEAT "0" ${pad} zeros)
        string(APPEND text "${zeros}${CMAKE_MATCH_${i}}")
    endforeach()
    string(TOUPPER "${text}" text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

ts_descriptor_uid(kProcessorCid TS_PROCESSOR_CID)
ts_descriptor_uid(kControllerCid TS_CONTROLLER_CID)
foreach(name Version Vendor Url Email ProcessorName ControllerName SubCategories SdkVersion)
    ts_descriptor_string(k${name} TS_${name})
endforeach()
string(REPLACE "|" "\", \"" TS_SubCategoryList "\"${TS_SubCategories}\"")

file(CONFIGURE OUTPUT ${TS_BUNDLE_DIR}/Contents/Resources/moduleinfo.json CONTENT [[
{
  "Name": "TransientSculpt",
  "Version": "@TS_Version@",
  "Factory Info": {
    "Vendor": "@TS_Vendor@",
    "URL": "@TS_Url@",
    "E-Mail": "@TS_Email@",
    "Flags": {
      "Unicode": true,
      "Classes Discardable": false,
      "Component Non Discardable": false
    }
  },
  "Compatibility": [],
  "Classes": [
    {
      "CID": "@TS_PROCESSOR_CID@",
      "Category": "Audio Module Class",
      "Name": "@TS_ProcessorName@",
      "Vendor": "",
      "Version": "@TS_Version@",
      "SDKVersion": "@TS_SdkVersion@",
      "Sub Categories": [@TS_SubCategoryList@],
      "Class Flags": 1,
      "Cardinality": 2147483647,
      "Snapshots": []
    },
    {
      "CID": "@TS_CONTROLLER_CID@",
      "Category": "Component Controller Class",
      "Name": "@TS_ControllerName@",
      "Vendor": "",
      "Version": "@TS_Version@",
      "SDKVersion": "@TS_SdkVersion@",
      "Sub Categories": [],
      "Class Flags": 0,
      "Cardinality": 2147483647,
      "Snapshots": []
    }
  ]
}
]] @ONLY)

# For tests and tools that load the bundle.
set_property(GLOBAL PROPERTY TS_BUNDLE_DIR ${TS_BUNDLE_DIR})
set_property(GLOBAL PROPERTY TS_BUNDLE_TARGET TransientSculpt)

# The plug-in linked into a program instead of loaded (the editor harness's tools,
# benchmarks and fuzz targets): the descriptor as objects, so the linker finds it
# whatever the order of the static libraries.
add_library(transient_sculpt_plugin OBJECT ${TS_DESCRIPTOR})
target_link_libraries(transient_sculpt_plugin PUBLIC jsfx_vst transient_sculpt PRIVATE jsfx_warnings)
