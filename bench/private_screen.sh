# Sourced by the benchmarks that launch the real program (bash).

# Copies the program of build folder $1 into a fresh folder beside a parts/
# folder of links to the files $2, $3 and $4 (body, conver1 and conver2), as
# it reads its parts beside its own executable; prints the folder.
program_with_parts() {
  local folder
  folder=$(mktemp -d)
  mkdir "$folder/parts"
  cp "$1/bin/cobble-kit" "$folder/"
  ln -s "$(realpath "$2")" "$folder/parts/body.png"
  ln -s "$(realpath "$3")" "$folder/parts/conver1.png"
  ln -s "$(realpath "$4")" "$folder/parts/conver2.png"
  echo "$folder"
}

# Starts a private Xvfb, its process id in $xvfb, and points DISPLAY at it.
start_private_xvfb() {
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 4 -screen 0 1280x800x24 -nolisten tcp -noreset 4>"$display_file" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
  export DISPLAY=:$(cat "$display_file") QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$(mktemp -d)
  rm -f "$display_file"
}
