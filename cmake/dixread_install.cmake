# What `cmake --install` puts in place for developers who use libdixread:
# the shared and the static library, the header, the manual page (man/),
# a pkg-config file (dixread.pc) and a CMake package: find_package(dixread)
# gives dixread::dixread (shared) and dixread::dixread_static.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The static libraries `target` is built on within this project, itself
# first, following their links.
function(dix_static_closure target out)
  set(closure)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue next)
    if(next IN_LIST closure)
      continue()
    endif()
    list(APPEND closure ${next})
    get_target_property(links ${next} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(TARGET ${link})
        get_target_property(type ${link} TYPE)
        get_target_property(imported ${link} IMPORTED)
        if(NOT imported AND type MATCHES "^(STATIC|OBJECT)_LIBRARY$")
          list(APPEND queue ${link})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# The installed static library holds the objects of the project's own
# libraries under the reader too, so that a program links it alone.
dix_static_closure(dixread dixread_parts)
set(dixread_objects)
foreach(part IN LISTS dixread_parts)
  list(APPEND dixread_objects $<TARGET_OBJECTS:${part}>)
  # Objects a part takes from an object library.
  get_target_property(sources ${part} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<TARGET_OBJECTS:")
      list(APPEND dixread_objects ${source})
    endif()
  endforeach()
endforeach()
add_library(dixread_archive STATIC ${dixread_objects})
set_target_properties(dixread_archive PROPERTIES
  OUTPUT_NAME dixread
  EXPORT_NAME dixread_static
  LINKER_LANGUAGE CXX
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
# Its C++ inside needs the C++ runtime also when a C program links it.
target_link_libraries(dixread_archive INTERFACE stdc++ m)
set_target_properties(dixread_shared PROPERTIES EXPORT_NAME dixread)
foreach(library dixread_archive dixread_shared)
  target_include_directories(${library} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()

install(TARGETS dixread_shared dixread_archive EXPORT dixread
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/reader/dixread.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(dixread_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/dixread)
install(EXPORT dixread NAMESPACE dixread:: FILE dixreadTargets.cmake
  DESTINATION ${dixread_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/dixreadConfig.cmake.in
  ${CMAKE_BINARY_DIR}/dixreadConfig.cmake INSTALL_DESTINATION ${dixread_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/dixreadConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/dixreadConfig.cmake ${CMAKE_BINARY_DIR}/dixreadConfigVersion.cmake
  DESTINATION ${dixread_cmake_dir})

# dixread.pc names the prefix the files are installed under, which is known
# only when they are (`cmake --install --prefix`, or /usr in the package).
set(dixread_pc_in ${CMAKE_CURRENT_LIST_DIR}/dixread.pc.in)
set(dixread_pc ${CMAKE_BINARY_DIR}/pkgconfig/dixread.pc)
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(libdir \"${CMAKE_INSTALL_LIBDIR}\")
  set(includedir \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(version \"${PROJECT_VERSION}\")
  configure_file(\"${dixread_pc_in}\" \"${dixread_pc}\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\"
       TYPE FILE FILES \"${dixread_pc}\")
")
