# Building the object's own sources against the real Min-API instead of the kit.
#
# NORVA_MIN_API_DIR is a min-api checkout with its submodules (max-sdk-base, test/mock and
# include/readerwriterqueue). Left empty, as by default, nothing here is built. Given, it adds:
#   - on macOS, norva_max_external: the bundle korvane.norva.mxo in the package's externals/;
#   - on Windows, norva_max_external: korvane.norva.mxe64 in the package's externals/;
#   - on Linux and Windows, norva_min_api_test: the object under min-api's mock kernel, run by
#     ctest with the label min_api (under wine when cross-compiled with mingw-w64).
# These targets do what min-api's script/min-pretarget.cmake, script/min-posttarget.cmake and
# test/min-object-unittest.cmake do for a min-devkit project, with two differences: the object
# needs C++20 where Min's scripts set C++17, and the MIDI layer (with the libremidi adapter when it
# is built) goes into the plug-in as a static library, so the external depends on nothing but Max.
#
# Included from the top level after the object, the MIDI layer and the package folder are defined:
# the sources of norva_objects, norva_midi and norva_midi_adapter are read from those targets, so
# a file added to the object is built here too.
include_guard(GLOBAL)

set(NORVA_MIN_API_DIR "" CACHE PATH "A min-api checkout with its submodules, to build against the real Min-API")
if(NORVA_MIN_API_DIR STREQUAL "")
  return()
endif()

get_filename_component(norva_min_dir "${NORVA_MIN_API_DIR}" ABSOLUTE)
set(norva_max_sdk "${norva_min_dir}/max-sdk-base")
set(norva_c74_support "${norva_max_sdk}/c74support")

include(${PROJECT_SOURCE_DIR}/cmake/NorvaMinApiCheck.cmake)
norva_min_api_check("${norva_min_dir}")

# ---- the Max and Min headers, as min-pretarget.cmake lists them in C74_INCLUDES
add_library(norva_min_api INTERFACE)
# SYSTEM: their warnings are not ours to fix.
target_include_directories(norva_min_api SYSTEM INTERFACE
  "${norva_c74_support}"
  "${norva_c74_support}/max-includes"
  "${norva_c74_support}/msp-includes"
  "${norva_c74_support}/jit-includes"
  "${norva_min_dir}/include")
target_compile_definitions(norva_min_api INTERFACE C74_MIN_API)
if(WIN32)
  target_compile_definitions(norva_min_api INTERFACE MAXAPI_USE_MSCRT WIN_VERSION _USE_MATH_DEFINES)
endif()
# Min's MIN_FUNCTION captures `this` and names `args` and `inlet` in every handler, used or not
# (the kit's marks them [[maybe_unused]]; GCC keeps quiet about a system header's macro anyway).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(norva_min_api INTERFACE -Wno-unused-lambda-capture -Wno-unused-parameter)
endif()

