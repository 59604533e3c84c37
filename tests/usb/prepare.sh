#!/usr/bin/env bash
# Makes the guest for the USB serial test in OUT (build/usb/guest): Debian's kernel, from the
# package linux-image-amd64 depends on, and a small initramfs of busybox, tests/usb/init and
# the modules for virtio-9p and the FTDI USB serial adapter. The kernel is fetched once; the
# initramfs is made again when what goes into it changed. Says what it could not do and exits
# non-zero.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: prepare.sh OUT}
mkdir -p "$out"
out=$(cd "$out" && pwd)

fail() { echo "usb test set-up: $*" >&2; exit 1; }

# What the guest needs; their dependencies come along.
wanted=(virtio_pci 9pnet_virtio 9p uhci-hcd ftdi_sio)

for tool in apt-get apt-cache dpkg-deb modinfo cpio gzip; do
    command -v "$tool" > /dev/null || fail "$tool is missing (bash scripts/deps.sh usb installs it)"
done
[ "$(head -c 4 /bin/busybox 2>/dev/null | tail -c 3)" = ELF ] ||
    fail "/bin/busybox is missing (package busybox-static)"

kernel_package() {
    apt-cache depends linux-image-amd64 2>/dev/null |
        sed -n 's/^ *Depends: \(linux-image-[^ ]*\)$/\1/p' | head -1
}

kernel=$out/kernel
if [ ! -f "$kernel/vmlinuz" ]; then
    pkg=$(kernel_package)
    if [ -z "$pkg" ]; then
        apt-get update -qq || true
        pkg=$(kernel_package)
    fi
    [ -n "$pkg" ] || fail "apt-cache names no kernel package for linux-image-amd64"
    work=$(mktemp -d "$out/download.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    chmod 0777 "$work" # apt fetches as its own user
    (cd "$work" && apt-get download -qq "$pkg" 2>&1 | grep -v '^W: Download is performed unsandboxed' >&2 || true)
    deb=$(ls "$work"/*.deb 2>/dev/null | head -1)
    [ -n "$deb" ] || fail "apt-get download $pkg fetched nothing"
    dpkg-deb --fsys-tarfile "$deb" > "$work/data.tar" || fail "dpkg-deb cannot read $deb"
    tar -tf "$work/data.tar" > "$work/list"
    rm -rf "$kernel.new" && mkdir -p "$kernel.new/modules" "$work/x"

    # Extracts module $1 and, before it, what it depends on; appends to the load order.
    declare -A seen=()
    take() {
        local m=$1 path dep
        [ -n "${seen[$m]:-}" ] && return 0
        seen[$m]=1
        path=$(grep -E "/lib/modules/[^/]+/kernel/.*/${m}\.ko$" "$work/list" | head -1)
        [ -n "$path" ] || fail "module $m is not in $pkg"
        tar -xf "$work/data.tar" -C "$work/x" "$path"
        for dep in $(modinfo -F depends "$work/x/$path" | tr ',' ' '); do take "$dep"; done
        cp "$work/x/$path" "$kernel.new/modules/$m.ko"
        echo "$m" >> "$kernel.new/modules.order"
    }
    for m in "${wanted[@]}"; do take "$m"; done
    vmlinuz=$(grep -E '^\./boot/vmlinuz-' "$work/list" | head -1)
    [ -n "$vmlinuz" ] || fail "no kernel image in $pkg"
    tar -xf "$work/data.tar" -C "$work/x" "$vmlinuz"
    cp "$work/x/$vmlinuz" "$kernel.new/vmlinuz"
    echo "$pkg" > "$kernel.new/package"
    rm -rf "$kernel" && mv "$kernel.new" "$kernel"
fi

stamp=$( (cat "$here/init" "$kernel/package" "$kernel/modules.order"; cksum < /bin/busybox) | cksum)
if [ ! -f "$out/initramfs.gz" ] || [ "$(cat "$out/initramfs.stamp" 2>/dev/null)" != "$stamp" ]; then
    root=$(mktemp -d "$out/initramfs.XXXXXX")
    mkdir -p "$root"/{bin,dev,proc,sys,newroot}
    cp /bin/busybox "$root/bin/"
    install -m 0755 "$here/init" "$root/init"
    cp -r "$kernel/modules" "$kernel/modules.order" "$root/"
    (cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) > "$out/initramfs.gz.new"
    rm -rf "$root"
    mv "$out/initramfs.gz.new" "$out/initramfs.gz"
    echo "$stamp" > "$out/initramfs.stamp"
fi
