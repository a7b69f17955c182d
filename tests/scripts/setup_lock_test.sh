#!/usr/bin/env bash
# scripts/setup while another installation holds the package manager's lock:
# it waits and then installs, gives up with a clear message after its limit,
# and passes any other apt failure on at once. apt-get, dpkg-query and sudo
# are stand-ins on PATH that count their calls.
set -euo pipefail
setup=$(cd "$(dirname "$0")/../.." && pwd)/scripts/setup
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# Every package is installed but xvfb, until an install call succeeds
# (dpkg-query -W -f=FORMAT PACKAGE...; the format is taken as
# '${Package} ${Status}\n').
cat >"$work/bin/dpkg-query" <<'SH'
#!/usr/bin/env bash
status=0
for pkg in "${@:3}"; do
  if [ "$pkg" = xvfb ] && [ ! -e "$FAKE_STATE/installed" ]; then
    echo "dpkg-query: no packages found matching $pkg" >&2
    status=1
  else
    printf '%s install ok installed\n' "$pkg"
  fi
done
exit "$status"
SH
# Locked for the first $FAKE_LOCKED calls (-1: always); $FAKE_FAIL makes
# every call fail in another way.
cat >"$work/bin/apt-get" <<'SH'
#!/usr/bin/env bash
n=$(($(cat "$FAKE_STATE/calls" 2>/dev/null || echo 0) + 1))
echo "$n" >"$FAKE_STATE/calls"
if [ -n "${FAKE_FAIL:-}" ]; then echo "E: Unable to locate package xvfb" >&2; exit 100; fi
if [ "$FAKE_LOCKED" -lt 0 ] || [ "$n" -le "$FAKE_LOCKED" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
case " $* " in *" install "*) touch "$FAKE_STATE/installed" ;; esac
exit 0
SH
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/bin/sudo"
# The wait between looks at the lock counts looks, not seconds: no need to
# sleep them.
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/bin/sleep"
chmod +x "$work/bin/"*

failures=0
# locked calls, wait limit (s), other failure, expected status, expected apt
# calls, text expected on the error output, installed at the end
while read -r locked limit fail want_rc want_calls want_text want_installed; do
  state=$(mktemp -d -p "$work")
  rc=0
  PATH="$work/bin:$PATH" FAKE_STATE=$state FAKE_LOCKED=$locked FAKE_FAIL=${fail#-} TW_SETUP_LOCK_WAIT=$limit \
    "$setup" >"$state/out" 2>"$state/err" || rc=$?
  calls=$(cat "$state/calls" 2>/dev/null || echo 0)
  installed=no
  [ -e "$state/installed" ] && installed=yes
  text_ok=yes
  [ "$want_text" = "-" ] || grep -q "${want_text//_/ }" "$state/err" || text_ok=no
  if [ "$rc" != "$want_rc" ] || [ "$calls" != "$want_calls" ] || [ "$installed" != "$want_installed" ] || [ "$text_ok" != yes ]; then
    echo "FAIL locked=$locked limit=$limit fail=$fail: status $rc (want $want_rc), apt calls $calls (want $want_calls)," \
      "installed $installed (want $want_installed), message found: $text_ok"
    sed 's/^/  | /' "$state/out" "$state/err"
    failures=$((failures + 1))
  fi
done <<'CASES'
0 60 - 0 2 - yes
3 60 - 0 5 - yes
-1 2 - 1 3 stayed_locked no
0 60 x 100 1 Unable_to_locate no
CASES
[ "$failures" -eq 0 ] && echo "setup lock: all cases passed"
exit "$failures"
