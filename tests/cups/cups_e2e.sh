#!/usr/bin/env bash
# A real CUPS scheduler, started here in a scratch directory of its own (its
# own cupsd.conf and cups-files.conf, a local socket, FileDevice Yes, a
# ServerBin that links the system's backends and the built filter, a data
# folder whose models are the built PPDs): lpinfo -m lists the PPDs; a queue
# made with the 9-pin PPD and a file: device, then jobs through lp:
#   - a text file with options: the device file is byte for byte what
#     `querno FILE FONT options /GO` prints, and the page log counts its sheets;
#   - standard input with other options (the paper among them, as media,
#     which the scheduler turns into PageSize): the same;
#   - copies 2: the stream twice;
#   - a bad option: the job is aborted with its "ERROR:" line in the log.
# The scheduler is stopped by its process id; the system's CUPS is never used.
#   cups_e2e.sh FILTER PPD_DIR QUERNO FONTS
set -euo pipefail
filter=$1
ppd_dir=$2
querno=$(realpath "$3")
fonts=$(realpath "$4")
cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
lpadmin=$(command -v lpadmin || echo /usr/sbin/lpadmin)
for tool in "$cupsd" "$lpadmin"; do [ -x "$tool" ] || { echo "no $tool (apt-get install cups-daemon cups-client)"; exit 77; }; done
command -v lp >/dev/null && command -v lpstat >/dev/null || { echo "no lp/lpstat (cups-client)"; exit 77; }

scratch=$(mktemp -d)
pid=
stop_scheduler() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  pid=
}
trap 'stop_scheduler; [ -n "${QUERNO_KEEP_SCRATCH:-}" ] || rm -rf "$scratch"' EXIT
# Started as root (as in CI), the scheduler runs the filters as user lp, as
# an installed CUPS does: lp must reach the scratch folders.
chmod 755 "$scratch"
mkdir -p "$scratch"/{conf,bin/filter,cache,state,spool,tmp,log,out,work}
chmod 755 "$scratch"/out
chown lp "$scratch"/out 2>/dev/null || chmod 777 "$scratch"/out
for dir in backend daemon notifier; do ln -s "/usr/lib/cups/$dir" "$scratch/bin/$dir"; done
ln -s "$(realpath "$filter")" "$scratch/bin/filter/texttoquerno"
# The data folder: the system's, with the built PPDs as its models, where
# the driver daemon looks for them (as it looks in /usr/share/ppd).
mkdir -p "$scratch/data/model"
for entry in /usr/share/cups/*; do
  [ "$(basename "$entry")" = model ] || ln -s "$entry" "$scratch/data/$(basename "$entry")"
done
ln -s "$(realpath "$ppd_dir")"/querno-*.ppd "$scratch/data/model/"

socket=$scratch/cups.sock
cat >"$scratch/conf/cups-files.conf" <<CONF
ServerRoot $scratch/conf
ServerBin $scratch/bin
DataDir $scratch/data
CacheDir $scratch/cache
StateDir $scratch/state
RequestRoot $scratch/spool
TempDir $scratch/tmp
AccessLog $scratch/log/access_log
ErrorLog $scratch/log/error_log
PageLog $scratch/log/page_log
FileDevice Yes
$([ "$(id -u)" = 0 ] && echo "User lp")
CONF
cat >"$scratch/conf/cupsd.conf" <<CONF
LogLevel debug
Listen $socket
Browsing No
WebInterface No
DefaultAuthType None
MaxLogSize 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
export CUPS_SERVER=$socket

"$cupsd" -f -c "$scratch/conf/cupsd.conf" -s "$scratch/conf/cups-files.conf" </dev/null >"$scratch/log/cupsd.out" 2>&1 &
pid=$!
show_logs() { echo "--- error_log"; tail -n 60 "$scratch/log/error_log" 2>/dev/null || true; cat "$scratch/log/cupsd.out"; }
fail() { echo "FAIL: $*"; show_logs; exit 1; }
# A loaded machine may take its time; each wait ends as soon as it can.
for _ in $(seq 1 600); do
  lpstat -r 2>/dev/null | grep -q 'is running' && break
  kill -0 "$pid" 2>/dev/null || fail "cupsd ended at start"
  sleep 0.1
done
lpstat -r | grep -q 'is running' || fail "cupsd did not start within 60 s"

# lpinfo -m lists the two PPDs (the driver daemon comes with the cups package).
if [ -x /usr/lib/cups/daemon/cups-driverd ]; then
  models=$(lpinfo -m 2>&1) || fail "lpinfo -m: $models"
  for nick in "Querno sideways text, Epson ESC/P 9-pin" "Querno sideways text, Epson ESC/P 24-pin"; do
    grep -qF "$nick" <<<"$models" || { echo "$models" | head; fail "lpinfo -m does not list $nick"; }
  done
else
  echo "no cups-driverd (apt-get install cups): lpinfo -m not tried"
fi

"$lpadmin" -p sideways -E -v "file:$scratch/out/printer.prn" -P "$ppd_dir/querno-9pin.ppd" \
  -o printer-error-policy=abort-job || fail "lpadmin"

job_state() {  # job id -> completed, aborted, ...
  grep -o "\[Job ${1#sideways-}\] Job \(completed\|aborted\|stopped\|canceled\)" "$scratch/log/error_log" | tail -1 |
    awk '{print $NF}'
}

# Submits a job (lp arguments; standard input goes to lp) and waits until
# it has left the queue; sets $job to its id. The device file is then the
# job's output.
job=
run_job() {
  job=$(lp -d sideways "$@" | sed -n 's/^request id is \(sideways-[0-9]*\).*/\1/p')
  [ -n "$job" ] || fail "lp $* gave no job"
  for _ in $(seq 1 1200); do
    # A job ends completed, or stopped when its filter fails (it then
    # stays in the queue, held, until it is cancelled).
    [ -n "$(job_state "$job")" ] && return 0
    sleep 0.1
  done
  fail "job $job did not finish within 120 s"
}

