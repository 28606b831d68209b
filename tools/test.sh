#!/usr/bin/env bash
# Installs the dependencies, builds Pictorum with its tests and runs them all.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
export BUILD_DIR="${BUILD_DIR:-$root/build-test}"
BUILD_TYPE=Debug bash "$root/tools/build.sh" -DPICTORUM_BUILD_TESTS=ON
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest -j "$(nproc)" --output-on-failure --timeout 600
