#!/bin/bash
# The bash completions of the five programs, loaded as bash-completion loads
# them (the file named after the command) and asked what they offer at the
# end of a line, on a table of lines: subcommands, options and their values,
# file names only where a file goes. And each program's options as offered
# after "-" are exactly those its --help names.
# Exits 77 (skipped) without bash-completion.
#
# Usage: completion_test.sh COMPLETIONS_DIR BIN_DIR
set -u
[ $# -eq 2 ] || { echo "usage: completion_test.sh COMPLETIONS_DIR BIN_DIR" >&2; exit 2; }
completions=$(realpath "$1")
bin=$(realpath "$2")
framework=/usr/share/bash-completion/bash_completion
if [ ! -f "$framework" ]; then
  echo "skipped: no $framework (Debian bash-completion)"
  exit 77
fi
# shellcheck source=/dev/null
source "$framework"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/dix-completion-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch NUVRA.DIC WORDIX.DIC HANZIX.DIC cedict_ts.u8

# offered LINE: what completing at the end of LINE offers, sorted, one line.
# The line is cut into words as bash cuts it for completion: at blanks, and
# around the characters of COMP_WORDBREAKS (runs of them are one word).
offered() {
  local line=$1 command=${1%% *}
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=()
  local rest=$line word
  while [[ -n $rest ]]; do
    if [[ $rest =~ ^[[:blank:]]+(.*)$ ]]; then
      rest=${BASH_REMATCH[1]}
      continue
    elif [[ $rest =~ ^([=:]+)(.*)$ ]] || [[ $rest =~ ^([^=:[:blank:]]+)(.*)$ ]]; then
      word=${BASH_REMATCH[1]}
      rest=${BASH_REMATCH[2]}
    fi
    COMP_WORDS+=("$word")
  done
  [[ $line == *[[:blank:]] ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  # shellcheck source=/dev/null
  source "$completions/$command"
  local registration function
  registration=$(complete -p "$command") || { echo "no completion for $command"; return; }
  function=$(sed -n 's/.*-F \([^ ]*\) .*/\1/p' <<<"$registration")
  "$function" "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

failures=0
check() {
  local line=$1 want=$2 got
  got=$(offered "$line")
  if [[ $got == "$want" ]]; then
    echo "ok   '$line' offers '$want'"
  else
    echo "FAIL '$line' offers '$got', not '$want'"
    failures=$((failures + 1))
  fi
}

# Line | what it offers (sorted; empty: nothing).
cases=(
  "LOOKIX |check dump frequencies hanzi pinyin word"
  "LOOKIX w|word"
  "LOOKIX --json p|pinyin"
  "LOOKIX --limit 5 h|hanzi"
  "LOOKIX --limit |"
  "LOOKIX --tones |marks numbers"
  "LOOKIX --tones=n|numbers"
  "LOOKIX --tones marks c|check"
  "LOOKIX --ex|--exact"
  "LOOKIX word N|"
  "LOOKIX word water N|NUVRA.DIC"
  "LOOKIX word water NUVRA.DIC W|WORDIX.DIC"
  "LOOKIX word water NUVRA.DIC WORDIX.DIC |"
  "LOOKIX hanzi 中 --prefix N|NUVRA.DIC"
  "LOOKIX check NUVRA.DIC - H|HANZIX.DIC"
  "LOOKIX dump W|WORDIX.DIC"
  "LOOKIX dump WORDIX.DIC |"
  "LOOKIX -- --raw|"
  "LOOKIXD --listen |0.0.0.0:2628 127.0.0.1:2628 [::1]:2628"
  "LOOKIXD --listen 127.0.0.1:|2628"
  "LOOKIXD --http 0|0.0.0.0:8080"
  "LOOKIXD --max-clients |"
  "LOOKIXD --cors-origin |"
  "LOOKIXD --c|--cache --cors-origin"
  "LOOKIXD --http 127.0.0.1:8080 N|NUVRA.DIC"
  "LOOKIXD --listen=127.0.0.1:2628 NUVRA.DIC - H|HANZIX.DIC"
  "LOOKIXD NUVRA.DIC WORDIX.DIC HANZIX.DIC |"
  "DICCONV --s|--strict"
  "DICCONV c|cedict_ts.u8"
  "DICCONV --strict cedict_ts.u8 N|NUVRA.DIC"
  "DICCONV cedict_ts.u8 NUVRA.DIC |"
  "DICCONV -- -|"
  "WORDIX -|--help --version -h"
  "WORDIX N|NUVRA.DIC"
  "WORDIX NUVRA.DIC W|WORDIX.DIC"
  "WORDIX NUVRA.DIC --|"
  "WORDIX NUVRA.DIC WORDIX.DIC |"
  "HANZIX --h|--help"
  "HANZIX NUVRA.DIC H|HANZIX.DIC"
  "HANZIX NUVRA.DIC HANZIX.DIC v|verbose"
  "HANZIX NUVRA.DIC HANZIX.DIC verbose |"
)
for case in "${cases[@]}"; do
  check "${case%%|*}" "${case#*|}"
done

# The options each program's help names, against those offered after "-".
for program in WORDIX HANZIX DICCONV LOOKIX LOOKIXD; do
  if [ ! -x "$bin/$program" ]; then
    echo "FAIL no $bin/$program"
    failures=$((failures + 1))
    continue
  fi
  documented=$("$bin/$program" --help | grep -oE '(^|[^[:alnum:]/-])--?[a-z][a-z-]*' |
    sed 's/^[^-]*//' | sort -u | paste -sd ' ')
  check "$program -" "$documented"
done

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
