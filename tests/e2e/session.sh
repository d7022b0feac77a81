#!/usr/bin/env bash
# A user's session with the real program, under Wine on an X display.
#   session.sh QUORVEL_EXE PROBE_EXE DATA_DIR ARTIFACTS_DIR session
#   session.sh QUORVEL_EXE PROBE_EXE DATA_DIR ARTIFACTS_DIR soak ACTIONS
# Keys and clicks go through xdotool (the X server's test extension, as a
# keyboard and mouse would); the X clipboard is read and written with xclip;
# the probe reports what the window shows. Every wait polls with a deadline.
set -euo pipefail

exe=$1 probe_exe=$2 data=$3 artifacts=$4 mode=$5 actions=${6:-0}
here=$(cd "$(dirname "$0")" && pwd)
# A Wine prefix and an X display of its own: no other test's windows on the
# desktop, no other test's text on the clipboard.
export QUORVEL_WINEPREFIX=$(cd "$here/../.." && pwd)/build/wineprefix-e2e
unset DISPLAY
. "$here/../../scripts/wine-env"
mkdir -p "$artifacts"
log=$artifacts/$mode.log
: >"$log"

fail() {
    echo "FAIL: $*" | tee -a "$log" >&2
    shot "failure-$mode" || true
    exit 1
}
say() { echo "$*" | tee -a "$log"; }
shot() { import -window root "$artifacts/$1.png" 2>/dev/null || true; }

quorvel_start_display
quorvel_start_wine

program_pid=
cleanup() {
    [ -n "${probe_in:-}" ] && { echo quit >&"$probe_in"; } 2>/dev/null || true
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    quorvel_stop
}
trap cleanup EXIT

# ------------------------------------------------------------ the probe
coproc PROBE { wine "$probe_exe" 2>/dev/null; }
probe_in=${PROBE[1]}
probe_out=${PROBE[0]}

# Sends one command; the answer's lines land in the array `answer`.
ask() {
    answer=()
    echo "$1" >&"$probe_in"
    local line
    while IFS= read -r -t 30 line <&"$probe_out"; do
        line=${line%$'\r'}
        [ "$line" = "." ] && return 0
        answer+=("$line")
    done
    fail "the probe did not answer '$1'"
}

