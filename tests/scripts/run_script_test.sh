#!/usr/bin/env bash
# scripts/run.sh --emulator with a chip image: a relative name means the caller's folder, and an
# image that cannot be read stops the run with a message before anything is set up or built.
# The script runs from a copy of the scripts folder, with stand-ins for the package query, for
# cmake and for the program, which record what they were asked and the image they were given.
#   run_script_test.sh <source folder>
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
repo=$work/repo
mkdir -p "$repo/scripts" "$repo/build/bin" "$work/bin" "$work/caller/images"
cp "$source_dir/scripts/run.sh" "$source_dir/scripts/setup.sh" "$repo/scripts/"
calls=$work/calls
cat > "$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
printf 'install ok installed'
STUB
cat > "$work/bin/cmake" <<STUB
#!/bin/sh
echo "cmake \$*" >> "$calls"
STUB
cat > "$repo/build/bin/Pyrolan" <<STUB
#!/bin/sh
image=\${PYROLAN_EMU_IMAGE-}
echo "Pyrolan image=\$image holds=\$(cat "\$image" 2>/dev/null)" >> "$calls"
STUB
chmod +x "$work/bin/dpkg-query" "$work/bin/cmake" "$repo/build/bin/Pyrolan"
# The caller's image, and one of the same name in the repository root that must not be taken.
printf 'caller' > "$work/caller/fw.bin"
printf 'caller' > "$work/caller/images/fw.bin"
printf 'root' > "$repo/fw.bin"
mkdir "$work/caller/folder.bin"

source "$(dirname "$0")/script_test_support.sh"
# name | image | argument | expected exit | expected output (a line of calls, or the message)
cases=(
  "relative name|fw.bin|--emulator|0|Pyrolan image=$work/caller/fw.bin holds=caller"
  "relative path|images/../images/fw.bin|--emulator|0|Pyrolan image=$work/caller/images/../images/fw.bin holds=caller"
  "absolute name|$work/caller/fw.bin|--emulator|0|Pyrolan image=$work/caller/fw.bin holds=caller"
  "no image||--emulator|0|Pyrolan image= holds="
  "missing file|missing.bin|--emulator|1|cannot read the chip image PYROLAN_EMU_IMAGE=$work/caller/missing.bin"
  "a folder|folder.bin|--emulator|1|cannot read the chip image PYROLAN_EMU_IMAGE=$work/caller/folder.bin"
  "without the emulator|missing.bin||0|Pyrolan image=missing.bin holds="
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name image argument expected_exit expected <<< "$entry"
  : > "$calls"
  output=$(cd "$work/caller" && PATH="$work/bin:$PATH" PYROLAN_EMU_IMAGE="$image" \
    bash ../repo/scripts/run.sh $argument 2>&1)
  status=$?
  if [ "$status" -ne "$expected_exit" ]; then
    fail "exit $status, expected $expected_exit"
  elif [ "$expected_exit" -eq 0 ]; then
    grep -qxF "$expected" "$calls" || fail "the program was not started with: $expected"
    grep -q '^cmake --build' "$calls" || fail "no build"
  else
    grep -qF "$expected" <<< "$output" || fail "no message: $expected"
    [ ! -s "$calls" ] || fail "the run went on after the message"
  fi
done
finish run.sh
