#!/usr/bin/env bash
# Remakes the drawings of docs/ from their Graphviz sources beside this
# script: each NAME.dot becomes NAME.svg and NAME.png.
#
#   docs/drawings/make.sh      (needs graphviz: scripts/install-deps.sh docs)
set -euo pipefail
cd "$(dirname "$0")"
for source in *.dot; do
  name=${source%.dot}
  dot -Tsvg "$source" -o "$name.svg"
  dot -Tpng -Gdpi=110 "$source" -o "$name.png"
done
