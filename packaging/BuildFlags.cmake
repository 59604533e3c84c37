# Debian's build flags for every target, as a Debian package build sets them (dpkg-buildflags
# with DEB_BUILD_MAINT_OPTIONS=hardening=+all): the fortified C library functions, the stack
# protector, read-only relocations bound at start-up (relro, bind-now), and the source folder
# mapped to "." in what the compiler writes, so that the programs do not depend on where they
# were built. The build type keeps choosing optimisation and debug information; fortification
# needs optimisation and is left out of a Debug build. Without dpkg-buildflags (dpkg-dev not
# installed) and in a sanitizer build the compiler's defaults stay.
option(ZOR_DEBIAN_BUILDFLAGS "Build with Debian's build flags (dpkg-buildflags)" ON)
find_program(ZOR_DPKG_BUILDFLAGS dpkg-buildflags)
if(ZOR_DEBIAN_BUILDFLAGS AND ZOR_DPKG_BUILDFLAGS AND NOT ZOR_SANITIZE)
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${ZOR_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # Optimisation and debug information are the build type's.
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*)$")
    set(zor_${kind} ${flags})
  endforeach()
  foreach(flag ${zor_CPPFLAGS})
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
    else()
      add_compile_options(${flag})
    endif()
  endforeach()
  foreach(flag ${zor_CFLAGS})
    add_compile_options($<$<COMPILE_LANGUAGE:C>:${flag}>)
  endforeach()
  foreach(flag ${zor_CXXFLAGS})
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:${flag}>)
  endforeach()
  add_link_options(${zor_LDFLAGS})
  message(STATUS "Debian's build flags: ${zor_CPPFLAGS} ${zor_CXXFLAGS} ${zor_LDFLAGS}")
endif()
