#!/usr/bin/env bash
# Opens the HTML and motion pages of the shipped examples and of a contract whose text holds
# markup in headless Chromium, offline, and fails when a page
#   - logs anything to the console or raises an uncaught exception,
#   - requests anything beyond its own file (over the network or from the disk),
#   - lacks, once its script has run, the drawing's root <svg> or its own controls, or shows
#     that its script did not run,
#   - holds a script, img, iframe, object or embed element beyond its own single script,
#   - draws nothing: the drawing's box is empty or a drawn element has no extent.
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
for entry in "${broken[@]}"; do
  IFS='|' read -r -a parts <<<"$entry"
  name="${parts[0]%% *}"
  cat "$work/$name/failures.written" "$work/$name/failures.drawing" >"$work/$name/failures"
  missed=()
  for pattern in "${parts[@]:1}"; do
    grep -Eq "$pattern" "$work/$name/failures" || missed+=("$pattern")
  done
  if [ ${#missed[@]} -gt 0 ]; then
    echo "FAIL $name, broken on purpose, was not caught as it must be; missing: ${missed[*]}"
    sed "s/^/     it gave: /" "$work/$name/failures"
    failed=1
  else
    echo "ok   $name, broken on purpose, fails: $(paste -sd';' "$work/$name/failures" | cut -c1-160)"
  fi
done
exit $failed
