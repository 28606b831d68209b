#!/usr/bin/env bash
# Installs the dependencies, builds Pictorum and starts it through its launcher.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh" --desktop
bash "$root/tools/build.sh"
# An album named relative to the caller's folder is passed on as an absolute path.
args=()
for arg in "$@"; do
  if [[ -e "$arg" && "$arg" != /* ]]; then
    arg="$PWD/$arg"
  fi
  args+=("$arg")
done
exec "${BUILD_DIR:-$root/build}/bin/gatewick" "${args[@]}"
