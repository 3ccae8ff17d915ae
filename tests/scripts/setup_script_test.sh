#!/usr/bin/env bash
# scripts/setup.sh while another package manager run holds one of apt's locks: it says that it
# waits, waits, and installs once the lock is free; apt itself is told to wait for dpkg's lock.
# Stand-ins for apt-get, apt-config, dpkg-query and sudo keep it from installing anything: the
# lock files live in a scratch folder, and the stand-in apt-get fails as apt does when one of
# them is held.
#   setup_script_test.sh <source folder>
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
holder=
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/lists" "$work/archives" "$work/dpkg"
calls=$work/calls
locks=("$work/dpkg/lock-frontend" "$work/dpkg/lock" "$work/lists/lock" "$work/archives/lock")
touch "${locks[@]}"
cat > "$work/bin/apt-config" <<STUB
#!/bin/sh
echo "lists='$work/lists/'"
echo "archives='$work/archives/'"
echo "status='$work/dpkg/status'"
STUB
cat > "$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
printf 'unknown ok not-installed'
STUB
cat > "$work/bin/apt-get" <<STUB
#!/bin/sh
for lock in ${locks[*]}; do
  if ! flock -n "\$lock" true; then
    echo "E: Could not get lock \$lock" >&2
    exit 100
  fi
done
echo "apt-get \$*" >> "$calls"
STUB
cat > "$work/bin/sudo" <<'STUB'
#!/bin/sh
exec "$@"
STUB
chmod +x "$work"/bin/*

source "$(dirname "$0")/script_test_support.sh"
# name | lock held for two seconds (none: no lock)
cases=(
  "no lock|none"
  "package lists|$work/lists/lock"
  "dpkg front end|$work/dpkg/lock-frontend"
  "downloaded archives|$work/archives/lock"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name lock <<< "$entry"
  : > "$calls"
  holder=
  if [ "$lock" != none ]; then
    flock "$lock" sleep 2 &
    holder=$!
    # Until the lock is taken the run would not meet it.
    while flock -n "$lock" true; do sleep 0.05; done
  fi
  output=$(PATH="$work/bin:$PATH" bash "$source_dir/scripts/setup.sh" 2>&1)
  status=$?
  [ -z "$holder" ] || wait "$holder"
  holder=
  if [ "$status" -ne 0 ]; then
    fail "exit $status"
    continue
  fi
  grep -qE '^apt-get .*DPkg::Lock::Timeout=[1-9][0-9]* update' "$calls" ||
    fail "no update told to wait for dpkg's lock"
  grep -qE '^apt-get .*DPkg::Lock::Timeout=[1-9][0-9]* install .*qt6-translations-l10n' "$calls" ||
    fail "no install told to wait for dpkg's lock"
  if [ "$lock" = none ]; then
    ! grep -q waiting <<< "$output" || fail "said it waits while no lock was held"
  else
    grep -qF "waiting for another package manager run to finish (it holds $lock)" <<< "$output" ||
      fail "did not say that it waits for $lock"
  fi
done
finish setup.sh
