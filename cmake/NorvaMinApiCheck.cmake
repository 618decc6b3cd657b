# Whether NORVA_MIN_API_DIR is a min-api checkout with its submodules; each fault fails configure
# in one line naming the file the folder lacks.
#   norva_min_api_check(<dir>)                  the files every build against Min-API reads
#   norva_min_api_require(<path> <what>)        one more file, described as <what>
include_guard(GLOBAL)

function(norva_min_api_require path what)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "NORVA_MIN_API_DIR=${NORVA_MIN_API_DIR}: ${what} is missing (${path}). Give a "
                        "min-api checkout with its submodules (git clone --recursive, or "
                        "git submodule update --init --recursive in it).")
  endif()
endfunction()

function(norva_min_api_check dir)
  get_filename_component(dir "${dir}" ABSOLUTE)
  norva_min_api_require("${dir}/include/c74_min.h" "min-api's include/c74_min.h")
  norva_min_api_require("${dir}/include/readerwriterqueue/readerwriterqueue.h" "the readerwriterqueue submodule")
  norva_min_api_require("${dir}/max-sdk-base/c74support/max-includes/ext.h" "the max-sdk-base submodule")
endfunction()
