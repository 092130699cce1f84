#!/bin/bash
# Runs the project's `make test` with its steps replaced by stand-ins that pass or fail as each
# case asks, and checks that both trees are always tested and that a failure of either fails it.
# Usage: make_test_check.sh PATH/TO/Makefile
set -u
makefile=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# sanitized result, shipped result, expected exit (0 or non-zero), expected summary words
while read -r sanitized shipped expected summary; do
  case_dir="$work/$sanitized-$shipped"
  mkdir -p "$case_dir"
  cp "$makefile" "$case_dir/project.mk"
  # The stand-ins replace the recipes of the steps `make test` runs; `make` names them, so each
  # recipe is taken from the last definition, ours.
  cat >"$case_dir/Makefile" <<MK
include project.mk
install \$(TEST_BUILD_DIR)/build.ninja \$(SHIPPED_TEST_BUILD_DIR)/build.ninja: ; @true
test-sanitized: ; @echo ran >sanitized.ran; $sanitized
test-shipped: ; @echo ran >shipped.ran; $shipped
MK
  (cd "$case_dir" && make --no-print-directory test >out.txt 2>&1)
  code=$?
  name="sanitized $sanitized, shipped $shipped"
  before=$status
  for tree in sanitized shipped; do
    [ -f "$case_dir/$tree.ran" ] || { echo "FAIL ($name): the $tree tree was not tested"; status=1; }
  done
  if [ "$expected" = 0 ] && [ $code -ne 0 ]; then echo "FAIL ($name): make test failed"; status=1; fi
  if [ "$expected" != 0 ] && [ $code -eq 0 ]; then echo "FAIL ($name): make test passed"; status=1; fi
  grep -q "$summary" "$case_dir/out.txt" || { echo "FAIL ($name): no summary \"$summary\""; status=1; }
  [ $status -eq "$before" ] || sed 's/^/    /' "$case_dir/out.txt" | grep -v "recipe for target"
done <<'CASES'
true true 0 tree (build-test) passed, shipped tree (build-shipped) passed
false true 1 tree (build-test) FAILED, shipped tree (build-shipped) passed
true false 1 tree (build-test) passed, shipped tree (build-shipped) FAILED
false false 1 tree (build-test) FAILED, shipped tree (build-shipped) FAILED
CASES
[ $status -eq 0 ] && echo "make test runs and reports both trees in every case"
exit $status
