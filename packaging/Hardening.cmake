# The Release build, which the Debian package ships, takes Debian's hardening flags from
# dpkg-buildflags with every hardening feature on: stack protector, fortified functions, format
# checks, full RELRO with immediate binding, PIE. The optimisation and debug-information flags it
# also prints are left out: the Release build keeps CMake's own. Included from the top-level
# CMakeLists.txt before the targets; other builds and machines without dpkg-buildflags are untouched.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: the Release build is not hardened")
  return()
endif()

# Prints one of dpkg-buildflags' flag sets as a list. Run in the source folder, so that its
# -ffile-prefix-map maps the sources to ".".
function(folian_dpkg_buildflags set out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${set}
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O[0-9sz]?|g)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

folian_dpkg_buildflags(CPPFLAGS hardening_cppflags)
folian_dpkg_buildflags(CFLAGS hardening_cflags)
folian_dpkg_buildflags(CXXFLAGS hardening_cxxflags)
folian_dpkg_buildflags(LDFLAGS hardening_ldflags)
add_compile_options(${hardening_cppflags} "$<$<COMPILE_LANGUAGE:C>:${hardening_cflags}>"
                    "$<$<COMPILE_LANGUAGE:CXX>:${hardening_cxxflags}>")
add_link_options(${hardening_ldflags})
list(JOIN hardening_cppflags " " shown_preprocessor_flags)
list(JOIN hardening_cxxflags " " shown_compile_flags)
list(JOIN hardening_ldflags " " shown_link_flags)
message(STATUS "Release hardened with dpkg-buildflags: ${shown_preprocessor_flags} ${shown_compile_flags} ${shown_link_flags}")
