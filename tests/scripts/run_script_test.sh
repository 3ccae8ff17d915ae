#!/usr/bin/env bash
# scripts/run.sh: with --emulator and a chip image, a relative name means the caller's folder,
# and an image that cannot be read (a folder, a FIFO, a device) stops the run with a message
# before anything is set up or built, without the image being opened; a chip setting the caller
# set, even to nothing, reaches the program as it is; only what the run starts is built.
# The script runs from a copy of the scripts folder, with stand-ins for the package query, for
# cmake and for the program, which record what they were asked and the settings they were given.
# Given a build folder made by Ninja, the targets the run asks for are looked up there: what
# they link and make.
#   run_script_test.sh <source folder> [<build folder> <ninja>]
set -uo pipefail
source_dir=$1
build_dir=${2-}
ninja=${3-}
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
echo "Pyrolan jedec=\${PYROLAN_EMU_JEDEC-(unset)} size=\${PYROLAN_EMU_CHIP_SIZE-(unset)}" >> "$calls"
STUB
chmod +x "$work/bin/dpkg-query" "$work/bin/cmake" "$repo/build/bin/Pyrolan"
# The caller's image, and one of the same name in the repository root that must not be taken.
printf 'caller' > "$work/caller/fw.bin"
printf 'caller' > "$work/caller/images/fw.bin"
printf 'root' > "$repo/fw.bin"
mkdir "$work/caller/folder.bin"
# Names that are no file to read: opened, a FIFO waits for a writer and /dev/zero never ends.
mkfifo "$work/caller/fifo.bin"
ln -s fifo.bin "$work/caller/fifo-link.bin"
ln -s /dev/zero "$work/caller/zero-link.bin"
ln -s fw.bin "$work/caller/fw-link.bin"

# run.sh from the caller's folder with its argument (or none) and the settings given as
# name=value arguments, and none of the caller's own; a run that hangs is ended.
run_script() {
  local argument=$1
  shift
  : > "$calls"
  output=$(cd "$work/caller" && env -u PYROLAN_EMU_IMAGE -u PYROLAN_EMU_JEDEC \
    -u PYROLAN_EMU_CHIP_SIZE PATH="$work/bin:$PATH" "$@" \
    timeout -k 5 15 bash ../repo/scripts/run.sh $argument 2>&1)
  status=$?
}

source "$(dirname "$0")/script_test_support.sh"
# name | image | argument | expected exit | expected output (a line of calls, or the message)
cases=(
  "relative name|fw.bin|--emulator|0|Pyrolan image=$work/caller/fw.bin holds=caller"
  "relative path|images/../images/fw.bin|--emulator|0|Pyrolan image=$work/caller/images/../images/fw.bin holds=caller"
  "absolute name|$work/caller/fw.bin|--emulator|0|Pyrolan image=$work/caller/fw.bin holds=caller"
  "link to a file|fw-link.bin|--emulator|0|Pyrolan image=$work/caller/fw-link.bin holds=caller"
  "no image||--emulator|0|Pyrolan image= holds="
  "missing file|missing.bin|--emulator|1|cannot read the chip image PYROLAN_EMU_IMAGE=$work/caller/missing.bin"
  "a folder|folder.bin|--emulator|1|cannot read the chip image PYROLAN_EMU_IMAGE=$work/caller/folder.bin"
  "a FIFO|fifo.bin|--emulator|1|cannot read the chip image PYROLAN_EMU_IMAGE=$work/caller/fifo.bin"
  "a link to a FIFO|fifo-link.bin|--emulator|1|cannot read the chip image PYROLAN_EMU_IMAGE=$work/caller/fifo-link.bin"
  "a device|/dev/zero|--emulator|1|cannot read the chip image PYROLAN_EMU_IMAGE=/dev/zero"
  "a link to a device|zero-link.bin|--emulator|1|cannot read the chip image PYROLAN_EMU_IMAGE=$work/caller/zero-link.bin"
  "without the emulator|missing.bin||0|Pyrolan image=missing.bin holds="
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name image argument expected_exit expected <<< "$entry"
  run_script "$argument" "PYROLAN_EMU_IMAGE=$image"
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

# The emulated chip: the default only for a setting that is not set at all. And the build: the
# program with its chip database, and the emulator with --emulator; nothing else.
# name | environment | argument | the program's chip settings | the targets built
cases=(
  "defaults||--emulator|jedec=EF4014 size=0x100000|Pyrolan chipdb usb_emulator"
  "settings given|PYROLAN_EMU_JEDEC=EF4018 PYROLAN_EMU_CHIP_SIZE=0x1000000|--emulator|jedec=EF4018 size=0x1000000|Pyrolan chipdb usb_emulator"
  "set but empty|PYROLAN_EMU_JEDEC= PYROLAN_EMU_CHIP_SIZE=|--emulator|jedec= size=|Pyrolan chipdb usb_emulator"
  "one set but empty|PYROLAN_EMU_CHIP_SIZE=|--emulator|jedec=EF4014 size=|Pyrolan chipdb usb_emulator"
  "without the emulator|||jedec=(unset) size=(unset)|Pyrolan chipdb"
  "without the emulator, a setting given|PYROLAN_EMU_CHIP_SIZE=||jedec=(unset) size=|Pyrolan chipdb"
)
built_emulator=
built_program=
for entry in "${cases[@]}"; do
  IFS='|' read -r name environment argument chip targets <<< "$entry"
  run_script "$argument" $environment
  if [ "$status" -ne 0 ]; then
    fail "exit $status"
    continue
  fi
  grep -qxF "Pyrolan $chip" "$calls" || fail "the program was not started with: $chip"
  builds=$(grep '^cmake --build' "$calls")
  grep -qxE "cmake --build build -j[0-9]+ --target $targets" <<< "$builds" ||
    fail "the build was not exactly: --target $targets"
  targets=
  [[ "$builds" != *" --target "* ]] || targets=${builds#*--target }
  if [ "$argument" = --emulator ]; then built_emulator=$targets; else built_program=$targets; fi
done

# What those targets build in the real build folder: the links they make (besides static
# libraries) and whether the chip database is made. The database's build tool is linked as well.
if [ -n "$ninja" ]; then
  for entry in "program|$built_program|bin/Pyrolan data/chipdb_gen" \
    "emulator|$built_emulator|bin/Pyrolan data/chipdb_gen tests/emulator/libusb-0.1.so.4"; do
    IFS='|' read -r name targets expected <<< "$entry"
    output=
    : > "$calls"
    if [ -z "$targets" ]; then
      fail "the run named no targets"
      continue
    fi
    if ! commands=$("$ninja" -C "$build_dir" -t commands $targets 2>&1); then
      output=$commands
      fail "the targets $targets are not all in $build_dir"
      continue
    fi
    linked=$(grep -v -- ' -c ' <<< "$commands" | grep -oE ' -o [^ ]+' | sed 's/^ -o //' | sort |
      tr '\n' ' ')
    [ "$linked" = "$expected " ] || fail "$targets link: $linked; expected: $expected"
    grep -qE ' [^ ]*/bin/Pyrolan\.Dat$' <<< "$commands" || fail "$targets do not make Pyrolan.Dat"
  done
else
  echo "the build folder is not built by Ninja: the targets are not looked up"
fi
finish run.sh