# Reads the window's state into the associative array `st`.
declare -A st
read_state() {
    ask state
    st=()
    local kv
    for kv in "${answer[@]}"; do st[${kv%%=*}]=${kv#*=}; done
}

# Waits until key has value (exact), up to a deadline.
wait_for() {
    local key=$1 want=$2 seconds=${3:-20}
    local deadline=$((SECONDS + seconds))
    while :; do
        read_state
        [ "${st[$key]-<unset>}" = "$want" ] && return 0
        [ $SECONDS -ge $deadline ] && fail "waited for $key='$want', have '${st[$key]-<unset>}'"
        sleep 0.05
    done
}

# Waits until key's value matches the extended regular expression $2.
wait_for_match() {
    local key=$1 pattern=$2 deadline=$((SECONDS + ${3:-20}))
    while :; do
        read_state
        [[ ${st[$key]-} =~ $pattern ]] && return 0
        [ $SECONDS -ge $deadline ] && fail "waited for $key to match '$pattern', have '${st[$key]-<unset>}'"
        sleep 0.05
    done
}

# Waits until key's value begins with $2, up to a deadline.
wait_for_start() {
    local key=$1 want=$2 deadline=$((SECONDS + ${3:-20}))
    while :; do
        read_state
        [[ ${st[$key]-} == "$want"* ]] && return 0
        [ $SECONDS -ge $deadline ] && fail "waited for $key to begin '$want', have '${st[$key]-<unset>}'"
        sleep 0.05
    done
}

# Screen places of the controls, into `rect` (name -> "l t r b").
declare -A rect
read_rects() {
    ask rects
    rect=()
    local row name
    for row in "${answer[@]}"; do
        name=${row%% *}
        rect[$name]=${row#* }
    done
}

click() { # click the middle of a control (places are read again when unknown)
    [ -n "${rect[$1]-}" ] || read_rects
    [ -n "${rect[$1]-}" ] || fail "no control $1 on screen"
    local r=(${rect[$1]})
    xdotool mousemove --sync $(((r[0] + r[2]) / 2)) $(((r[1] + r[3]) / 2)) click 1
}
key() { xdotool key --delay 30 "$@"; }
# Opens a drop-down list with a click and clicks its item $2.
pick() {
    click "$1"
    local deadline=$((SECONDS + 20)) again=$((SECONDS + 3)) row
    while :; do
        ask dropdown
        for row in "${answer[@]}"; do
            if [ "${row%% *}" = "item$2" ]; then
                picked_rect=${row#* }
                local r=(${row#* })
                xdotool mousemove --sync $(((r[0] + r[2]) / 2)) $(((r[1] + r[3]) / 2)) click 1
                wait_for "$1.index" "$2"
                return 0
            fi
        done
        [ $SECONDS -ge $deadline ] && fail "the drop-down list of $1 did not open"
        if [ $SECONDS -ge $again ]; then
            # The click may have closed a list left open: click once more.
            click "$1"
            again=$((SECONDS + 3))
        fi
        sleep 0.05
    done
}
type_text() { xdotool type --delay 30 -- "$1"; }

# The catalogue as the window composes it: the text of the entry named $2 of
# kind $1 (DECLARATIONS, CONSTANTS, TYPES) in the dialect files $3 (101 or NET).
escape() { # CR, LF and backslash escaped as the probe reports them
    perl -0777 -pe 's/\\/\\\\/g; s/\r/\\r/g; s/\n/\\n/g'
}
# The entry named $2 of kind $1 (DECLARATIONS, CONSTANTS, TYPES) as the window
# composes it from texts file $3: NET 100 loses its first seven characters,
# a record's lines each end in CR LF, a line gets CR LF. Escaped.
entry_text() {
    perl -e '
        my ($names, $texts, $want) = @ARGV;
        sub pieces { open(my $f, "<:raw", $_[0]) or die; local $/; my @p = split /\r\n/, <$f>, -1; pop @p; @p }
        my @n = pieces($names); my @t = pieces($texts);
        my ($i) = grep { $n[$_] eq $want } 0 .. $#n;
        defined $i or exit 1;
        my $text = $t[$i];
        if ($texts =~ /NET_100/) { $text = substr($text, 7) . "\r\n" }
        elsif ($texts =~ /_101|VBA_100/ && $text =~ /\n/) { $text = join("", map { "$_\r\n" } split /\n/, $text) }
        else { $text .= "\r\n" }
        print $text;
    ' "$data/$1_100.txt" "$data/$3" "$2" | escape || fail "no entry $2 in $1"
}
count_names() { perl -0777 -ne 'print scalar(() = /\r\n/g)' "$data/$1_100.txt"; }
# The names of kind $1 that hold $2 (case ignored), one a line, in catalogue order.
names_containing() {
    perl -e 'open(my $f, "<:raw", $ARGV[0]) or die; local $/; my @n = split /\r\n/, <$f>, -1; pop @n;
             print map { "$_\n" } grep { index(lc $_, lc $ARGV[1]) >= 0 } @n' "$data/$1_100.txt" "$2"
}
# The address of the documentation page of declaration $1, as the generator's
# details name its header and export; the documentation's search without them.
documentation_of() {
    perl -e 'my ($data, $want) = @ARGV;
        sub pieces { open(my $f, "<:raw", $_[0]) or return (); local $/; my @p = split /\r\n/, <$f>, -1; pop @p; @p }
        my @n = pieces("$data/DECLARATIONS_100.txt"); my @d = pieces("$data/DETAILS_100.txt");
        my ($i) = grep { $n[$_] eq $want } 0 .. $#n;
        my @f = split /\|/, ($d[$i] // ""), -1;
        my ($export, $header) = ($f[1] // "", lc($f[3] // ""));
        if ($header =~ /^[a-z0-9_.-]+$/ && $export =~ /^\w+$/) {
            print "https://learn.microsoft.com/windows/win32/api/$header/nf-$header-" . lc($export);
        } else { print "https://learn.microsoft.com/search/?terms=$want" }' "$data" "$1"
}

# The clipboard seen from outside Wine (X11 turns CR LF into LF) and inside.
x_clipboard() { xclip -o -selection clipboard 2>/dev/null | escape; }
win_clipboard() {
    ask clipboard
    echo "${answer[0]#clipboard=}"
}
# Waits until both views of the clipboard hold the escaped text $1.
wait_for_clipboard() {
    local want=$1 deadline=$((SECONDS + 20))
    local want_x=${want//\\r/}
    until [ "$(win_clipboard)" = "$want" ] && [ "$(x_clipboard)" = "$want_x" ]; do
        [ $SECONDS -ge $deadline ] && fail "the clipboard holds '$(win_clipboard)' (X: '$(x_clipboard)'), not '$want'"
        sleep 0.05
    done
}

# The system's browser, as Wine starts it for a web address (winebrowser runs
# the programs its Browsers setting names): a recorder of the address handed
# to it, so F1's page is checked without a browser.
browser_log=$artifacts/browser-$mode.log
record_browser() {
    : >"$browser_log"
    local recorder=$artifacts/browser.sh
    printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$browser_log" >"$recorder"
    chmod +x "$recorder"
    wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /t REG_SZ /d "$recorder" /f >/dev/null 2>&1 ||
        fail "could not set Wine's browser"
}
# Waits until the browser was handed the address $1.
wait_for_browser() {
    local deadline=$((SECONDS + 20))
    until grep -qxF -- "$1" "$browser_log"; do
        [ $SECONDS -ge $deadline ] && fail "the browser was handed '$(cat "$browser_log")', not '$1'"
        sleep 0.05
    done
}

start_program() {
    record_browser
    wine "$exe" >/dev/null 2>&1 &
    program_pid=$!
    wait_for main 1 60
    wait_for responsive 1
}

# ------------------------------------------------------------ the session
session() {
    start_program
    local decls consts types
    decls=$(count_names DECLARATIONS)
    consts=$(count_names CONSTANTS)
    types=$(count_names TYPES)
    read_state
    [ "${st[CB1.text]}" = "Declarares" ] || fail "CB1 shows '${st[CB1.text]}'"
    [ "${st[CB2.text]}" = "VB 6" ] || fail "CB2 shows '${st[CB2.text]}'"
    [ "${st[LB1.count]}" = "$decls" ] || fail "LB1 holds ${st[LB1.count]} names, the catalogue $decls"
    [ "${st[LB1.index]}" = "-1" ] || fail "LB1 has a selection at start"
    [ "${st[Option1_0]}" = "1" ] || fail "Private is not selected"
    [ "${st[focus]-}" = "CB1" ] || fail "the focus is in '${st[focus]-}', not CB1"
    [ -z "${st[Text1]}" ] && [ -z "${st[Text2]}" ] || fail "the text boxes are not empty"
    shot main-window
    say "start: $decls declarations listed, VB 6, Private, focus in CB1"

    [ "${st[status]}" = "$decls names" ] || fail "the status line reads '${st[status]}'"

    # A text no name begins with: nothing selected, the status line says so,
    # Enter adds nothing. The next key (BackSpace) is handled after Enter, so
    # once it has found AbortDoc, Enter has had its turn.
    click Text2
    wait_for focus Text2
    type_text "AbortDx"
    wait_for LB1.index -1
    wait_for status "$decls names  |  No name begins with \"AbortDx\""
    key Return BackSpace
    wait_for LB1.item AbortDoc
    [ -z "${st[Text1]}" ] || fail "Enter after a miss added '${st[Text1]}'"
    say "a miss selects nothing, says so, and Enter adds nothing: ok"

    # Find a declaration by typing its beginning, add it with Enter.
    key Return
    local abort6 expected
    abort6=$(entry_text DECLARATIONS AbortDoc DECLARATIONS_101.txt)
    expected="Private ${abort6}\\r\\n"
    wait_for Text1 "$expected"
    [ "${st[focus]}" = "Text2" ] || fail "Enter moved the focus"
    [ "${st[status]}" = "$decls names  |  Private ${abort6%\\r\\n}" ] || fail "the status line reads '${st[status]}'"
    say "typed AbortD, Enter added, the status line shows it: ok"

    # The arrows step the list while the focus stays in the search box.
    read_state
    local at=${st[LB1.index]}
    key Down
    wait_for LB1.index $((at + 1))
    key Up
    wait_for LB1.index "$at"
    [ "${st[focus]}" = "Text2" ] || fail "the arrows moved the focus"
    say "Down and Up step the list: ok"

    # The button adds nothing that is collected already, and says so; the
    # scope switch rewrites the entry. Public is chosen by keyboard: Tab to
    # the option pair, Down to Public.
    click Command4
    wait_for status "AbortDoc is collected already."
    [ "${st[Text1]}" = "$expected" ] || fail "AbortDoc came twice: '${st[Text1]}'"
    click Text2
    wait_for focus Text2
    key Tab
    wait_for focus Option1_0
    key Down
    wait_for Option1_1 1
    expected=${expected//Private /Public }
    wait_for Text1 "$expected"
    [ "${st[focus]}" = Option1_1 ] || fail "Down left the focus in '${st[focus]}'"
    say "Add selected, and Public chosen with Tab and Down: ok"

    # Constants: pick the category with the keyboard, find, add.
    pick CB1 1
    wait_for LB1.count "$consts"
    # The search text is looked up in the new list at once.
    local item=${st[LB1.item]-}
    [[ ${item^^} == ABORTD* ]] || fail "after the category change LB1 shows '$item', not a name beginning with AbortD"
    [ "${st[status]}" = "$consts names  |  Public ${st[status]#*|  Public }" ] || fail "the status line reads '${st[status]}'"
    [ "${st[Text2]}" = "AbortD" ] || fail "the search text did not survive the category change"
    click Text2
    key ctrl+a BackSpace
    wait_for Text2 ""
    wait_for LB1.index 0
    type_text "ABE_BOTTOM"
    wait_for LB1.item ABE_BOTTOM
    # A double-click on the name adds it.
    local row=(${st[LB1.selrect]})
    xdotool mousemove --sync $(((row[0] + row[2]) / 2)) $(((row[1] + row[3]) / 2)) click --repeat 2 --delay 80 1
    expected="${expected}Public Const ABE_BOTTOM = 3\\r\\n\\r\\n"
    wait_for Text1 "$expected"
    say "constants: ABE_BOTTOM added by a double-click: ok"

    # Types: a structure is added whole; only its first line has the keyword.
    pick CB1 2
    wait_for LB1.count "$types"
    click Text2
    key ctrl+a BackSpace
    wait_for Text2 ""
    type_text "ABC"
    wait_for LB1.item ABC
    key Return
    expected="${expected}Public $(entry_text TYPES ABC TYPES_101.txt)\\r\\n"
    wait_for Text1 "$expected"
    shot composed
    say "types: ABC added: ok"

    # VB.NET: every entry collected is rendered in that syntax, and later additions come in it.
    pick CB2 1
    local abortNet
    abortNet="Public $(entry_text DECLARATIONS AbortDoc NET_100.txt)\\r\\n"
    expected="${abortNet}Public Const ABE_BOTTOM = 3\\r\\n\\r\\n"
    expected="${expected}Public $(entry_text TYPES ABC NET_101.txt)\\r\\n"
    wait_for Text1 "$expected"
    pick CB1 0
    click Text2
    key ctrl+a BackSpace
    wait_for Text2 ""
    type_text "AbortPath"
    wait_for LB1.item AbortPath
    click Command4
    expected="${expected}Public $(entry_text DECLARATIONS AbortPath NET_100.txt)\\r\\n"
    wait_for Text1 "$expected"
    say "VB.NET: the composition rendered in that syntax, AbortPath added in it: ok"

    # VB.NET x64: the composition in that dialect, GetWindowText added in it (Unicode, IntPtr)
    # under the keyword; then back to VB.NET with AbortDoc selected, for the steps below.
    pick CB2 3
    local abort64 net64
    abort64="Public $(entry_text DECLARATIONS AbortDoc NET64_100.txt)\\r\\n"
    net64="${abort64}Public Const ABE_BOTTOM = 3\\r\\n\\r\\n"
    net64="${net64}Public $(entry_text TYPES ABC NET64_101.txt)\\r\\n"
    net64="${net64}Public $(entry_text DECLARATIONS AbortPath NET64_100.txt)\\r\\n"
    wait_for Text1 "$net64"
    click Text2
    key ctrl+a BackSpace
    wait_for Text2 ""
    type_text "GetWindowText"
    wait_for LB1.item GetWindowText
    key Return
    wait_for Text1 "${net64}Public $(entry_text DECLARATIONS GetWindowText NET64_100.txt)\\r\\n"
    say "VB.NET x64: the composition rendered in that syntax, GetWindowText added in it: ok"
    pick CB2 1
    expected="${expected}Public $(entry_text DECLARATIONS GetWindowText NET_100.txt)\\r\\n"
    wait_for Text1 "$expected"
    click Text2
    key ctrl+a BackSpace
    wait_for Text2 ""
    type_text "AbortDoc"
    wait_for LB1.item AbortDoc

    # Copy puts exactly the composition on the clipboard, and the status line
    # says how much went there.
    click Command1
    wait_for_clipboard "$expected"
    read_state
    [[ ${st[status]} == "Copied "*" lines ("*" characters) to the clipboard." ]] ||
        fail "after Copy the status line reads '${st[status]}'"
    say "Copy: the clipboard holds exactly the composition, the status line says so: ok"

    # Append adds it after what the clipboard held, on a line of its own:
    # the text there has no final line break.
    printf 'Option Explicit' | xclip -i -selection clipboard
    click Command2
    wait_for_clipboard "Option Explicit\\r\\n$expected"
    say "Append onto text without a final line break starts a new line: ok"

    # Append onto a picture asks first: No (the default, Enter) keeps the
    # picture; Yes puts the composition there in its place.
    xclip -i -selection clipboard -t image/png "$here/../../docs/main-window.png"
    click Command2
    wait_for_start dialog "API|The clipboard holds a picture, not text, so the collected text cannot be added to it."
    shot append-onto-picture
    key Return
    wait_for dialog "<unset>"
    xclip -o -selection clipboard -t TARGETS | grep -qx image/png || fail "No did not keep the picture"
    click Command2
    wait_for_start dialog "API|The clipboard holds "
    key y
    wait_for_clipboard "$expected"
    say "Append onto a picture: asked first, No kept it, Yes replaced it: ok"

    # A clipboard another program holds open: a clear message, nothing lost.
    ask hold
    [ "${answer[0]}" = "held=1" ] || fail "the probe could not hold the clipboard"
    click Command1
    wait_for dialog "API|Another program is using the clipboard, so nothing was copied.\\r\\nThe collected text is unchanged. Try again in a moment."
    [ "${st[Text1]}" = "$expected" ] || fail "the composition changed while the clipboard was busy"
    shot clipboard-busy
    key Return
    wait_for dialog "<unset>"
    [ "${st[responsive]}" = 1 ] || fail "not responsive after the message"
    ask release
    click Command1
    wait_for_clipboard "$expected"
    say "a clipboard held by another program: a message, nothing lost, Copy works after: ok"

    # Held for a moment only: Append waits for it, the window answering
    # meanwhile, and goes through without a message.
    ask "hold 400"
    click Command2
    wait_for_clipboard "$expected$expected"
    read_state
    [ -z "${st[dialog]-}" ] || fail "a short hold showed '${st[dialog]}'"
    say "a clipboard held for a moment: Append waited for it: ok"

    # Find anything. Part of a name: a leading "*", then the check box by
    # Alt+P; only the names that hold the text are listed, and Enter adds the
    # one selected.
    click Text2
    key ctrl+a BackSpace
    wait_for Text2 ""
    type_text "*WindowText"
    local parts second
    parts=$(names_containing DECLARATIONS WindowText | wc -l)
    second=$(names_containing DECLARATIONS WindowText | sed -n 2p)
    ((parts > 2)) || fail "the catalogue has $parts names holding WindowText"
    wait_for LB1.count "$parts"
    wait_for_start status "$parts names contain \"WindowText\"  |  Public Declare "
    [ "${st[LB1.index]}" = 0 ] || fail "part of a name selected ${st[LB1.index]}, not the first"
    shot find-part-of-name
    key Down Return
    expected="${expected}Public $(entry_text DECLARATIONS "$second" NET_100.txt)\\r\\n"
    wait_for Text1 "$expected"
    key ctrl+a BackSpace
    wait_for Text2 ""
    key alt+p
    wait_for Check1 1
    [ "${st[focus]}" = Text2 ] || fail "Alt+P moved the focus to '${st[focus]}'"
    type_text "WindowText"
    wait_for LB1.count "$parts"
    key alt+p
    wait_for Check1 0
    wait_for status "$decls names  |  No name begins with \"WindowText\""
    say "part of a name, with * and with Alt+P: $parts names listed, Enter added $second: ok"

    # A constant by its value; a number beyond 32 bits says so.
    pick CB1 1
    click Text2
    key ctrl+a BackSpace
    wait_for Text2 ""
    type_text "1400"
    wait_for LB1.item ERROR_INVALID_WINDOW_HANDLE
    wait_for_match status '^[0-9]+ constants? of value 1400 = &H578  \|  Public Const ERROR_INVALID_WINDOW_HANDLE = 1400$'
    wait_for_start details "Value 1400 = &H578"
    shot find-by-value
    key ctrl+a BackSpace
    type_text "&H100000000"
    wait_for status "\"&H100000000\" does not fit in 32 bits: no constant has that value"
    wait_for LB1.count 0
    say "a constant by its value, and a value beyond 32 bits: ok"

    # F1 hands the selected entry's documentation page to the system.
    pick CB1 0
    click Text2
    key ctrl+a BackSpace
    wait_for Text2 ""
    type_text "GetWindowText"
    wait_for LB1.item GetWindowText
    local page
    page=$(documentation_of GetWindowText)
    key F1
    wait_for_browser "$page"
    wait_for status "Opening $page"
    [ "${st[focus]}" = Text2 ] || fail "F1 moved the focus to '${st[focus]}'"
    say "F1 handed $page to the system: ok"

    # With what it needs: Shift+Enter in the search box adds GetWindowPlacement after the
    # structures it takes, each before the one that holds it. Then the list's context menu,
    # from the keyboard: its structures again add nothing; with its constants, only those
    # come. A right-click on the name and the menu's Add add nothing: it is collected already.
    click Command3
    wait_for Text1 ""
    click Text2
    key ctrl+a BackSpace
    wait_for Text2 ""
    type_text "GetWindowPlacement"
    wait_for LB1.item GetWindowPlacement
    key shift+Return
    local placement
    placement="Public $(entry_text TYPES POINT NET_101.txt)\\r\\n"
    placement="${placement}Public $(entry_text TYPES RECT NET_101.txt)\\r\\n"
    placement="${placement}Public $(entry_text TYPES WINDOWPLACEMENT NET_101.txt)\\r\\n"
    placement="${placement}Public $(entry_text DECLARATIONS GetWindowPlacement NET_100.txt)\\r\\n"
    wait_for Text1 "$placement"
    [ "${st[focus]}" = "Text2" ] || fail "Shift+Enter moved the focus"
    say "Shift+Enter: POINT, RECT, WINDOWPLACEMENT, then GetWindowPlacement: ok"
    key shift+Tab
    wait_for focus LB1
    key Menu s Menu c
    local deadline=$((SECONDS + 20))
    until read_state && [[ ${st[Text1]} == "$placement"*"Public Const SW_SHOWNORMAL = "* ]]; do
        [ $SECONDS -ge $deadline ] && fail "the menu's constants did not come: '${st[Text1]}'"
        sleep 0.05
    done
    [ "$(grep -o 'Public Structure WINDOWPLACEMENT' <<<"${st[Text1]}" | wc -l)" = 1 ] &&
        [ "$(grep -o 'Function GetWindowPlacement' <<<"${st[Text1]}" | wc -l)" = 1 ] ||
        fail "the context menu added something twice: '${st[Text1]}'"
    shot add-with-needs
    local withConstants=${st[Text1]}
    read_state
    local row=(${st[LB1.selrect]})
    xdotool mousemove --sync $(((row[0] + row[2]) / 2)) $(((row[1] + row[3]) / 2)) click 3
    key a
    wait_for status "GetWindowPlacement is collected already."
    [ "${st[Text1]}" = "$withConstants" ] || fail "the menu's Add added GetWindowPlacement twice"
    say "the context menu: nothing twice, the constants, a right-click and Add says it is there: ok"
    click Text2
    key ctrl+a BackSpace
    wait_for Text2 ""
    type_text "AbortDoc"
    wait_for LB1.item AbortDoc

    # Clear, then Add starts afresh with the current keyword.
    click Command3
    wait_for Text1 ""
    click Command4
    expected="Public $(entry_text DECLARATIONS AbortDoc NET_100.txt)\\r\\n"
    wait_for Text1 "$expected"
    say "Clear then Add: ok"

    # Access keys as in a dialog: after Alt and a letter the focus stays in
    # the search box, so the letters typed next reach it (the system's menu
    # mode would take them until Esc; on a button or an option they would
    # copy, clear, add and open About), and nothing else happens: the
    # composition and the clipboard, read from both sides, are as each key
    # left them. Ctrl+Z then takes back the Add, the Clear and both scope
    # switches that the keys made.
    click Text2
    wait_for focus Text2
    local privateOne=${expected//Public /Private }
    local combo composed clipboard="$expected"
    for combo in alt+c alt+a alt+r alt+u alt+p alt+p alt+s alt+l alt+s; do
        case $combo in
        alt+c) clipboard="$expected" composed="$expected" ;;
        alt+a) clipboard="$expected$expected" ;;
        alt+r) composed="$privateOne" ;;
        alt+u | alt+s) composed="$expected" ;;
        alt+l) composed="" ;;
        esac
        key "$combo"
        read_state
        [ "${st[menumode]}" = 0 ] || fail "$combo left the window in menu mode"
        [ "${st[focus]}" = Text2 ] || fail "$combo moved the focus to '${st[focus]}'"
        type_text "CloseClipboard"
        wait_for Text2 "AbortDocCloseClipboard"
        key ctrl+a BackSpace
        type_text "AbortDoc"
        wait_for LB1.item AbortDoc
        wait_for Text1 "$composed"
        wait_for_clipboard "$clipboard"
        [ "${st[about]}" = 0 ] || fail "the letters after $combo opened the About window"
    done
    key alt+s
    wait_for status "AbortDoc is collected already."
    [ "${st[Text1]}" = "$expected" ] || fail "Alt+S added AbortDoc twice"
    for composed in "" "$expected" "$privateOne" "$expected"; do
        key ctrl+z
        wait_for Text1 "$composed"
    done
    wait_for Option1_1 1
    wait_for_clipboard "$clipboard"
    say "Alt+C, Alt+A, Alt+R, Alt+U, Alt+P, Alt+S, Alt+L: no menu mode, the letters reach the search box, nothing else happens, Ctrl+Z undoes: ok"

    # Maximised (a double-click on the title bar): the right-hand column
    # follows the right edge, the composition area takes the height, and the
    # window works as before (Alt+S is Add selected).
    read_rects
    local frame=(${rect[Form1]})
    xdotool mousemove --sync $(((frame[0] + frame[2]) / 2)) $(((frame[1] + frame[6]) / 2)) click --repeat 2 --delay 80 1
    wait_for zoomed 1
    local client=(${st[client]})
    read_rects
    frame=(${rect[Form1]})
    local c1=(${rect[Command1]}) t1=(${rect[Text1]})
    ((client[0] > 633 && client[1] > 463)) || fail "maximised, the client area is ${st[client]}"
    ((frame[5] + client[0] - c1[2] == 8)) || fail "maximised, Copy ends $((frame[5] + client[0] - c1[2])) px from the right edge"
    ((t1[3] - t1[1] > 209 + 100)) || fail "maximised, the composition area is $((t1[3] - t1[1])) px high"
    click Text2
    key ctrl+a BackSpace
    type_text "AbortPath"
    wait_for LB1.item AbortPath
    key alt+s
    expected="${expected}Public $(entry_text DECLARATIONS AbortPath NET_100.txt)\\r\\n"
    wait_for Text1 "$expected"
    shot maximised
    read_rects
    frame=(${rect[Form1]})
    xdotool mousemove --sync $(((frame[0] + frame[2]) / 2)) $((frame[1] + 8)) click --repeat 2 --delay 80 1
    wait_for zoomed 0
    wait_for client "633 463"
    read_rects
    say "maximised: anchored, Alt+S adds, restored: ok"

    # VBA 7: AbortDoc and AbortPath in that syntax; an #If Win64 block, the keyword before
    # each of its Declares, on the clipboard.
    pick CB2 2
    expected="Public $(entry_text DECLARATIONS AbortDoc VBA_100.txt)\\r\\n"
    expected="${expected}Public $(entry_text DECLARATIONS AbortPath VBA_100.txt)\\r\\n"
    wait_for Text1 "$expected"
    click Text2
    key ctrl+a BackSpace
    wait_for Text2 ""
    type_text "SetWindowLongPtr"
    wait_for LB1.item SetWindowLongPtr
    click Command4
    local block
    block=$(entry_text DECLARATIONS SetWindowLongPtr VBA_100.txt | perl -pe 's/(^|\\r\\n)Declare /$1Public Declare /g')
    [ "$(grep -o 'Public Declare' <<<"$block" | wc -l)" = 2 ] || fail "SetWindowLongPtr is not a block of two Declares"
    expected="${expected}${block}\\r\\n"
    wait_for Text1 "$expected"
    click Command1
    wait_for_clipboard "$expected"
    say "VBA 7: SetWindowLongPtr added as a block with Public before both Declares, copied: ok"

    # The About window, closed each way a person closes it.
    local how
    for how in OK Return Escape closebox; do
        click Command5
        wait_for about 1
        [ "$how" = OK ] && shot about-window
        case $how in
        OK) click cmdOK ;;
        Return | Escape) key "$how" ;;
        closebox)
            read_rects
            local r=(${rect[frmAbout]})
            # the close box sits at the right end of the title bar
            xdotool mousemove --sync $((r[2] - 12)) $(((r[1] + r[6]) / 2)) click 1
            ;;
        esac
        wait_for about 0
        say "About closed by $how: ok"
    done

    # About while it is open behind the main window (Alt+B) brings it to the
    # front. Closing the main window closes the About window first and ends
    # the program.
    click Command5
    wait_for about 1
    read_rects
    local t=(${rect[Text2]}) # its left end: the About window covers the middle
    xdotool mousemove --sync $((t[0] + 8)) $(((t[1] + t[3]) / 2)) click 1
    wait_for focus Text2
    wait_for front main
    key alt+b
    wait_for front about
    say "About while open comes to the front: ok"
    xdotool mousemove --sync $((t[0] + 8)) $(((t[1] + t[3]) / 2)) click 1
    wait_for front main
    wait_for focus Text2
    key alt+F4
    wait_for main 0
    [ "${st[about]}" = 0 ] || fail "closing the main window left the About window open"
    local deadline=$((SECONDS + 20))
    while kill -0 "$program_pid" 2>/dev/null; do
        [ $SECONDS -ge $deadline ] && fail "the program did not end when its main window closed"
        sleep 0.1
    done
    wait "$program_pid" || fail "the program ended with code $?"
    program_pid=
    say "closing the main window closes the About window and ends the program, code 0: ok"
}

# ------------------------------------------------------------ the soak
rss_kib() { # resident memory of the program's process (the largest of Wine's for it)
    local pid best=0 kib
    for pid in $(pgrep -f 'quorvel\.exe'); do
        kib=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
        ((kib > best)) && best=$kib
    done
    echo "$best"
}

# Where the drop-down lists open: learned once by a real pick of each item.
declare -A drop
learn_drop_down() {
    local i
    for i in $2; do
        pick "$1" "$i"
        drop[$1,$i]=$picked_rect
    done
}

# Appends one random action of a person to the xdotool command `batch`.
middle() { local r=($1); echo $(((r[0] + r[2]) / 2)) $(((r[1] + r[3]) / 2)); }
queue_action() {
    # Keysyms, typed with `key`: `type` would take the rest of the batch as its text.
    local letters=(A B C D E F G H I J K L M N O P Q R S T U V W X Y Z underscore 1)
    case $((RANDOM % 17)) in
    0 | 1 | 2) batch+=(mousemove $(middle "${rect[Text2]}") click 1 key --delay 15 "${letters[RANDOM % ${#letters[@]}]}") ;;
    3) batch+=(key BackSpace) ;;
    4) batch+=(key Down) ;;
    5) batch+=(key Up) ;;
    6) batch+=(key Return) ;;
    7) batch+=(mousemove $(middle "${rect[Command4]}") click 1) ;;
    8) batch+=(mousemove $(middle "${rect[Option1_$((RANDOM % 2))]}") click 1) ;;
    9 | 10)
        batch+=(mousemove $(middle "${rect[CB1]}") click 1 sleep 0.3
            mousemove $(middle "${drop[CB1,$((RANDOM % 3))]}") click 1 sleep 0.1) ;;
    11)
        batch+=(mousemove $(middle "${rect[CB2]}") click 1 sleep 0.3
            mousemove $(middle "${drop[CB2,$((RANDOM % 3))]}") click 1 sleep 0.1) ;;
    12) batch+=(mousemove $(middle "${rect[Command1]}") click 1) ;;
    13) batch+=(mousemove $(middle "${rect[Command2]}") click 1) ;;
    14) batch+=(mousemove $(middle "${rect[Command3]}") click 1) ;;
    15) batch+=(mousemove $(middle "${rect[LB1]}") click 1) ;;
    16) batch+=(key alt+p) ;; # part of a name, or back to the beginning
    esac
}

