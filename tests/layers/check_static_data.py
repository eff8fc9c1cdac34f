#!/usr/bin/env python3
"""Checks that the libraries hold no mutable static data but the services
that the process shares.

Pictures, parts and redraw state have owners; what the process shares (the
worker pool, the serial counter, the digest key, the memory budget) is named
below with the reason, as it is where each is declared. Every object in a
writable section (.data, .bss and their thread-local kin) of a library's
symbol table must be one of them.

    check_static_data.py LIBRARY...
"""
import re
import subprocess
import sys

# Demangled name patterns of the objects allowed to be written after start.
SHARED = {
    r"cobble::WorkerPool::shared\(\)::pool": "the worker pool: one thread per core for the whole process",
    r"cobble::\(anonymous namespace\)::last_serial": "the serial counter: serials are unique across every owner",
    r"cobble::\(anonymous namespace\)::run_key\(\)::key": "the digest key: drawn once per run",
    r"cobble::\(anonymous namespace\)::poly1305\(\)::mac": "the digest's algorithm, fetched once per run",
    r"cobble::\(anonymous namespace\)::budget_for_tests": "the memory budget: the system's memory is the process's",
    r"cobble::\(anonymous namespace\)::innermost_action": "the memory budget's action names, one stack a thread",
}
# The toolkit's, the compiler's and the exception runtime's own.
FOREIGN = re.compile(r"^(qt_|DW\.ref\.|__|guard variable|_GLOBAL_|\.)")
WRITABLE = re.compile(r"^\.(data|bss|tdata|tbss)(\.|$)")


def objects(library):
    table = subprocess.run(["objdump", "-t", "-C", library], check=True, capture_output=True, text=True).stdout
    for line in table.splitlines():
        # VALUE FLAGS SECTION SIZE NAME: FLAGS holds "O" for objects, "F" for
        # functions, "d" for sections; thread-local objects carry no type flag.
        match = re.match(r"^[0-9a-f]+ (.{7}) (\S+)\s+[0-9a-f]+\s+(.*)$", line)
        if not match or any(flag in match.group(1) for flag in "Fdf"):
            continue
        section, name = match.group(2), match.group(3).strip()
        if WRITABLE.match(section) and not section.startswith(".data.rel.ro"):
            yield section, name


def main():
    faults = 0
    for library in sys.argv[1:]:
        for section, name in objects(library):
            if FOREIGN.match(name) or any(re.fullmatch(p, name) for p in SHARED):
                continue
            print(f"{library}: {name} ({section}) is mutable static data with no owner")
            faults += 1
    print(f"{faults} unowned static objects in {len(sys.argv) - 1} libraries")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
