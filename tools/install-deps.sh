#!/usr/bin/env bash
# Installs what building, running and testing Pictorum needs on Debian 12 (run as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  build-essential cmake ninja-build ccache lld pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6-dev qt6-image-formats-plugins
  # Qt's own dialogs and buttons in the desktop's language.
  qt6-translations-l10n
  libxml2-dev libsqlcipher-dev sqlcipher libexiv2-dev libsodium-dev libtiff-dev libjpeg62-turbo-dev
  # Scanners and cameras (SANE); the tests use its "test" backend.
  libsane-dev libsane1
  # SVGZ drawings are unpacked with zlib.
  zlib1g-dev
  # The Word output (DOCX) is packed with libzip.
  libzip-dev
  # The digest workbook (.xlsx).
  libxlsxwriter-dev
  xsltproc
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # Japanese glyphs for the windows (boxes without them) and the print layouts (text widths, PDFs; the tests too),
  # and the PDF page counts of the tests.
  fonts-ipafont-gothic poppler-utils
  # The desktop entry's validator (the tests run it).
  desktop-file-utils
  # A virtual display under a real window manager, for the test of where windows stand.
  xvfb openbox xdotool x11-utils
)
if [ "${1:-}" = "--desktop" ]; then
  # The Mincho faces for the windows and prints.
  packages+=(fonts-ipafont-mincho)
fi
if [ "${1:-}" = "--exfat" ]; then
  # An exFAT medium through FUSE, for tools/test-on-exfat.sh (not part of CI).
  packages+=(exfat-fuse exfatprogs)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
