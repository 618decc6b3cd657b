#!/usr/bin/env bash
# Builds the object, norva-host and the package folder (everything `cmake --install build/default`
# installs), then runs the demo script on the built-in default rig, drawing the simulated
# displays. Extra arguments go to norva-host.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib/jobs.sh"
"$root/scripts/setup.sh"
cmake --preset default -S "$root" >/dev/null
cmake --build --preset default -j"$(norva_jobs)" --target norva-host package_folder
exec "$root/build/default/apps/norva-host/norva-host" --midi sim --script "$root/examples/scripts/demo.norva" "$@"
