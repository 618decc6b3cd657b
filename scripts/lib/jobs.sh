# Sourced by the scripts: how many jobs a build runs. CMAKE_BUILD_PARALLEL_LEVEL, which
# `cmake --build` itself reads, wins; else every core.
norva_cores() {
  case "$(uname -s)" in
    Darwin) sysctl -n hw.ncpu ;;
    *) nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 4 ;;
  esac
}
norva_jobs() { echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(norva_cores)}"; }
