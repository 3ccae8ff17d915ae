# Shared by the script tests, sourced: a failed case is reported with the script's output and
# the calls the stand-ins recorded in $calls; finish ends the test, failed when a case failed.
failures=0
fail() {
  echo "FAIL $name: $1"
  echo "  output: $output"
  echo "  calls: $(tr '\n' ';' < "$calls")"
  failures=$((failures + 1))
}
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
  fi
  echo "$1: every case passed"
}