# Sources of a target, as absolute paths.
function(_norva_min_sources out target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(result "")
  foreach(source ${sources})
    if(source MATCHES "^\\$<")
      continue() # $<TARGET_OBJECTS:…> and the like: not sources of our own
    endif()
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${dir}/${source}")
    endif()
    list(APPEND result "${source}")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# What a target links, minus our own targets (which are replaced here).
function(_norva_min_foreign_links out target)
  get_target_property(links ${target} LINK_LIBRARIES)
  set(result "")
  foreach(link ${links})
    if(link MATCHES "^norva_" OR link STREQUAL "links-NOTFOUND")
      continue()
    endif()
    list(APPEND result "${link}")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# ---- the MIDI layer, static, for the plug-in
set(norva_min_midi_targets norva_midi)
if(TARGET norva_midi_adapter)
  list(APPEND norva_min_midi_targets norva_midi_adapter)
endif()
set(norva_min_midi_sources "")
set(norva_min_midi_links "")
foreach(target ${norva_min_midi_targets})
  _norva_min_sources(sources ${target})
  _norva_min_foreign_links(links ${target})
  list(APPEND norva_min_midi_sources ${sources})
  list(APPEND norva_min_midi_links ${links})
endforeach()
add_library(norva_min_midi STATIC ${norva_min_midi_sources})
set_target_properties(norva_min_midi PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_STANDARD 20)
target_include_directories(norva_min_midi PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(norva_min_midi PUBLIC Threads::Threads PRIVATE ${norva_min_midi_links})
# Compiled into the external: the MIDI layer's interface is neither exported nor imported.
target_compile_definitions(norva_min_midi PUBLIC NORVA_MIDI_STATIC)
norva_warn(norva_min_midi)
get_target_property(norva_midi_system_defs norva_midi_system INTERFACE_COMPILE_DEFINITIONS)
if(norva_midi_system_defs)
  target_compile_definitions(norva_min_midi PUBLIC ${norva_midi_system_defs})
endif()

# ---- the object's sources and what they link besides the kit and the MIDI layer
_norva_min_sources(norva_min_object_sources norva_objects)
_norva_min_foreign_links(norva_min_object_links norva_objects)

# norva_min_object(<target>): the object's compile settings on a target built against Min.
function(norva_min_object target)
  set_target_properties(${target} PROPERTIES CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE norva_min_api ${norva_min_object_links})
  norva_warn(${target})
endfunction()

if(APPLE OR WIN32)
  # ---- the Max external, as min-posttarget.cmake and max-posttarget.cmake make it
  add_library(norva_max_external MODULE ${norva_min_object_sources})
  norva_min_object(norva_max_external)
  target_link_libraries(norva_max_external PRIVATE norva_min_midi)
  # $<1:…> keeps multi-config generators from adding a Debug/Release folder.
  set_target_properties(norva_max_external PROPERTIES
    OUTPUT_NAME "korvane.norva"
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY "$<1:${NORVA_PACKAGE_DIR}/externals>")

  if(APPLE)
    file(STRINGS "${norva_max_sdk}/script/max-linker-flags.txt" norva_max_linker_flags)
    find_library(NORVA_MAX_AUDIO_API MaxAudioAPI PATHS "${norva_c74_support}/msp-includes"
                 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    find_library(NORVA_MAX_JITTER_API JitterAPI PATHS "${norva_c74_support}/jit-includes"
                 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    target_link_libraries(norva_max_external PRIVATE ${NORVA_MAX_AUDIO_API} ${NORVA_MAX_JITTER_API})
    # Max's own symbols are resolved when Max loads the bundle.
    set_property(TARGET norva_max_external APPEND_STRING PROPERTY LINK_FLAGS " ${norva_max_linker_flags}")

    # Read by the SDK's Info.plist.in.
    include(${PROJECT_SOURCE_DIR}/cmake/NorvaPackageInfo.cmake)
    set(AUTHOR_DOMAIN "${NORVA_PACKAGE_REVERSE_DOMAIN}")
    set(BUNDLE_IDENTIFIER "korvane.norva")
    set(PACKAGE_VERSION "${PROJECT_VERSION}")
    set(COPYRIGHT_STRING "${NORVA_PACKAGE_COPYRIGHT}")
    set(EXCLUDE_FROM_COLLECTIVES "no")
    set_target_properties(norva_max_external PROPERTIES
      BUNDLE TRUE
      BUNDLE_EXTENSION "mxo"
      XCODE_ATTRIBUTE_WRAPPER_EXTENSION "mxo"
      MACOSX_BUNDLE_BUNDLE_VERSION "${PROJECT_VERSION}"
      MACOSX_BUNDLE_INFO_PLIST "${norva_max_sdk}/script/Info.plist.in"
      XCODE_ATTRIBUTE_PRODUCT_BUNDLE_IDENTIFIER "${AUTHOR_DOMAIN}.${BUNDLE_IDENTIFIER}")
    add_custom_command(TARGET norva_max_external POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy "${norva_max_sdk}/script/PkgInfo"
              "$<TARGET_BUNDLE_CONTENT_DIR:norva_max_external>/PkgInfo"
      COMMENT "Copy PkgInfo"
      VERBATIM)
    # Signed as max-sdk-base's max-posttarget.cmake signs, with its options: ad hoc unless
    # MAX_SDK_CODESIGN_IDENTITY names an identity of this Mac's keychain (arm64 loads no unsigned code).
    option(MAX_SDK_CODESIGN_EXTERNS "Sign korvane.norva.mxo (MAX_SDK_CODESIGN_IDENTITY, ad hoc by default)" ON)
    set(MAX_SDK_CODESIGN_IDENTITY "-" CACHE STRING "The identity that signs korvane.norva.mxo (- for ad hoc)")
    set(norva_codesign_identity "${MAX_SDK_CODESIGN_IDENTITY}")
    if(MAX_SDK_CODESIGN_EXTERNS AND NOT norva_codesign_identity STREQUAL "-")
      execute_process(COMMAND security find-identity -p codesigning -v OUTPUT_VARIABLE norva_identities)
      if(NOT norva_identities MATCHES "${norva_codesign_identity}")
        message(STATUS "No code signing identity ${norva_codesign_identity}: korvane.norva.mxo is signed ad hoc")
        set(norva_codesign_identity "-")
      endif()
    endif()
    if(MAX_SDK_CODESIGN_EXTERNS)
      add_custom_command(TARGET norva_max_external POST_BUILD
        COMMAND codesign -s "${norva_codesign_identity}" -f --deep "$<TARGET_BUNDLE_DIR:norva_max_external>"
        COMMENT "Signing korvane.norva.mxo"
        VERBATIM)
    endif()
    # Installed as built: rewriting a run path at install would break the signature.
    set_target_properties(norva_max_external PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  else()
    # The SDK links Max's import libraries and builds with the static runtime (/MT); libremidi,
    # linked in, must be built with the same runtime (-DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreaded).
    target_link_libraries(norva_max_external PRIVATE
      "${norva_c74_support}/max-includes/x64/MaxAPI.lib"
      "${norva_c74_support}/msp-includes/x64/MaxAudio.lib"
      "${norva_c74_support}/jit-includes/x64/jitlib.lib")
    set_target_properties(norva_max_external PROPERTIES SUFFIX ".mxe64")
    # An entry point of our own: MaxAudio.lib exports a DllMain that would otherwise be taken.
    target_sources(norva_max_external PRIVATE
      "${PROJECT_SOURCE_DIR}/source/projects/korvane.norva/dll_main_windows.cpp")
    if(MINGW)
      # Max ships none of mingw's runtime DLLs (libstdc++, libgcc_s, libwinpthread): link them in.
      # A release carries no symbols, of ours or of the runtime's static libraries.
      target_link_options(norva_max_external PRIVATE -static $<$<CONFIG:Release,MinSizeRel>:-s>)
    endif()
    set_target_properties(norva_max_external norva_min_midi PROPERTIES
      MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
    if(MSVC)
      target_compile_options(norva_max_external PRIVATE /wd4814 /MP)
      target_link_options(norva_max_external PRIVATE /INCREMENTAL:NO)
    endif()

    if(NORVA_TESTS AND CMAKE_OBJDUMP)
      add_test(NAME min_api.external_binary
               COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DEXTERNAL=$<TARGET_FILE:norva_max_external>
                       -P ${PROJECT_SOURCE_DIR}/tests/min_api/external_binary.cmake)
      set_tests_properties(min_api.external_binary PROPERTIES LABELS "min_api" TIMEOUT 60)
      # Max, its audio and Jitter libraries, WinMM for libremidi: any other DLL is one Max lacks.
      if(EXISTS "${PROJECT_SOURCE_DIR}/tests/install/dll_imports.sh")
        add_test(NAME min_api.external_dll_imports
                 COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/dll_imports.sh
                         --allow MaxAPI.dll --allow MaxAudio.dll --allow jitlib.dll --allow WINMM.dll
                         $<TARGET_FILE:norva_max_external>)
        set_tests_properties(min_api.external_dll_imports PROPERTIES LABELS "min_api" TIMEOUT 60
                             ENVIRONMENT "OBJDUMP=${CMAKE_OBJDUMP}")
      endif()
    endif()
    if(NORVA_TESTS)
      include(${PROJECT_SOURCE_DIR}/tests/min_api/max_load/max_load.cmake)
    endif()
  endif()

  install(TARGETS norva_max_external LIBRARY DESTINATION korvane/externals COMPONENT package)
  message(STATUS "Min-API: building korvane.norva for Max against ${norva_min_dir}")
endif()

if((WIN32 OR UNIX AND NOT APPLE) AND NORVA_TESTS)
  # ---- the object under min-api's mock kernel, as test/min-object-unittest.cmake builds it
  norva_min_api_require("${norva_min_dir}/test/mock/c74_mock.cpp" "min-api's mock kernel (test/mock)")
  norva_min_api_require("${norva_min_dir}/test/catch.hpp" "min-api's test/catch.hpp")

  add_library(norva_min_mock_kernel SHARED "${norva_min_dir}/test/mock/c74_mock.cpp")
  target_include_directories(norva_min_mock_kernel PRIVATE "${norva_min_dir}/test/mock")
  # Min's code, built as min-api builds it and without our warnings.
  set_target_properties(norva_min_mock_kernel PROPERTIES CXX_STANDARD 17)
  target_compile_options(norva_min_mock_kernel PRIVATE -w)
  if(WIN32)
    # As test/mock/CMakeLists.txt has it. WIN_VERSION makes the mock export its functions and only
    # those, not the mingw runtime a static link puts in it (which the test program has too).
    target_compile_definitions(norva_min_mock_kernel PRIVATE WIN_VERSION _USE_MATH_DEFINES _CRT_SECURE_NO_WARNINGS)
  endif()

  # The test unit holds the object's MIN_EXTERNAL unit; every other unit of the object as it is.
  set(norva_min_test_sources ${norva_min_object_sources})
  list(FILTER norva_min_test_sources EXCLUDE REGEX "/korvane\\.norva\\.cpp$")
  # The test brings its own Max scheduler and main-thread queue (tests/min_api/max_scheduler.h).
  add_executable(norva_min_api_test
    ${PROJECT_SOURCE_DIR}/tests/min_api/korvane.norva_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/min_api/max_scheduler.cpp
    ${norva_min_test_sources})
  norva_min_object(norva_min_api_test)
  target_compile_definitions(norva_min_api_test PRIVATE MIN_TEST
    NORVA_MIN_MOCK_KERNEL="$<TARGET_FILE_NAME:norva_min_mock_kernel>")
  target_include_directories(norva_min_api_test SYSTEM PRIVATE "${norva_min_dir}/test")
  # The simulated rig shares the test's MIDI layer, so the object sees the system the test installs.
  target_link_libraries(norva_min_api_test PRIVATE norva_min_mock_kernel norva_sim norva_midi ${CMAKE_DL_LIBS})
  add_test(NAME min_api.korvane.norva COMMAND norva_min_api_test)
  set_tests_properties(min_api.korvane.norva PROPERTIES LABELS "min_api" TIMEOUT 60)
  message(STATUS "Min-API: testing korvane.norva against ${norva_min_dir} (ctest -L min_api)")
endif()