# True when key reaches value (exact) within the seconds given.
reaches() {
    local key=$1 want=$2 deadline=$((SECONDS + $3))
    while :; do
        read_state
        [ "${st[$key]-<unset>}" = "$want" ] && return 0
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.05
    done
}

# Opens the About window with its button and closes it with Esc. A message
# box (a busy clipboard, shown after its retry) or a drop-down list left open
# by the batch may take the first click; it is closed and the click repeated.
about_round_trip() {
    local attempt
    for attempt in 1 2 3; do
        if reaches dialog "<unset>" 2; then key Escape; else key Return; fi
        click Command5
        if reaches about 1 5; then
            key Escape
            wait_for about 0
            return 0
        fi
    done
    fail "the About window did not open after $done actions"
}

soak() {
    start_program
    read_rects
    learn_drop_down CB1 "1 2 0"
    learn_drop_down CB2 "1 2 0"
    local start_rss end_rss peak=0 done=0 messages=0 holds=0 batch
    sleep 1
    start_rss=$(rss_kib)
    RANDOM=42
    # Actions go in batches of 20 (one xdotool run each); after each batch the
    # window must answer, and a message box (a busy clipboard) is read and closed.
    while ((done < actions)); do
        batch=()
        local k
        for ((k = 0; k < 20 && done + k < actions; k++)); do queue_action; done
        # Now and then another program holds the clipboard for a random span,
        # shorter or longer than the program waits for it.
        if ((RANDOM % 3 == 0)); then
            ask "hold $((100 + RANDOM % 1900))"
            holds=$((holds + 1))
        fi
        xdotool "${batch[@]}"
        done=$((done + k))
        # Every hundred actions the About window opens and closes: its windows
        # and controls must go without a trace.
        if ((done % 100 == 0)); then about_round_trip; fi
        read_state
        [ "${st[main]}" = 1 ] && [ "${st[responsive]}" = 1 ] || fail "not alive after $done actions"
        if [ -n "${st[dialog]-}" ]; then
            say "soak: message after $done actions: ${st[dialog]}"
            messages=$((messages + 1))
            key Return
            wait_for dialog "<unset>"
        fi
        local now
        now=$(rss_kib)
        ((now > peak)) && peak=$now
        if ((done % 500 == 0)); then say "soak: $done actions, alive, responsive, resident ${now} KiB"; fi
    done
    read_state
    [ "${st[responsive]}" = 1 ] || fail "not responsive at the end"
    # Empty the composition, so what it held at the last action does not count
    # as growth; the button still answers a click.
    [ -n "${st[dialog]-}" ] && key Return
    key Escape # closes a drop-down list the last action may have left open
    click Command3
    wait_for Text1 ""
    sleep 1
    end_rss=$(rss_kib)
    shot soak-end
    say "soak: $actions actions, the clipboard held $holds times by another program, $messages busy-clipboard messages; resident memory ${start_rss} KiB at start, ${end_rss} KiB at the end, peak ${peak} KiB"
    # Steady: what the composition and list hold may come and go, but a leak
    # per action would show as growth far beyond that.
    ((end_rss < start_rss + 65536)) || fail "memory grew from ${start_rss} KiB to ${end_rss} KiB"
}

case $mode in
session) session ;;
soak) soak ;;
*) fail "unknown mode $mode" ;;
esac
say "$mode: passed"
