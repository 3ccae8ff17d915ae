#!/usr/bin/env bash
# Sets up, builds and starts the program. With --emulator the programmer emulator stands in
# for the hardware: by default a 1 MiB W25Q80DV flash chip (JEDEC EF4014) of 0xFF, which the
# chip database knows, so detection finds it; the PYROLAN_EMU_* settings of
# tests/emulator/README.md change it. Only what the run starts is built (the tests and
# benchmarks are left to scripts/test.sh, which builds everything in the same build folder).
set -euo pipefail
if [ "${1:-}" = "--emulator" ] && [ -n "${PYROLAN_EMU_IMAGE:-}" ]; then
  # The image is named from the caller's folder, and a name the emulator cannot read must stop
  # the run here: later its message would drown in the build output and the chip would simply
  # stay empty.
  case "$PYROLAN_EMU_IMAGE" in
    /*) ;;
    *) PYROLAN_EMU_IMAGE="$PWD/$PYROLAN_EMU_IMAGE" ;;
  esac
  if [ ! -f "$PYROLAN_EMU_IMAGE" ] || [ ! -r "$PYROLAN_EMU_IMAGE" ]; then
    echo "run.sh: cannot read the chip image PYROLAN_EMU_IMAGE=$PYROLAN_EMU_IMAGE" >&2
    exit 1
  fi
  export PYROLAN_EMU_IMAGE
fi
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# A parallel level the user set wins over one job per processor.
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# The program and the chip database it reads from its own folder; the emulator for --emulator.
targets=(Pyrolan chipdb)
[ "${1:-}" != "--emulator" ] || targets+=(usb_emulator)
cmake --build build -j"$jobs" --target "${targets[@]}"
if [ "${1:-}" = "--emulator" ]; then
  export LD_LIBRARY_PATH="$PWD/build/tests/emulator${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  # Only an unset variable gets the default chip: a value the user set, even an empty one, goes
  # to the emulator as it is, which notes one it cannot use.
  export PYROLAN_EMU_JEDEC="${PYROLAN_EMU_JEDEC-EF4014}"
  export PYROLAN_EMU_CHIP_SIZE="${PYROLAN_EMU_CHIP_SIZE-0x100000}"
fi
exec build/bin/Pyrolan