cd "$scratch/work"
cp "$fonts"/*.FNT .
# Plain text as CUPS types it text/plain: CR LF line ends, a tab, a form feed.
{ for i in $(seq 1 70); do printf 'Line %03d of a wide report\t|%0100d|\r\n' "$i" "$i"; done
  printf '\fThe second page\r\n'; } >REPORT.TXT
expect() {  # output name, querno arguments...
  local name=$1; shift
  QUERNO_LPT1=$scratch/work/$name "$querno" REPORT.TXT "$@" /GO </dev/null || fail "querno $* /GO"
}
expect small.prn SMALL /LM=1 /BLIN=2
expect wide.prn NORMAL /WM=2 /DS /SP=2 /PH=12

run_job -o QuernoFont=SMALL -o QuernoLeftMargin=1 -o QuernoBetweenLines=2 REPORT.TXT
[ "$(job_state "$job")" = completed ] || fail "$job: $(job_state "$job")"
cmp "$scratch/out/printer.prn" small.prn || fail "$job: the device file differs from querno's printout"
# The scheduler counts the filter's PAGE: lines. The 129 letters of a line
# in SMALL run past the foot of an 11-inch sheet, so the pages of 60 and 10
# lines take two sheets each and the last page one: 5.
sheets=$(awk -v job="${job#sideways-}" '$1 == "sideways" && $3 == job {for (i = 4; i < NF; i++) if ($i == "total") print $(i + 1)}' "$scratch/log/page_log")
[ "$sheets" = 5 ] || { cat "$scratch/log/page_log"; fail "$job: ${sheets:-no} sheets in the page log, not 5"; }

run_job -o QuernoWidthMagnification=2 -o QuernoDoubleStrike=True -o QuernoStartPage=2 -o media=FanFoldGerman <REPORT.TXT
[ "$(job_state "$job")" = completed ] || fail "$job (standard input): $(job_state "$job")"
cmp "$scratch/out/printer.prn" wide.prn || fail "$job: standard input printed differently"

run_job -n 2 -o QuernoFont=SMALL -o QuernoLeftMargin=1 -o QuernoBetweenLines=2 REPORT.TXT
[ "$(job_state "$job")" = completed ] || fail "$job (2 copies): $(job_state "$job")"
cat small.prn small.prn | cmp - "$scratch/out/printer.prn" || fail "$job: 2 copies are not the stream twice"

run_job -o QuernoHeightMagnification=9 REPORT.TXT
[ "$(job_state "$job")" = stopped ] || fail "$job (bad option): $(job_state "$job"), not stopped"
cancel "$job"
grep -q "\[Job ${job#sideways-}\] QuernoHeightMagnification=9: the value is a whole number from 1 to 5" \
  "$scratch/log/error_log" || fail "$job: no ERROR line for the bad option in the log"
grep -E "^E .*\[Job ${job#sideways-}\] QuernoHeightMagnification=9" "$scratch/log/error_log" >/dev/null ||
  fail "$job: the bad option is not logged at the error level"

stop_scheduler
echo "cups: ok"
