# Checks of an installed tree, shared by the install and the package tests. Sourced
# after xserver.sh; Fail() counts a failure.

# Every file of files.txt (paths below the prefix) and nothing else.
CheckFiles() { # PREFIX
  diff <(cd "$1" && find . -type f | sed 's|^\./||' | sort) <(sort "$here/files.txt") >"$tmp/files.diff" ||
    Fail "the installed files differ from files.txt (< installed, > expected): $(cat "$tmp/files.diff")"
}

# The menu entry: valid, starting the program in the scene folder of SCENE-PREFIX
# (where the files will be at run time) with the file the desktop hands it.
CheckDesktopEntry() { # PREFIX SCENE-PREFIX
  local entry=$1/share/applications/korveldwarf.desktop
  desktop-file-validate "$entry" || Fail "desktop-file-validate refuses $entry"
  grep -qx "Exec=korveldwarf %f" "$entry" || Fail "the menu entry's Exec"
  grep -qx "Path=$2/share/korveldwarf/scene" "$entry" || Fail "the menu entry's Path: $(grep ^Path= "$entry")"
  grep -qx "MimeType=model/x-gms;.*model/gltf-binary;.*model/x-md3;.*" "$entry" ||
    Fail "the menu entry's MimeType: $(grep ^MimeType= "$entry")"
  grep -qx "Icon=korveldwarf" "$entry" || Fail "the menu entry's Icon"
  grep -qx "Categories=Graphics;3DGraphics;Viewer;" "$entry" || Fail "the menu entry's Categories"
}

# The icon in every size, the PNGs as large as their folders say.
CheckIcons() { # PREFIX
  local icons=$1/share/icons/hicolor size got
  xmllint --noout "$icons/scalable/apps/korveldwarf.svg" || Fail "the SVG icon is not well-formed"
  for size in 16 22 24 32 48 64 128 256; do
    got=$(identify -format '%wx%h %m' "$icons/${size}x$size/apps/korveldwarf.png" 2>&1)
    [ "$got" = "${size}x$size PNG" ] || Fail "icon ${size}x$size: $got"
  done
}

# The file type, compiled into a MIME database the way the desktop does it, then
# asked by name and by content.
CheckFileType() { # PREFIX MIME-TYPE-OF-PROGRAM
  local xml=$1/share/mime/packages/korveldwarf.xml mime=$tmp/mime-data
  xmllint --noout "$xml" || Fail "the MIME type is not well-formed"
  mkdir -p "$mime/mime/packages"
  cp "$xml" "$mime/mime/packages/"
  XDG_DATA_DIRS=$mime:/usr/share update-mime-database "$mime/mime" 2>"$tmp/mime.err" || Fail "update-mime-database refuses the type"
  [ -s "$tmp/mime.err" ] && Fail "update-mime-database warns: $(cat "$tmp/mime.err")"
  local files=$tmp/typed
  mkdir -p "$files"
  printf 'New object\nfigure\nnumverts numfaces\n0 0\n' >"$files/figure.gms"
  printf 'New object\r\n' >"$files/figure with CR LF"
  printf 'New object\n' >"$files/figure"
  printf 'a comment\nNew object\n' >"$files/LATER.GMS"
  printf 'New objects\n' >"$files/notes"
  printf 'glTF\2\0\0\0' >"$files/walker.glb"
  printf 'IDP3\17\0\0\0' >"$files/lower.md3"
  printf '<?xml version="1.0"?>\n<COLLADA/>\n' >"$files/Cube.DAE"
  XDG_DATA_DIRS=$mime:/usr/share "$2" "$files/figure.gms" "$files/figure" "$files/figure with CR LF" \
    "$files/LATER.GMS" "$files/notes" "$files/walker.glb" "$files/lower.md3" "$files/Cube.DAE" |
    sed "s|$files/||" >"$tmp/types"
  diff - "$tmp/types" <<'TYPES' || Fail "file types"
figure.gms model/x-gms text/plain,application/octet-stream
figure model/x-gms text/plain,application/octet-stream
figure with CR LF model/x-gms text/plain,application/octet-stream
LATER.GMS model/x-gms text/plain,application/octet-stream
notes text/plain application/octet-stream
walker.glb model/gltf-binary application/octet-stream
lower.md3 model/x-md3 application/octet-stream
Cube.DAE model/vnd.collada+xml application/octet-stream
TYPES
  # Every type the menu entry names is one the database knows, its own or ours.
  local types
  types=$(sed -n 's/^MimeType=//p' "$1/share/applications/korveldwarf.desktop" | tr ';' ' ')
  XDG_DATA_DIRS=$mime:/usr/share "$2" --names $types | grep -v ' known$' >"$tmp/unknown" &&
    Fail "types the MIME database does not know: $(cat "$tmp/unknown")"
}

