#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need (only the missing ones).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libusb-dev libudev-dev libicu-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang clang-format libclang-rt-dev
  srecord binutils
  fonts-wqy-microhei xvfb xauth
  poppler-utils
  cups printer-driver-cups-pdf libcups2-dev
)
# Another package manager run (a fresh machine runs its automatic upgrades at boot) holds
# apt's locks for minutes: wait for it, up to this many seconds, instead of failing at once.
lock_timeout=1800

# The first of apt's and dpkg's lock files that some process holds, found in the kernel's
# list of locks by device and inode; nothing when none is held.
held_apt_lock() {
  local lists=/var/lib/apt/lists/ archives=/var/cache/apt/archives/ status=/var/lib/dpkg/status
  local file dev
  eval "$(apt-config shell lists Dir::State::lists/d archives Dir::Cache::archives/d \
    status Dir::State::status/f)"
  for file in "$(dirname "$status")/lock-frontend" "$(dirname "$status")/lock" \
    "${lists}lock" "${archives}lock"; do
    [ -e "$file" ] || continue
    dev=$(stat -L -c %d "$file")
    # /proc/locks names a file major:minor:inode, the device numbers in hex.
    if awk -v id="$(printf '%02x:%02x:%s' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) \
      "$(stat -L -c %i "$file")")" '{ for (i = 1; i <= NF; ++i) if ($i == id) found = 1 }
      END { exit !found }' /proc/locks 2>/dev/null; then
      echo "$file"
      return 0
    fi
  done
  return 1
}

wait_for_apt_locks() {
  local file deadline=$((SECONDS + lock_timeout))
  file=$(held_apt_lock) || return 0
  echo "waiting for another package manager run to finish (it holds $file)..."
  while file=$(held_apt_lock); do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "setup.sh: $file is still held after $lock_timeout s; run the set-up again later" >&2
      exit 1
    fi
    sleep 2
  done
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  # apt waits by itself for dpkg's lock should another run take it after the check.
  # The frontend setting goes through env: sudo would drop it from the environment.
  apt_get=($SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$lock_timeout")
  wait_for_apt_locks
  "${apt_get[@]}" update -qq
  wait_for_apt_locks
  "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
