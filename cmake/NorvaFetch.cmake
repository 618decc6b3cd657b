# What a build for Max fetches, pinned by commit, and how a local source takes its place.
#
# norva_local_source(<var>): a cache variable <var> left empty takes the environment variable of
# the same name, so that `cmake --workflow`, which passes no -D, reaches a local source too.
#
# norva_fetch_reachable(<name> <repository> <option> [<title>]): before FetchContent downloads
# <name> for the first time, fails configure in one line naming <option> when <repository> cannot
# be reached (FetchContent's own failure is a page of git output that names no way out).
include_guard(GLOBAL)
include(FetchContent)

macro(norva_local_source var)
  if("${${var}}" STREQUAL "" AND NOT "$ENV{${var}}" STREQUAL "")
    set(${var} "$ENV{${var}}" CACHE PATH "" FORCE)
    message(STATUS "${var}=$ENV{${var}} (from the environment)")
  endif()
endmacro()

function(norva_fetch_reachable name repository option)
  set(title "${name}")
  if(ARGC GREATER 3)
    set(title "${ARGV3}")
  endif()
  string(TOUPPER "${name}" upper)
  if(FETCHCONTENT_SOURCE_DIR_${upper} OR FETCHCONTENT_FULLY_DISCONNECTED
     OR EXISTS "${FETCHCONTENT_BASE_DIR}/${name}-src/.git")
    return() # a local source, or fetched already: FetchContent needs no network
  endif()
  find_package(Git QUIET)
  if(NOT GIT_EXECUTABLE)
    message(FATAL_ERROR "${title} is fetched with git, which was not found: install git, or set ${option}")
  endif()
  execute_process(COMMAND "${GIT_EXECUTABLE}" ls-remote "${repository}" HEAD
                  RESULT_VARIABLE unreachable OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
  if(unreachable)
    message(FATAL_ERROR "${title} cannot be fetched (${repository} is out of reach): set ${option} to a local copy")
  endif()
endfunction()
