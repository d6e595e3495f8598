#!/usr/bin/env bash
# Opens the HTML and motion pages of the shipped examples and of a contract whose text holds
# markup in headless Chromium, offline, and fails when a page
#   - logs anything to the console or raises an uncaught exception,
#   - requests anything beyond its own file (over the network or from the disk),
#   - lacks, once its script has run, the drawing's root <svg> or its own controls, or shows
#     that its script did not run,
#   - holds a script, img, iframe, object or embed element beyond its own single script,
#   - draws nothing: the drawing's box is empty or a drawn element has no extent.
# and opens the SVG of the whole life and of each primary perspective of the same examples, of
# a crowded contract (crowded.vorn: a long intent, twelve workloads) and of a contract of long
# names (long-names.vorn: names of 40 to 60 characters, upper-case names, ten egress
# destinations, a long freeze rule), each wrapped in a page with layout_check.html appended, and
# fails when a text stands in no frame (the smallest rect but the background that contains its
# anchor point; only headings and captions stand on the open canvas), leaves its frame, lies
# across the edge of another rect or covers another text, unless layout_allow.txt lists it with
# its reason.
#
# Each page is opened as written, in a browser of its own, for the console, the requests and
# the DOM; and a copy of it with drawing_check.html appended, which measures the drawing inside
# the page, is opened with the other copies in one more browser (drawings.html). Pages broken on
# purpose are opened too and must fail with the expected reasons, so a browser whose log
# changed shape cannot pass the test by seeing nothing.
#
# Usage: VORN_BIN=path/to/vorn tests/browser/run.sh
# CHROMIUM names the browser (default: chromium on the PATH). Exits 77, which CTest reports as
# skipped, when the browser or jq is missing: `scripts/install-deps --test` installs them.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root" || exit 2
bin="${VORN_BIN:-build/release/vorn}"
case "$bin" in /*) ;; *) bin="$root/$bin" ;; esac
if [ ! -x "$bin" ]; then
  echo "browser_pages: vorn binary not found at $bin (set VORN_BIN)" >&2
  exit 2
fi
chromium="${CHROMIUM:-chromium}"
for tool in "$chromium" jq; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "browser_pages: skipped: $tool is not installed (scripts/install-deps --test installs it)"
    exit 77
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Background networking flags keep Chromium's own requests down; the resolver rule makes sure
# no name resolves, so nothing leaves the machine whatever is asked for. Virtual time lets the
# page's timers and animation frames run without waiting for them. The verbose file loader
# logs every file:// load, which the network log never shows.
browse() { # <profile dir> <url> [net log]: prints the DOM after scripts; the log goes to stderr
  local args=(--headless=new --no-sandbox --disable-gpu --no-first-run
    --disable-background-networking --disable-component-update --disable-extensions
    --disable-sync --disable-default-apps "--host-resolver-rules=MAP * ~NOTFOUND"
    --user-data-dir="$1" --window-size=1280,800 --virtual-time-budget=5000
    --enable-logging=stderr --v=0 --vmodule=file_url_loader_factory=1 --dump-dom)
  [ $# -ge 3 ] && args+=(--log-net-log="$3")
  timeout 120 "$chromium" "${args[@]}" "$2"
}

# Appends "<what>: <detail>" to the page's failure list (one per check, as the checks run at
# the same time).
fail() { printf '%s\n' "$*" >>"$dir/failures.$check"; }

# Fails unless the DOM holds an element whose start tag matches the pattern. Chromium's
# serialised DOM escapes '<' and '>' in text and attribute values (and the page's own script
# and style hold neither '<' nor markup), so only a real start tag can match.
need_tag() { # <pattern> <what is missing>
  grep -Eq "$1" "$dir/dom.html" || fail "DOM: $2"
}

count_tags() { grep -Eo "<$1[ />]" "$dir/dom.html" | wc -l; }

check_written() { # <name> <kind: html|motion>: opens $work/<name>/page.html as written
  local name="$1" kind="$2" check=written
  dir="$work/$name"
  local url="file://$dir/page.html"
  browse "$dir/profile" "$url" "$dir/net.json" >"$dir/dom.html" 2>"$dir/log.txt"
  local code=$?
  if [ $code -eq 124 ]; then
    fail "chromium: did not finish within 120 s"
  elif [ $code -ne 0 ]; then
    fail "chromium: exited with $code: $(grep -v dbus "$dir/log.txt" | tail -3 | tr '\n' ' ')"
  fi
  # Chromium's own stderr carries its wrapper's and dbus's noise; console messages (every
  # level, uncaught exceptions included) are the lines tagged CONSOLE.
  grep -E '^\[[^]]*:CONSOLE(:[0-9]+|\([0-9]+\))\] ' "$dir/log.txt" | sed -E 's/^\[[^]]*\] /console: /' \
    >>"$dir/failures.$check"
  grep -o 'FileURLLoader::Start: .*' "$dir/log.txt" | sed 's/^FileURLLoader::Start: //' |
    grep -vxF "$url" | sed 's/^/request beyond its own file: /' >>"$dir/failures.$check"
  # Chromium's own background requests carry no page's isolation key; the page's requests
  # carry its file:// origin.
  if ! jq -r --arg page "$url" '
      .constants.logEventTypes.URL_REQUEST_START_JOB as $start
      | if $start == null then error("no URL_REQUEST_START_JOB event type") else . end
      | .events[] | select(.type == $start) | .params
      | select((.network_isolation_key // "") | startswith("file://"))
      | select(.url != $page) | "request beyond its own file: \(.url)"' \
      "$dir/net.json" >>"$dir/failures.$check" 2>"$dir/jq.txt"; then
    fail "net log: unreadable: $(head -c 200 "$dir/jq.txt")"
  fi

  need_tag '<svg [^>]*xmlns="http://www.w3.org/2000/svg"' "no drawing root <svg>"
  local scripts imgs other
  scripts=$(count_tags script)
  imgs=$(count_tags img)
  other=$(grep -Eo '<(iframe|object|embed)[ />]' "$dir/dom.html" | wc -l)
  [ "$scripts" -eq 1 ] || fail "DOM: $scripts script elements where the page has one of its own"
  [ "$imgs" -eq 0 ] || fail "DOM: $imgs img elements where the page has none"
  [ "$other" -eq 0 ] || fail "DOM: $other iframe, object or embed elements where the page has none"
  if [ "$kind" = html ]; then
    need_tag '<button [^>]*id="qvr-focus"' "no Focus control (#qvr-focus)"
    need_tag '<button [^>]*id="qvr-top-action"' "no Top control (#qvr-top-action)"
    need_tag '<button [^>]*id="qvr-top"' "no back-to-top control (#qvr-top)"
    need_tag '<div [^>]*id="qvr-progress-bar"' "no progress bar (#qvr-progress-bar)"
    need_tag 'id="qvr-progress-bar" style="width: [0-9.]+%;"' \
      "the page's script did not run: the progress bar has no width"
  else
    need_tag '<section [^>]*id="video-frame"' "no motion frame (#video-frame)"
    need_tag '<div [^>]*id="video-canvas"' "no canvas (#video-canvas)"
    need_tag '<button [^>]*id="video-toggle"' "no Pause control (#video-toggle)"
    need_tag '<button [^>]*id="video-restart"' "no Restart control (#video-restart)"
    need_tag '<div [^>]*id="video-progress-bar"' "no progress bar (#video-progress-bar)"
    need_tag 'id="video-canvas" style="transform: translate3d\(' \
      "the page's script did not run: the canvas was never placed"
  fi
}

# Opens a copy of each named page with the drawing check appended, all in one browser (a
# browser's start costs several times what a page does): drawings.html frames each copy and
# lists the verdicts. Each page's verdict goes to its folder as "drawn" or as a failure.
check_drawings() { # <name>...
  local query="" name check=drawing
  for name in "$@"; do
    cat "$work/$name/page.html" "$here/drawing_check.html" >"$work/$name/measured.html"
    query="$query&$name"
  done
  cp "$here/drawings.html" "$work/drawings.html"
  browse "$work/profile-drawings" "file://$work/drawings.html?${query#&}" \
    >"$work/drawings-dom.html" 2>"$work/drawings-log.txt"
  local verdict
  for name in "$@"; do
    dir="$work/$name"
    verdict=$(grep -o "<p data-page=\"$name\">[^<]*</p>" "$work/drawings-dom.html" | head -1 |
      sed -E 's/^<p[^>]*>//; s/<\/p>$//')
    if [ -z "$verdict" ]; then
      fail "drawing: the check handed back no verdict: $(grep -F "$name/measured.html" "$work/drawings-log.txt" |
        grep -E ':CONSOLE' | head -3 | sed -E 's/^\[[^]]*\] //' | tr '\n' ' ')"
    elif [ "${verdict#ok }" = "$verdict" ]; then
      fail "drawing: $verdict"
    else
      printf '%s\n' "${verdict#ok }" >"$dir/drawn"
    fi
  done
}

# The drawings whose layout is measured: <contract name>:<contract file>, and the perspectives,
# "life" standing for the whole life (no lens).
layout_contracts=("gpu-fabric:examples/gpu-fabric.vorn" "edge-inference:examples/edge-inference.vorn"
  "crowded:$here/crowded.vorn" "long-names:$here/long-names.vorn")
layout_kinds=(life semantic relationships lifecycle adaptation)
layout_names=()

# Writes the SVG of one contract and perspective into a folder of its own, wrapped in a page with
# the layout check appended; the folder is named for the drawing.
write_layout() { # <contract name> <contract> <kind>
  local folder="layout-$1-$3" drawing="$1/$3" lens=()
  [ "$3" = life ] || lens=("--lens=$3")
  mkdir -p "$work/$folder"
  if ! "$bin" life "$2" "${lens[@]}" --svg >"$work/$folder/drawing.svg" 2>"$work/$folder/vorn-stderr"; then
    echo "FAIL $drawing: vorn life $2 ${lens[*]} --svg failed: $(head -3 "$work/$folder/vorn-stderr")"
    return 1
  fi
  wrap_layout "$folder" "$drawing"
}

wrap_layout() { # <folder> <drawing>: the folder's drawing.svg as a page with the check appended
  {
    printf '<!doctype html>\n<html lang="en">\n<head><meta charset="utf-8"><title>%s</title>' "$2"
    printf '<style>body { margin: 0; background: #071014; }</style></head>\n<body>\n'
    cat "$work/$1/drawing.svg" "$here/layout_check.html"
    printf '</body>\n</html>\n'
  } >"$work/$1/measured.html"
  printf '%s\n' "$2" >"$work/$1/drawing"
}

# A drawing broken on purpose, which the check must catch: a copy of the whole life of the first
# example with a text over the masthead's title, a text that runs out of the masthead and off
# the canvas, and a line drawn above the masthead, in no frame, as a line below a card too short
# for its lines is.
break_layout() { # <folder> <from folder>
  mkdir -p "$work/$1"
  sed 's|^</svg>$|<text x="132.0" y="178.0" class="title">VORN LIFE SURFACE</text>\
<text x="1200.0" y="260.0" class="title">a text that runs off the right edge of the canvas</text>\
<text x="1200.0" y="40.0" class="copy">a line drawn outside every card</text>\
</svg>|' "$work/$2/drawing.svg" >"$work/$1/drawing.svg"
  if cmp -s "$work/$2/drawing.svg" "$work/$1/drawing.svg"; then
    echo "FAIL $1: the edit changed nothing in $2; mend break_layout in $0"
    return 1
  fi
  wrap_layout "$1" broken/life
}

# Opens every layout page in one browser and sorts each drawing's findings into those the
# allow-list names and those it does not; the verdict goes to the drawing's folder: "failures"
# (one line each) and "summary".
check_layout() { # <folder>...
  local query="" folder
  for folder in "$@"; do query="$query&$folder"; done
  cp "$here/drawings.html" "$work/layout.html"
  browse "$work/profile-layout" "file://$work/layout.html?${query#&}" \
    >"$work/layout-dom.html" 2>"$work/layout-log.txt"
  local drawing finding key pattern entry allowed checked used
  for folder in "$@"; do
    drawing=$(cat "$work/$folder/drawing")
    : >"$work/$folder/failures"
    grep -o "<p data-page=\"$folder\">[^<]*</p>" "$work/layout-dom.html" |
      sed -E 's/^<p[^>]*>//; s/<\/p>$//; s/&lt;/</g; s/&gt;/>/g; s/&nbsp;/ /g; s/&amp;/\&/g' \
        >"$work/$folder/findings"
    checked=$(grep -m1 '^checked ' "$work/$folder/findings")
    if [ -z "$checked" ] || [ "${checked#checked nothing}" != "$checked" ]; then
      printf 'the layout check handed back no verdict: %s %s\n' \
        "$(grep -v $'\t' "$work/$folder/findings" | head -2 | tr '\n' ' ')" \
        "$(grep -F "$folder/measured.html" "$work/layout-log.txt" | grep -E ':CONSOLE' | head -3 | tr '\n' ' ')" \
        >>"$work/$folder/failures"
    fi
    allowed=0
    while IFS= read -r finding; do
      case "$finding" in *$'\t'*) ;; *) continue ;; esac
      key="${finding%%$'\t'*}"
      used=""
      for entry in "${layout_allow[@]}"; do
        pattern="${entry%% *}"
        # shellcheck disable=SC2053 # the drawing part of an entry is a pattern (crowded/*, */lifecycle)
        if [[ "$drawing" == $pattern ]] && [ "${entry#* }" = "$key" ]; then
          used="$entry"
          break
        fi
      done
      if [ -n "$used" ]; then
        allowed=$((allowed + 1))
        printf '%s\n' "$used" >>"$work/layout-used"
      else
        printf '%s %s: %s\n' "$drawing" "$key" "${finding#*$'\t'}" >>"$work/$folder/failures"
      fi
    done <"$work/$folder/findings"
    printf '%s, %d allowed\n' "${checked:-no verdict}" "$allowed" >"$work/$folder/summary"
  done
}

