# A plain `cmake --install` into a scratch prefix: the resources folder holds the app's
# resources and nothing of the build, the kit's modules are in the library folder, and the
# program is stripped.
#   cmake -DBUILD=<build tree> -DPREFIX=<scratch folder> -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
    RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "install failed: ${status}")
endif()

set(resources ${PREFIX}/share/french-verbs/resources)
foreach(wanted Info.plist Main.storyboard verbs.db mustache.min.js en.lproj images)
    if(NOT EXISTS ${resources}/${wanted})
        message(FATAL_ERROR "${wanted} is missing from the installed resources")
    endif()
endforeach()
file(GLOB_RECURSE build_files ${resources}/*.cmake)
if(build_files OR EXISTS ${resources}/CMakeFiles)
    message(FATAL_ERROR "build files among the installed resources: ${build_files}")
endif()

# The modules the kit opens on first use (speech, scripts) go to the library folder.
foreach(module libkitmedia.so libkitscript.so)
    file(GLOB_RECURSE found ${PREFIX}/lib*/${module})
    if(NOT found)
        message(FATAL_ERROR "${module} is not installed in the library folder")
    endif()
endforeach()

execute_process(COMMAND readelf -S ${PREFIX}/bin/french-verbs OUTPUT_VARIABLE sections RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed program could not be read")
endif()
if(sections MATCHES "\\.symtab|\\.debug_")
    message(FATAL_ERROR "the installed program is not stripped")
endif()
file(REMOVE_RECURSE ${PREFIX})
