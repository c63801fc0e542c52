# Helpers that keep the per-module CMake files short.
#
# lumivane_library(<target> DIRS <folder>... [EXCLUDE <folder>...] [ALONE <path>...] [DEPS <target>...]
#                  [PRIVATE_DEPS <target>...] [ROOT <folder>] [SOURCES <folder>] [HEADERS <folder>])
#   One static library from Src/<folder>/*.cpp (subfolders included) of every folder given. The headers of Include/
#   are public and mirror Src/ (the header of Src/A/B/C.cpp is Include/A/B/C.h); a header that only its own target
#   uses (the platform bridges' in BridgeToWin32) stays in Src/ beside its source and is found through the private
#   include folder Src/. SOURCES and HEADERS name other folders below ROOT for the two (the product's classes keep
#   headers and sources together in Source/). Several folders make one target where modules call each other both
#   ways. A folder may also be a single source; EXCLUDE leaves sources out (the product's devices that a build does
#   not have).
#   With LUMIVANE_UNITY the sources of each folder are compiled eight at a time as one unit (see docs/building.md,
#   "Unity builds"); ALONE names the sources or folders (below Src/) that are compiled one by one instead.
function(lumivane_library target)
  cmake_parse_arguments(ARG "" "ROOT;SOURCES;HEADERS" "DIRS;EXCLUDE;ALONE;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_ROOT)
    set(ARG_ROOT ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_SOURCES)
    set(ARG_SOURCES Src)
  endif()
  if(NOT ARG_HEADERS)
    set(ARG_HEADERS Include)
  endif()
  set(src ${ARG_ROOT}/${ARG_SOURCES})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    if(EXISTS ${src}/${dir} AND NOT IS_DIRECTORY ${src}/${dir})
      list(APPEND sources ${src}/${dir})
    else()
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${src}/${dir}/*.cpp)
      list(APPEND sources ${found})
    endif()
  endforeach()
  foreach(dir IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${src}/${dir}(/|$)")
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${ARG_ROOT}/${ARG_HEADERS} PRIVATE ${src})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY LUMIVANE_LIBRARIES ${target})
  if(LUMIVANE_UNITY)
    lumivane_library_units(${target} ${src} "${ARG_ALONE}" ${sources})
  endif()
  if(TARGET LumivaneLibraryHeaders)
    target_precompile_headers(${target} REUSE_FROM LumivaneLibraryHeaders)
  endif()
endfunction()

# Most of a library unit's compile time is spent reading the standard headers. With LUMIVANE_UNITY they are compiled
# once, into precompiled headers that every library reuses (a build with -DLUMIVANE_UNITY=OFF does without them, so
# that it still shows that each source includes what it uses). They belong to LumivaneLibraryHeaders, an empty
# library, so that they are compiled with the very options of the libraries, which the compiler requires of a
# precompiled header; whatever a build adds to the libraries' options it adds to this target too. g++ 12 forgets
# that precompiled standard headers are system headers: a warning it keeps quiet inside them (the false
# -Warray-bounds of std::string's inlined copies) may then show, and a build with -DLUMIVANE_UNITY=OFF tells.
# The fuzz targets, which include the libraries' headers, precompile the same standard headers for themselves.
set(LUMIVANE_LIBRARY_STANDARD_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint>
    <cstdio> <cstdlib> <cstring> <deque> <functional> <limits> <map> <memory> <mutex> <new> <optional> <set> <string>
    <string_view> <thread> <utility> <vector>)
if(LUMIVANE_UNITY)
  set(lumivane_library_headers_source ${CMAKE_BINARY_DIR}/LumivaneLibraryHeaders.cpp)
  file(CONFIGURE OUTPUT ${lumivane_library_headers_source} CONTENT "// Only the precompiled headers.\n")
  add_library(LumivaneLibraryHeaders STATIC ${lumivane_library_headers_source})
  target_precompile_headers(LumivaneLibraryHeaders PRIVATE ${LUMIVANE_LIBRARY_STANDARD_HEADERS})
endif()

# A library's compile time is mostly the standard library's headers and the templates every source instantiates
# again: the sources of one folder are compiled eight at a time as one unit, in under half the time. A folder's
# sources then see each other's private names and macros, so a check that runs before the library is compiled
# holds the whole folder to the rule, whichever unit a source falls in (scripts/check-unity-names.py).
set(LUMIVANE_UNITY_CHECK ${CMAKE_CURRENT_LIST_DIR}/../scripts/check-unity-names.py)
function(lumivane_library_units target src alone)
  set(grouped)
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH relative ${src} ${source})
    get_filename_component(folder ${relative} DIRECTORY)
    set(by_itself FALSE)
    foreach(entry IN LISTS alone)
      if(relative STREQUAL entry OR relative MATCHES "^${entry}/")
        set(by_itself TRUE)
      endif()
    endforeach()
    if(by_itself)
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR unit "${count_${key}} / 8")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${key}_${unit})
    list(APPEND grouped ${source})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.unity-names)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${Python3_EXECUTABLE} ${LUMIVANE_UNITY_CHECK} ${stamp} ${grouped}
                     DEPENDS ${LUMIVANE_UNITY_CHECK} ${grouped}
                     COMMENT "Checking that the units of ${target} keep their private names apart" VERBATIM)
  add_custom_target(${target}UnityNames DEPENDS ${stamp})
  add_dependencies(${target} ${target}UnityNames)
endfunction()

# The compile options of the test code, shared by the test programs and their precompiled headers.
# g++ takes a source included by the unit for a header and warns of every fixture in an anonymous namespace that a
# test derives from, which in a source file is right. The test code itself is not optimised (GoogleTest's macros make
# it slow to compile, and the work a test drives runs in the libraries, which keep the build's own flags) and, in the
# release build, carries line tables only.
function(lumivane_test_code_options target)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage> -O0
                                           "$<$<CONFIG:RelWithDebInfo>:-g1>")
endfunction()

# lumivane_test_headers()
#   GoogleTest's header and the standard headers the tests use take some five seconds to compile on their own, in
#   every test unit. They are compiled once, into precompiled headers that every test program reuses. The headers
#   belong to LumivaneTestHeaders, a program that does nothing: a program, so that they are compiled with the very
#   options of the test programs (position-independent executables), which the compiler requires of a precompiled
#   header.
function(lumivane_test_headers)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/LumivaneTestHeaders.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
  add_executable(LumivaneTestHeaders ${source})
  target_link_libraries(LumivaneTestHeaders PRIVATE GTest::gtest)
  lumivane_test_code_options(LumivaneTestHeaders)
  target_precompile_headers(LumivaneTestHeaders PRIVATE <gtest/gtest.h> <algorithm> <atomic> <chrono> <cmath>
                            <cstdlib> <cstring> <filesystem> <fstream> <functional> <map> <memory> <string>
                            <thread> <vector>)
endfunction()

# lumivane_tests(<name> DIR <folder> LIBS <target>... [EXCLUDE <source>...] [CHILD_SUITES <suite>...])
#   tests/<folder>/*.cpp become <name> (label unit); tests/<folder>/gl/*.cpp become <name>GL (label gl, an EGL
#   context on Mesa); tests/<folder>/display/*.cpp become <name>Display (label display, needs an X server).
#   EXCLUDE leaves out sources (below tests/<folder>) of pieces the build does not have.
#   The suites named under CHILD_SUITES, in whichever of the programs, start programs of their own and also carry
#   the label child: scripts/run-tests.sh gives them, as the display suites, one more run when they fail.
function(lumivane_tests name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;EXCLUDE;CHILD_SUITES" ${ARGN})
  foreach(kind unit gl display)
    if(kind STREQUAL "unit")
      set(glob ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
      set(exe ${name})
    elseif(kind STREQUAL "gl")
      set(glob ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/gl/*.cpp)
      set(exe ${name}GL)
    else()
      set(glob ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/display/*.cpp)
      set(exe ${name}Display)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${glob})
    foreach(excluded IN LISTS ARG_EXCLUDE)
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/${excluded})
    endforeach()
    if(NOT sources)
      continue()
    endif()
    # No sanitizer run drives the X server (make test-asan leaves the label display out, make test-tsan runs unit
    # suites only): there the display programs are built only when asked for by name.
    set(on_demand)
    if(kind STREQUAL "display" AND LUMIVANE_SANITIZE)
      set(on_demand EXCLUDE_FROM_ALL)
    endif()
    add_executable(${exe} ${on_demand} ${sources})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} LumivaneTestSupport GTest::gmock)
    # A test source is mostly GoogleTest's header, the standard library and the templates they instantiate: the
    # sources of a program are compiled sixteen at a time as one unit (a third of the time of single units), so the
    # helpers in their anonymous namespaces must have names of their own within the program's folder.
    set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LUMIVANE_TEST_UNITY_BATCH})
    lumivane_test_code_options(${exe})
    if(TARGET LumivaneTestHeaders)
      target_precompile_headers(${exe} REUSE_FROM LumivaneTestHeaders)
    endif()
    # Only the display tests may open the X server that the test scripts start; the others run headless. The
    # display tests share that one server (its pointer and keyboard focus), so they run one at a time.
    if(kind STREQUAL "display")
      set(headless "LUMIVANE_HEADLESS=unset:")
      set(serial RESOURCE_LOCK xserver)
    else()
      set(headless "LUMIVANE_HEADLESS=set:1")
      set(serial)
    endif()
    lumivane_add_suites(${exe} LABEL ${kind} CHILD_SUITES ${ARG_CHILD_SUITES}
                        PROPERTIES ENVIRONMENT "LUMIVANE_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data"
                                   ENVIRONMENT_MODIFICATION "${headless}" ${serial})
  endforeach()
endfunction()

# lumivane_add_suites(<test program> LABEL <label> [CHILD_SUITES <suite>...] PROPERTIES <property> <value>...)
#   One ctest test per GoogleTest suite of the program, named <program>.<suite>, with the label (and the label
#   child for the suites named under CHILD_SUITES) and the given properties. The
#   suites are listed when ctest starts (and again whenever the program was rebuilt), so a new suite needs no
#   configure step. A suite's tests share one process, since a process of its own costs more than most tests do (the
#   sanitizer runtimes and EGL start slowly); a failing suite shows GoogleTest's output, which names the test.
set(LUMIVANE_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/LumivaneTestSuites.cmake)
function(lumivane_add_suites exe)
  cmake_parse_arguments(ARG "" "LABEL" "CHILD_SUITES;PROPERTIES" ${ARGN})
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites_include.cmake)
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake)
  set(properties)
  foreach(value IN LISTS ARG_PROPERTIES)
    string(APPEND properties " [==[${value}]==]")
  endforeach()
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(EXISTS [==[$<TARGET_FILE:${exe}>]==])
  if(NOT EXISTS [==[${suites_file}]==] OR
     NOT [==[${suites_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${exe}>]==] OR
     NOT [==[${suites_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    set(TEST_PROGRAM [==[$<TARGET_FILE:${exe}>]==])
    set(WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(SUITES_FILE [==[${suites_file}]==])
    set(PROPERTIES${properties})
    set(LABEL [==[${ARG_LABEL}]==])
    set(CHILD_SUITES [==[${ARG_CHILD_SUITES}]==])
    include([==[${LUMIVANE_TEST_SUITES_SCRIPT}]==])
  endif()
  include([==[${suites_file}]==])
else()
  add_test([==[${exe}_NOT_BUILT]==] [==[${exe}_NOT_BUILT]==])
  set_tests_properties([==[${exe}_NOT_BUILT]==] PROPERTIES LABELS [==[${ARG_LABEL}]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# lumivane_benchmark(<name> SOURCES <file>... LIBS <target>...)
#   The benchmarks are built by the target benchmarks (`make bench`), not by the default build: CI's build and
#   `make test` never compile them.
add_custom_target(benchmarks)
function(lumivane_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  add_dependencies(benchmarks ${name})
endfunction()
