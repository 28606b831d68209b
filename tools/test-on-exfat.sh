#!/usr/bin/env bash
# Runs the replacement tests (what every copy, backup, receive and export leaves behind, killed or not) with their
# folders on an exFAT medium mounted through FUSE, as a USB stick is: no exchange of two folders, open files that
# are removed kept as hidden entries, and folders numbered anew when the system forgets them. Needs root, a loop
# device and the Debian packages exfat-fuse and exfatprogs (tools/install-deps.sh --exfat); not part of CI. The
# delivery export's tests of its output folder (another export, kills, the syncs) run there too. Usage:
# tools/test-on-exfat.sh [build folder] [gtest filter] [gtest filter of the delivery tests]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
# (The received mail's failure is made of a FIFO, which exFAT cannot hold.)
# (A medium that runs out is a file system of its own, mounted inside: no exFAT case.)
filter="${2:-*Replacements*:*KilledCopies*:*HeldAlbums.Every*:*OneOwnerPerPlace*:-*received_mail_over_a_folder_of_its_uid_failure*:*RunsOutOf*}"
delivery_filter="${3:-WholeDelivery.*}"
work="$(mktemp -d)"
truncate -s 256M "$work/medium.img"
mkfs.exfat -q "$work/medium.img" >/dev/null 2>&1 || mkfs.exfat "$work/medium.img" >/dev/null
loop="$(losetup -f --show "$work/medium.img")"
mkdir "$work/mnt"
cleanup() {
    umount "$work/mnt" 2>/dev/null || fusermount -u "$work/mnt" 2>/dev/null || true
    losetup -d "$loop" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mount.exfat-fuse "$loop" "$work/mnt"
mkdir "$work/mnt/tmp"
status=0
# A medium mounted again numbers its folders and files anew: the rows that mount it again make the system forget the
# numbers it handed out (the exFAT driver hands out new ones at the next look).
TMPDIR="$work/mnt/tmp" PICTORUM_TEST_FORGET_NUMBERS=1 QT_QPA_PLATFORM=offscreen "$build/tests/test_exchange" \
    --gtest_filter="$filter" || status=$?
TMPDIR="$work/mnt/tmp" QT_QPA_PLATFORM=offscreen "$build/tests/test_delivery" --gtest_filter="$delivery_filter" \
    || status=$?
# What the program left behind on the medium: no folder set aside or built, no hidden entry of a removed open file.
left="$(find "$work/mnt/tmp" \( -name '*.old-*' -o -name '*.part-*' -o -name '.fuse_hidden*' \) -print)"
if [ -n "$left" ]; then
    echo "left on the medium:"
    echo "$left"
    status=1
fi
exit "$status"
