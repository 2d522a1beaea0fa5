#!/usr/bin/env bash
# scripts/check-layers on small trees made here: what goes down the table passes, what goes up fails
# with the file, the line and the rule, and folders the table does not know are errors.
set -uo pipefail
checker=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# write <path> <line>…: a source file of the tree under test
write() {
    local path=$work/tree/$1
    shift
    mkdir -p "$(dirname "$path")"
    printf '%s\n' "$@" >"$path"
}

# expect <name> <pass|fail> [text the output must hold]
expect() {
    local name=$1 outcome=$2 wanted=${3:-} output status
    output=$("$checker" "$work/tree" 2>&1)
    status=$?
    if [[ $outcome == pass && $status -ne 0 ]] || [[ $outcome == fail && $status -ne 1 ]]; then
        echo "FAIL $name: expected to $outcome, exit status $status"$'\n'"$output"
        failures=$((failures + 1))
    elif [[ -n $wanted && $output != *"$wanted"* ]]; then
        echo "FAIL $name: the output does not say: $wanted"$'\n'"$output"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
    rm -rf "$work/tree"
}

# A tree that keeps every rule: downward includes, includes beside the file, test doubles and support.
clean_tree() {
    write src/models/Record.h '#pragma once'
    write src/platform/core/Clock.h '#pragma once' '#include "models/Record.h"'
    write src/store/Store.h '#pragma once' '#  include "platform/core/Clock.h"' '#include "ai/Sorter.h"'
    write src/ai/Sorter.h '#pragma once' '#include "models/Record.h"' '#include <models/Record.h>' \
        '#include <vector>' '#include <sys/stat.h>' '#include <QtCore/QString>' '#include <gtest/gtest.h>'
    write src/ui/Window.cpp '#include "store/Store.h"' '#include "platform/gui/Font.h"' '#include <QWidget>' \
        '#include <ui/Window.h>'
    write src/platform/gui/Font.h '#pragma once' '#include "platform/core/Clock.h"'
    write src/platform/testing/FakeClock.h '#include "platform/core/Clock.h"'
    write tests/store/StoreTests.cpp '#include "Fixture.h"' '#include "store/Store.h"' \
        '#include "platform/testing/FakeClock.h"' '#include "support/TempFolder.h"'
    write tests/platform/ClockTests.cpp '#include "platform/core/Clock.h"'
    write tests/support/TempFolder.h '#include "ui/Window.h"'
    write bench/bench_store.cpp '#include "ui/Window.h"'
}

clean_tree
expect "a tree that keeps the table" pass

clean_tree
write src/models/Record.cpp '#include "models/Record.h"' '' '#include "store/Store.h"'
expect "a record that includes the store" fail \
    'src/models/Record.cpp:3: includes "store/Store.h": models may include models, not store'

clean_tree
write src/ai/Sorter.cpp '#include "import/Reader.h"'
expect "one engine that includes a sibling" fail \
    'src/ai/Sorter.cpp:1: includes "import/Reader.h": ai may include ai, models, platform/core, not import'

clean_tree
write src/platform/gui/Keys.cpp '#include "services/HotKey.h"'
expect "the GUI platform that includes a service" fail 'src/platform/gui/Keys.cpp:1: includes "services/HotKey.h"'

clean_tree
write src/store/Store.cpp '#include "platform/testing/FakeClock.h"'
expect "the product that includes a test double" fail 'src/store/Store.cpp:1: includes "platform/testing/FakeClock.h"'

clean_tree
write tests/ai/SorterTests.cpp '#include "store/Store.h"'
expect "a test that reaches above its area" fail \
    'tests/ai/SorterTests.cpp:1: includes "store/Store.h": tests/ai may include ai, models, platform/core, platform/testing, support, not store'

clean_tree
write fuzz/fuzz_window.cpp '#include "ui/Window.h"'
expect "a fuzz target that includes the windows" fail 'fuzz/fuzz_window.cpp:1: includes "ui/Window.h"'

clean_tree
write src/sync/Sync.cpp '#include "models/Record.h"'
expect "a folder of src the table does not know" fail 'src/sync/Sync.cpp: its folder has no row in the layer table'

clean_tree
write src/store/Store.cpp '#include "sync/Sync.h"'
expect "an include of a folder in no layer" fail \
    'src/store/Store.cpp:1: includes "sync/Sync.h", which is in no layer of the table'

# src/ is on the include path, so angle brackets reach the same files and obey the same table.
clean_tree
write src/ai/Sorter.cpp '#include <vector>' '#include <store/Store.h>'
expect "an engine that includes the store in angle brackets" fail \
    'src/ai/Sorter.cpp:2: includes <store/Store.h>: ai may include ai, models, platform/core, not store'

clean_tree
write src/models/Record.cpp '#  include <platform/testing/FakeClock.h>'
expect "a record that includes a test double in angle brackets" fail \
    'src/models/Record.cpp:1: includes <platform/testing/FakeClock.h>: models may include models, not platform/testing'

clean_tree
write src/store/Store.cpp '#include <sync/Sync.h>'
write src/sync/Sync.h '#pragma once'
expect "an angle-bracket include of a folder of src in no layer" fail \
    'src/store/Store.cpp:1: includes <sync/Sync.h>, which is in no layer of the table'

clean_tree
write src/models/Record.cpp '#include "store/Store.h"' '#include "ui/Window.h"'
expect "every broken include is named" fail 'check-layers: 2 includes against the layer table'

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
