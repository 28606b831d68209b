#!/usr/bin/env bash
# Installs the dependencies, builds Pictorum with its tests and its benchmarks (built only, so that none stops
# compiling unseen; they are run by hand from a Release build) and runs the tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
export BUILD_DIR="${BUILD_DIR:-$root/build-test}"
BUILD_TYPE=Debug bash "$root/tools/build.sh" -DPICTORUM_BUILD_TESTS=ON -DPICTORUM_BUILD_BENCH=ON
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest -j "$(nproc)" --output-on-failure --timeout 600