# The thumbnailer takes the types that the menu entry opens.
CheckThumbnailer() { # PREFIX
  diff - "$1/share/thumbnailers/korveldwarf.thumbnailer" <<ENTRY || Fail "the thumbnailer entry"
[Thumbnailer Entry]
TryExec=gms
Exec=gms thumbnail -s %s %i %o
$(grep ^MimeType= "$1/share/applications/korveldwarf.desktop")
ENTRY
}

# man finds the page below the prefix; it renders without a warning, has the sections a
# user of Debian's tools looks for, and shows every option that the program's --help gives
# today, and those of each COMMAND's help.
CheckManualPage() { # PREFIX PROGRAM NAME [COMMAND...]
  local prefix=$1 program=$2 name=$3 page
  shift 3
  page=$(MANPATH=$prefix/share/man man -w "$name" 2>&1) || { Fail "man finds no page for $name: $page"; return; }
  LANG=C.UTF-8 MANWIDTH=100 man --warnings -l "$page" >"$tmp/$name.man" 2>"$tmp/$name.warnings" ||
    Fail "man cannot show $page"
  [ -s "$tmp/$name.warnings" ] && Fail "the page of $name has warnings: $(cat "$tmp/$name.warnings")"
  local section
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES "SEE ALSO"; do
    grep -qx "$section" "$tmp/$name.man" || Fail "the page of $name has no $section"
  done
  local command option
  for command in "" "$@"; do
    grep -q "^   $command\$" "$tmp/$name.man" || [ -z "$command" ] || echo "the page of $name lacks the command $command"
    "$program" $command --help | grep -oE '^ +(-[a-zA-Z], ?)?--[a-z-]+' | sed 's/^ *//' |
      while read -r option; do
        grep -qF -- "$option" "$tmp/$name.man" || echo "the page of $name lacks '$option' ${command:+of $command}"
      done
  done >"$tmp/$name.missing"
  [ -s "$tmp/$name.missing" ] && Fail "$(cat "$tmp/$name.missing")"
  grep -q "$("$program" --version | head -n 1)" "$tmp/$name.man" || Fail "the page of $name is not of this version"
  grep -q '??' "$tmp/$name.man" && Fail "the page of $name lost characters to its encoding: $(grep '??' "$tmp/$name.man")"
}

