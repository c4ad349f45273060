# Sourced by the build and CI scripts: each stage ends with one line
#   == <stage>: N s wall, M s cpu
# where the CPU time is what the stage's finished child processes used (user
# and system, from this shell's cutime and cstime), so a slow stage can be told
# from a busy machine.

# The CPU time of this shell's waited-for children so far, in clock ticks.
stage_children_ticks() {
  local stat
  stat=$(</proc/$$/stat)
  # Fields after the command name, which is in parentheses and may hold spaces.
  local -a fields
  read -r -a fields <<<"${stat##*) }"
  # cutime and cstime are fields 16 and 17 of the line, 14 and 15 after the name.
  echo $((fields[13] + fields[14]))
}

# stage_begin <name>: prints "== <name>" and starts the stage's clocks.
stage_begin() {
  stage_name=$1
  stage_wall_start=$SECONDS
  stage_ticks_start=$(stage_children_ticks)
  echo "== $stage_name"
}

# stage_end: prints the stage's wall and CPU time.
stage_end() {
  local ticks_per_second ticks
  ticks_per_second=$(getconf CLK_TCK)
  ticks=$(($(stage_children_ticks) - stage_ticks_start))
  echo "== $stage_name: $((SECONDS - stage_wall_start)) s wall, $(((ticks + ticks_per_second / 2) / ticks_per_second)) s cpu"
}
