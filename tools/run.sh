#!/usr/bin/env bash
# Installs the dependencies, builds Pictorum and starts it through its launcher.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh" --desktop
bash "$root/tools/build.sh"
exec "${BUILD_DIR:-$root/build}/bin/gatewick" "$@"
