cmake_minimum_required(VERSION 3.25)

# Fails when an include crosses the kit's areas or its detail/ folders the wrong way:
# - a kit file includes a header of an area above its own. From the ground up:
#     foundation < data, services, media < ui < lists (kit/ui/lists) < controllers < storyboard
#   data, services and media stand side by side and include nothing of each other;
# - a detail/ header is included by anything but a kit source (.cpp) or another detail/ header:
#   never by a public kit header, never by the app (shell/ store/ screens/ settings/). Tests may
#   include them to test a detail piece.
# Run with -DSOURCE_DIR=<the top of the source tree>.
set(level_foundation 0)
set(level_data 1)
set(level_services 1)
set(level_media 1)
set(level_ui 2)
set(level_lists 3)
set(level_controllers 4)
set(level_storyboard 5)

function(area_of path result)
    if(path MATCHES "^kit/ui/lists/")
        set(${result} lists PARENT_SCOPE)
    elseif(path MATCHES "^kit/([^/]+)/")
        set(${result} ${CMAKE_MATCH_1} PARENT_SCOPE)
    else()
        set(${result} "" PARENT_SCOPE)
    endif()
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/kit/*.h ${SOURCE_DIR}/kit/*.cpp
    ${SOURCE_DIR}/shell/*.h ${SOURCE_DIR}/shell/*.cpp
    ${SOURCE_DIR}/store/*.h ${SOURCE_DIR}/store/*.cpp
    ${SOURCE_DIR}/screens/*.h ${SOURCE_DIR}/screens/*.cpp
    ${SOURCE_DIR}/settings/*.h ${SOURCE_DIR}/settings/*.cpp)
set(failures "")
foreach(file ${files})
    area_of(${file} area)
    if(area AND NOT DEFINED level_${area})
        list(APPEND failures "${file}: the area '${area}' has no place in the order")
        continue()
    endif()
    # Public: an app file, or a kit header outside detail/.
    set(public FALSE)
    if(NOT area OR (file MATCHES "\\.h$" AND NOT file MATCHES "/detail/"))
        set(public TRUE)
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^#include \"kit/")
    foreach(line ${lines})
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
        if(public AND included MATCHES "/detail/")
            list(APPEND failures "${file}: includes the detail header ${included}")
        endif()
        if(NOT area)
            continue()
        endif()
        area_of(${included} other)
        if(other STREQUAL area OR NOT DEFINED level_${other})
            continue()
        endif()
        if(NOT level_${other} LESS level_${area})
            list(APPEND failures "${file}: ${area} includes ${included}, of ${other}, which is not below it")
        endif()
    endforeach()
endforeach()
if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "includes across the kit's areas:\n  ${text}")
endif()
