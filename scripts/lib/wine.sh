# Sourced by the scripts that run a Windows cross build's programs: its wineserver is started,
# warmed up, before a build (which runs the build's own .exe tools) and again before its tests if
# it has ended meanwhile, and stopped when the script is done; it would end by itself a minute
# after its last program anyway.
#
#   norva_wine_start BUILD_DIR    norva_wine_stop BUILD_DIR
norva_wine64=/usr/lib/wine/wine64
norva_wine_start() {
  bash "$root/cmake/wine-run.sh" "$1/wine" "$norva_wine64" cmd /c exit
}
norva_wine_stop() {
  WINEPREFIX="$1/wine" "$(dirname "$(readlink -f "$norva_wine64")")/wineserver" -k 2>/dev/null || true
}