# The allow-list: "<contract>/<perspective> <finding key> | <reason>", the drawing part a pattern;
# blank lines and lines starting with # are passed over. An entry without a reason is refused.
layout_allow=()
layout_allow_bad=()
while IFS= read -r line; do
  case "$line" in '' | '#'*) continue ;; esac
  entry="${line%% | *}"
  reason="${line#* | }"
  if [ "$entry" = "$line" ] || [ -z "${reason// /}" ]; then
    layout_allow_bad+=("$line")
  else
    layout_allow+=("$entry")
  fi
done <"$here/layout_allow.txt"

# Writes the page of a contract into a folder of its own, named for the page.
write_page() { # <name> <contract> <flag>
  mkdir -p "$work/$1"
  if ! "$bin" life "$2" "$3" >"$work/$1/page.html" 2>"$work/$1/vorn-stderr"; then
    echo "FAIL $1: vorn life $2 $3 failed: $(head -3 "$work/$1/vorn-stderr")"
    return 1
  fi
}

# Derives a page broken on purpose from a written one; fails when the edit no longer finds
# what it breaks (the page's bytes moved on), so that it is mended rather than missed.
break_page() { # <name> <from> <edit: a function reading the page text on stdin>
  mkdir -p "$work/$1"
  "$3" <"$work/$2/page.html" >"$work/$1/page.html"
  if cmp -s "$work/$2/page.html" "$work/$1/page.html"; then
    echo "FAIL $1: the edit $3 changed nothing in $2; mend it in $0"
    return 1
  fi
}
syntax_error() { sed '0,/"use strict";/s//"use strict";)/'; }
unescaped_markup() {
  local text
  text="$(cat)"
  text="${text/"&lt;img src=x onerror=console.error(&#39;service-ran&#39;)&gt;"/"<img src=x onerror=console.error('service-ran')>"}"
  text="${text/"<head>"/"<head><link rel=\"stylesheet\" href=\"https://fonts.example.test/page.css\">"}"
  printf '%s\n' "$text"
}
empty_drawing() { sed '/^<svg /,/^<\/svg>/{/^<svg /!{/^<\/svg>/!d}}'; }

