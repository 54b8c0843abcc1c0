# Fresh minimal Debian 12 systems in chroots, for the CI run. Sourced; the caller sets
# $work (a folder of its own) and traps EXIT to RemoveChroots.
#
# The base system (debootstrap's minbase with make and git, what a bare machine has)
# is made once and kept as a tarball in $cache; each chroot unpacks it anew, so no
# package a run installs ever reaches the next run.

cache=${KORVELDWARF_CI_CACHE:-/var/cache/korveldwarf-ci}
suite=bookworm
base=$cache/$suite-minbase-make-git.tar
chroots=()
commandPids=()
stageTimes=()

# debootstrap on the host, from the host's own archive.
EnsureHostTools() {
  command -v debootstrap >/dev/null && return
  echo "== installing debootstrap on the host"
  flock /tmp/apt.lock apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends debootstrap
}

# The first archive the host's apt names (deb822 sources, or a one-line list).
HostMirror() {
  local uri
  uri=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security | head -n 1)
  [ -n "$uri" ] || uri=$(awk '$1 == "deb" && $0 !~ /security/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
  echo "${uri:-http://deb.debian.org/debian}"
}

# Runs a command, then tells how long it took; the times are kept for StageTimes.
Stage() { # NAME COMMAND...
  local name=$1 start=$SECONDS took
  shift
  echo "== $name"
  "$@"
  took=$((SECONDS - start))
  echo "== $name: $((took / 60)) min $((took % 60)) s"
  stageTimes+=("$name $((took / 60)):$(printf %02d $((took % 60)))")
}

StageTimes() {
  local IFS=,
  echo "${stageTimes[*]}"
}

# The base tarball, made unless it is there. A lock keeps two runs from making it at once.
MakeBase() {
  mkdir -p "$cache"
  exec 8>"$cache/lock"
  flock 8
  if [ -f "$base" ]; then
    echo "cached: $base"
  else
    local tmp
    tmp=$(mktemp -d "$cache/make.XXXXXX")
    debootstrap --variant=minbase --include=make,git "$suite" "$tmp/root" "$(HostMirror)" >"$tmp/log" 2>&1 ||
      { tail -n 30 "$tmp/log"; rm -rf --one-file-system "$tmp"; exit 1; }
    rm -rf "$tmp/root/var/cache/apt/archives/"*.deb "$tmp/root/var/lib/apt/lists/"*
    tar -C "$tmp/root" -cf "$tmp/base.tar" .
    mv "$tmp/base.tar" "$base"
    rm -rf --one-file-system "$tmp"
  fi
  flock -u 8
}

# A new chroot at DIR/root from the base, with the host's archive settings and name
# service, and the kernel's file systems mounted.
NewChroot() { # DIR
  local root=$1/root
  mkdir -p "$root"
  chroots+=("$root")
  tar -C "$root" -xf "$base"
  # The same archives as the host, reached the same way.
  rm -f "$root/etc/apt/sources.list"
  cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/" 2>/dev/null || true
  [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/"
  grep -l '^Acquire::' /etc/apt/apt.conf.d/* 2>/dev/null | xargs -r cp -t "$root/etc/apt/apt.conf.d/"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs tmpfs "$root/dev/shm"
}

# Runs a command in the chroot of DIR, in its checkout (or /check), as a fresh login
# would: root, CI set, no display. The chroot is made the root of a mount namespace of
# its own (pivot_root, not chroot: the kernel refuses a chrooted process the user
# namespaces that sandboxes such as bubblewrap make), with a PID namespace whose end
# ends every process the command left.
InChroot() { # DIR COMMAND...
  local root=$1/root
  shift
  # In the background, so that a signal to the run is handled at once, not when the
  # command ends.
  unshare --mount --propagation private --pid --fork --kill-child --mount-proc="$root/proc" \
    /bin/sh -c 'mount --rbind "$1" "$1" && cd "$1" && pivot_root . mnt && cd / && umount -l /mnt &&
                shift && exec /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
                  HOME=/root TERM=dumb CI=true \
                  sh -c "cd /korveldwarf 2>/dev/null || cd /check; exec \"\$@\"" sh "$@"' sh "$root" "$@" &
  local pid=$! status=0 kept=() other
  commandPids+=("$pid")
  wait "$pid" || status=$?
  # Ended and reaped: its number may go to another process on the machine, which the
  # clean-up must never signal.
  for other in "${commandPids[@]}"; do [ "$other" = "$pid" ] || kept+=("$other"); done
  commandPids=("${kept[@]}")
  return "$status"
}

# Ends the commands still running in the chroots, unmounts their file systems and
# deletes them. A chroot is deleted only when nothing is mounted below it any more.
RemoveChroots() {
  local status=$? root pid signal mounts
  # Neither a failing step nor a second interrupt cuts the clean-up short.
  set +e
  trap '' INT TERM
  for signal in TERM KILL; do
    for pid in "${commandPids[@]}"; do kill -"$signal" "$pid" 2>/dev/null; done
    for pid in "${commandPids[@]}"; do
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    done
  done
  for root in "${chroots[@]}"; do
    for mount in dev/shm dev/pts dev sys proc; do
      mountpoint -q "$root/$mount" && { umount "$root/$mount" || umount -l "$root/$mount"; }
    done
    mounts=$(awk -v root="$root/" 'index($2, root) == 1 { print $2 }' /proc/mounts)
    if [ -n "$mounts" ]; then
      echo "still mounted, kept: $mounts" >&2
      status=1
    else
      rm -rf --one-file-system "$root"
    fi
  done
  [ -n "${work:-}" ] && rmdir "$work"/* "$work" 2>/dev/null
  exit "$status"
}
