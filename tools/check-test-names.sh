#!/bin/sh
# The test files say what they hold. A file whose tests run the whole program as a child
# process (through the fixtures that start it, or the program's path) is named
# tests/NAME_program_test.cpp, and no other file is; and each GoogleTest suite lives in one
# file only, so that a suite's name leads to its file.
set -eu
cd "$(dirname "$0")/.."
status=0

# The fixtures that start it, support/two_builds.h's checks among them (they run both builds).
starts_program='run_bloxen\(|run_check\(|run_child\(|start_bloxen\(|BLOXEN_EXE|expect_golden_case\(|expect_table_game\(|expect_native_command_line\('
for file in tests/*_test.cpp; do
    if grep -qE "$starts_program" "$file"; then
        case "$file" in
        *_program_test.cpp) ;;
        *) echo "$file runs the program as a child process: name it ${file%_test.cpp}_program_test.cpp"
           status=1 ;;
        esac
    else
        case "$file" in
        *_program_test.cpp) echo "$file runs no program as a child process: drop _program from its name"
           status=1 ;;
        esac
    fi
done

# "suite file" for every TEST, TEST_F and TEST_P; a suite in two files fails.
suites=$(grep -oE '^\s*TEST(_F|_P)?\(\s*[A-Za-z0-9_]+' tests/*_test.cpp |
    sed -E 's/^([^:]*):\s*TEST(_F|_P)?\(\s*(.*)$/\3 \1/' | sort -u)
split=$(echo "$suites" | cut -d' ' -f1 | uniq -d)
for suite in $split; do
    echo "suite $suite is in more than one file:" $(echo "$suites" | grep "^$suite " | cut -d' ' -f2)
    status=1
done
exit $status