# name kind checks: the pages and which checks each gets; broken pages also list the
# patterns their failures must match, each after a '|'.
pages=()
broken=()
failed=0
for example in gpu-fabric edge-inference; do
  write_page "$example.html" "examples/$example.vorn" --html && pages+=("$example.html html written drawing")
  write_page "$example.motion.html" "examples/$example.vorn" --video &&
    pages+=("$example.motion.html motion written drawing")
done
write_page hostile-markup.html "$here/hostile-markup.vorn" --html &&
  pages+=("hostile-markup.html html written drawing")
write_page hostile-markup.motion.html "$here/hostile-markup.vorn" --video &&
  pages+=("hostile-markup.motion.html motion written drawing")
[ ${#pages[@]} -eq 6 ] || failed=1
for contract in "${layout_contracts[@]}"; do
  for kind in "${layout_kinds[@]}"; do
    write_layout "${contract%%:*}" "${contract#*:}" "$kind" && layout_names+=("layout-${contract%%:*}-$kind")
  done
done
[ ${#layout_names[@]} -eq $((${#layout_contracts[@]} * ${#layout_kinds[@]})) ] || failed=1
layout_broken=()
[ ${#layout_names[@]} -gt 0 ] && break_layout layout-broken-life "${layout_names[0]}" &&
  layout_broken+=(layout-broken-life)
[ ${#layout_broken[@]} -eq 1 ] || failed=1

if [ ${#pages[@]} -eq 6 ]; then
  break_page broken-script.html gpu-fabric.html syntax_error &&
    broken+=("broken-script.html html written|^console: .*Uncaught SyntaxError|^DOM: the page's script did not run")
  break_page unescaped-markup.html hostile-markup.html unescaped_markup &&
    broken+=("unescaped-markup.html html written|^console: .*service-ran|^request beyond its own file: file://.*/x$|^request beyond its own file: https://fonts\.example\.test/page\.css$|^DOM: 1 img elements")
  break_page empty-drawing.html gpu-fabric.html empty_drawing &&
    broken+=("empty-drawing.html html drawing|^drawing: the drawing's box is empty")
  [ ${#broken[@]} -eq 3 ] || failed=1
fi

# Two browsers at a time: each is several processes.
jobs_left=()
drawn=()
for entry in "${pages[@]}" "${broken[@]%%|*}"; do
  read -r name kind checks <<<"$entry"
  : >"$work/$name/failures.written"
  : >"$work/$name/failures.drawing"
  case " $checks " in *" written "*) jobs_left+=("check_written $name $kind") ;; esac
  case " $checks " in *" drawing "*) drawn+=("$name") ;; esac
done
[ ${#drawn[@]} -gt 0 ] && jobs_left=("check_drawings ${drawn[*]}" "${jobs_left[@]}")
[ ${#layout_names[@]} -gt 0 ] &&
  jobs_left=("check_layout ${layout_names[*]} ${layout_broken[*]}" "${jobs_left[@]}")
: >"$work/layout-used"
running=0
for job in "${jobs_left[@]}"; do
  $job &
  running=$((running + 1))
  if [ $running -ge 2 ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

for entry in "${pages[@]}"; do
  read -r name kind checks <<<"$entry"
  if [ -s "$work/$name/failures.written" ] || [ -s "$work/$name/failures.drawing" ]; then
    cat "$work/$name/failures.written" "$work/$name/failures.drawing" | sed "s/^/FAIL $name: /"
    failed=1
  else
    echo "ok   $name ($(cat "$work/$name/drawn" 2>/dev/null))"
  fi
done
# Fails unless each pattern matches a line of what a page broken on purpose was failed for.
expect_caught() {
  local name=$1 failures=$2 pattern missed=()
  shift 2
  for pattern in "$@"; do
    grep -Eq "$pattern" "$failures" || missed+=("$pattern")
  done
  if [ ${#missed[@]} -gt 0 ]; then
    echo "FAIL $name, broken on purpose, was not caught as it must be; missing: ${missed[*]}"
    sed "s/^/     it gave: /" "$failures"
    failed=1
  else
    echo "ok   $name, broken on purpose, fails: $(paste -sd';' "$failures" | cut -c1-160)"
  fi
}
for entry in "${broken[@]}"; do
  IFS='|' read -r -a parts <<<"$entry"
  name="${parts[0]%% *}"
  cat "$work/$name/failures.written" "$work/$name/failures.drawing" >"$work/$name/failures"
  expect_caught "$name" "$work/$name/failures" "${parts[@]:1}"
done
for folder in "${layout_names[@]}"; do
  drawing=$(cat "$work/$folder/drawing")
  if [ -s "$work/$folder/failures" ]; then
    sed "s/^/FAIL /" "$work/$folder/failures"
    failed=1
  else
    echo "ok   $drawing ($(cat "$work/$folder/summary"))"
  fi
done
for folder in "${layout_broken[@]}"; do
  expect_caught broken/life "$work/$folder/failures" \
    '^broken/life overlaps "VORN LIFE SURFACE" "VORN LIFE SURFACE": by ' \
    '^broken/life leaves "a text that runs off the right edge of the canvas": right by ' \
    '^broken/life unframed "a line drawn outside every card": its anchor '
done
for line in "${layout_allow_bad[@]}"; do
  echo "FAIL layout_allow.txt: an entry needs \"<drawing> <finding> | <reason>\": $line"
  failed=1
done
for entry in "${layout_allow[@]}"; do
  grep -qxF "$entry" "$work/layout-used" ||
    echo "note layout_allow.txt: nothing was found that this entry allows: $entry"
done
exit $failed