# The thumbnailer entry's command, as a file manager runs it (with the prefix's bin on
# the PATH): a PNG of the size asked for from a scene file, and for a file that is not
# GMS a failure soon, leaving no picture.
CheckThumbnails() { # PREFIX
  local command output=$tmp/thumbnail.png broken=$tmp/broken.gms
  command=$(sed -n 's/^Exec=//p' "$1/share/thumbnailers/korveldwarf.thumbnailer")
  Thumbnail() { # SIZE INPUT
    local line=${command//%s/$1}
    line=${line//%i/"$2"}
    line=${line//%o/"$output"}
    rm -f "$output"
    (PATH=$prefix/bin:$PATH && eval "timeout 10 $line") >"$tmp/thumbnail.log" 2>&1
  }
  Thumbnail 128 "$1/share/korveldwarf/scene/3/1.gms" || Fail "the thumbnailer fails on a scene file: $(cat "$tmp/thumbnail.log")"
  [ "$(identify -format '%wx%h %m' "$output" 2>&1)" = "128x128 PNG" ] ||
    Fail "the thumbnail is not a 128 x 128 PNG: $(identify "$output" 2>&1)"
  # A model goes through the installed import child.
  printf 'v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n%s\n' \
    'f 1 3 2
f 1 4 3
f 5 6 7
f 5 7 8
f 1 2 6
f 1 6 5
f 3 4 8
f 3 8 7
f 2 3 7
f 2 7 6
f 1 5 8
f 1 8 4' >"$tmp/cube.obj"
  Thumbnail 128 "$tmp/cube.obj" || Fail "the thumbnailer fails on a model: $(cat "$tmp/thumbnail.log")"
  [ "$(convert "$output" -alpha off -format '%[pixel:p{64,64}]' info: 2>&1)" = "srgb(122,184,184)" ] ||
    Fail "the thumbnail of a cube shows no face of it in the middle: $(convert "$output" -format '%[pixel:p{64,64}]' info: 2>&1)"
  printf 'New object\nnumverts numfaces\n3 1\nvertices:\n1 2 x\n' >"$broken"
  Thumbnail 256 "$broken"
  local status=$?
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || Fail "the thumbnailer on a broken file: status $status"
  [ -e "$output" ] && Fail "the thumbnailer left a picture of a broken file"
}

# The installed gms writes a video through its installed encoder module.
CheckVideo() { # PREFIX
  local video=$tmp/dance.mp4
  "$1/bin/gms" render "$1/share/korveldwarf/scene/3/1.gms" -o "$video" --frames 0:3 --size 64x48 \
    >"$tmp/video.log" 2>&1 || Fail "the installed gms makes no video: $(cat "$tmp/video.log")"
  [ "$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$video" 2>&1)" = h264 ] ||
    Fail "the installed gms's video is no H.264"
}

# The installed program, started elsewhere, loads its scene from beside itself: no
# error box (one would come before the main window), and the figure stands in the
# middle of the picture.
CheckSceneFound() { # PROGRAM
  (cd / && exec "$1") >"$tmp/scene.log" 2>&1 &
  PROGRAM_PID=$!
  local window WINDOW X Y WIDTH HEIGHT SCREEN shown=0
  if window=$(WaitForWindow OpenGL); then
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The figure's column above the floor.
    for y in $(seq $((Y + HEIGHT / 4)) 10 $((Y + HEIGHT / 2))); do
      IsPink $((X + WIDTH / 2)) "$y" || shown=1
    done
    [ "$shown" -eq 1 ] || Fail "no figure in the middle of the picture"
  elif WaitForWindow korveldwarf 1 >/dev/null; then
    Fail "an error box at start: the scene was not found"
  else
    Fail "no main window from $1 ($(cat "$tmp/scene.log"))"
  fi
  kill "$PROGRAM_PID" 2>/dev/null
  wait "$PROGRAM_PID" 2>/dev/null
  PROGRAM_PID=
}

# Whether two pictures hold the same pixels; a picture that cannot be read counts as
# the same as any other.
SamePixels() {
  local a b
  a=$(convert "$1" rgb:- 2>/dev/null | md5sum) b=$(convert "$2" rgb:- 2>/dev/null | md5sum)
  [ -z "$(convert "$1" rgb:- 2>/dev/null | head -c 1)" ] || [ "$a" = "$b" ]
}

# Starts the program as the desktop does from the menu entry, with FILE for %f (in
# the entry's Path, the prefix's bin on the PATH), then presses W: the dance file
# that W names is found in that folder, so no error box comes and the figure dances.
CheckDesktopLaunch() { # PREFIX FILE
  local entry=$1/share/applications/korveldwarf.desktop folder command
  folder=$(sed -n 's/^Path=//p' "$entry")
  command=$(sed -n 's/^Exec=//p' "$entry")
  command=${command//%f/\"$2\"}
  (cd "$folder" && PATH=$1/bin:$PATH && eval "exec $command") >"$tmp/launch.log" 2>&1 &
  PROGRAM_PID=$!
  local window WINDOW X Y WIDTH HEIGHT SCREEN
  if window=$(WaitForWindow OpenGL); then
    WaitForWindow korveldwarf 1 >/dev/null && Fail "an error box for the file the desktop gave"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The figure's body, below the prop, which turns all the time; it stands still
    # until W, once the first frames are drawn.
    local area=$((WIDTH / 4))x$((HEIGHT / 4))+$((X + WIDTH * 3 / 8))+$((Y + HEIGHT * 3 / 10))
    import -window root -crop "$area" "$tmp/before.png"
    for _ in $(seq 25); do
      sleep 0.2
      import -window root -crop "$area" "$tmp/still.png"
      SamePixels "$tmp/before.png" "$tmp/still.png" && break
      mv "$tmp/still.png" "$tmp/before.png"
    done
    xdotool windowfocus --sync "$window" key w
    # The new dance shows, then it moves on from frame to frame.
    local changes=0 last=$tmp/before.png
    for i in $(seq 30); do
      sleep 0.2
      import -window root -crop "$area" "$tmp/shot$i.png"
      SamePixels "$last" "$tmp/shot$i.png" || changes=$((changes + 1))
      last=$tmp/shot$i.png
      [ "$changes" -ge 2 ] && break
    done
    WaitForWindow korveldwarf 1 >/dev/null && Fail "an error box after W: its dance file was not found"
    [ "$changes" -ge 2 ] || Fail "the figure does not dance after W"
  else
    Fail "no main window from the menu entry's command ($(cat "$tmp/launch.log"))"
  fi
  kill "$PROGRAM_PID" 2>/dev/null
  wait "$PROGRAM_PID" 2>/dev/null
  PROGRAM_PID=
}
