#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Turns a copy of the Debian 13 root into the kernel-display guest's root:
# Debian's kernel with the kernel's virtual display (vkms) built from
# Debian's own source, systemd with the user `zask` logged in on tty1 (the
# logind session mutter and KWin take their devices through), and the two
# shares the host gives it. Run by scripts/kernel-display.sh in the copy, as
# root, with the network; everything the guest runs for a trial comes from
# the source share, so the guest is made again only when this file or the
# root's packages change.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

apt-get update
apt-get install -y --no-install-recommends \
    linux-image-amd64 linux-headers-amd64 linux-source-6.12 xz-utils make gcc \
    systemd-sysv udev dbus libpam-systemd kmod procps util-linux \
    python3 python3-evdev python3-numpy libseat1

# The kernel the guest boots, and vkms built against its headers.
kernel="$(cd /lib/modules && ls -1 | sort -V | tail -n 1)"
work="$(mktemp -d)"
tar -C "$work" -xf /usr/src/linux-source-6.12.tar.xz --wildcards '*/drivers/gpu/drm/vkms/*'
vkms="$(echo "$work"/*/drivers/gpu/drm/vkms)"
make -C "/lib/modules/$kernel/build" M="$vkms" CONFIG_DRM_VKMS=m modules
install -D -m 644 "$vkms/vkms.ko" "/lib/modules/$kernel/updates/vkms.ko"
depmod -a "$kernel"
rm -rf "$work"
# The source package is only needed for the build; the image stays smaller.
apt-get purge -y linux-source-6.12
apt-get clean

# The display, and the shares' transport, loaded before the mounts.
printf 'vkms\nuinput\n9p\n9pnet_virtio\n' >/etc/modules-load.d/zask.conf

# The source share, read-only over the root's own copy of the tree, and the
# share the guest writes its account into.
mkdir -p /src/zask /mnt/zask-run
cat >/etc/fstab <<'FSTAB'
/dev/vda / ext4 rw,errors=remount-ro 0 1
zasksrc /src/zask 9p trans=virtio,version=9p2000.L,ro,msize=524288 0 0
zaskrun /mnt/zask-run 9p trans=virtio,version=9p2000.L,msize=524288 0 0
FSTAB
echo zask-kdisplay >/etc/hostname

# mutter leaves a display driven by vkms alone unless told: the same rules
# without that line.
if [[ -e /usr/lib/udev/rules.d/61-mutter.rules ]]; then
    grep -v 'mutter-device-ignore' /usr/lib/udev/rules.d/61-mutter.rules \
        >/etc/udev/rules.d/61-mutter.rules
fi

# The user whose session the compositor runs in, logged in on tty1.
id zask >/dev/null 2>&1 || useradd --create-home --uid 1000 --groups video,input,render \
    --shell /bin/bash zask
passwd -d root >/dev/null
# KWin activates its session, which logind grants without polkit to root
# alone: the job names the user (`user=`, zask where it names none).
cat >/usr/local/sbin/zask-autologin <<'LOGIN'
#!/bin/sh
user="$(sed -n 's/^user=//p' /mnt/zask-run/job 2>/dev/null)"
exec /sbin/agetty --autologin "${user:-zask}" --noclear "$1" "$TERM"
LOGIN
chmod 755 /usr/local/sbin/zask-autologin
mkdir -p /etc/systemd/system/getty@tty1.service.d
cat >/etc/systemd/system/getty@tty1.service.d/autologin.conf <<'UNIT'
[Unit]
RequiresMountsFor=/mnt/zask-run

[Service]
ExecStart=
ExecStart=-/usr/local/sbin/zask-autologin %I
UNIT
for home in /home/zask /root; do
    cat >"$home/.bash_profile" <<'PROFILE'
# The session's compositor, as the trial asks for it.
if [ "$(tty)" = /dev/tty1 ] && [ -r /src/zask/tests/kdisplay/session.sh ]; then
    exec bash /src/zask/tests/kdisplay/session.sh
fi
PROFILE
done
chown zask: /home/zask/.bash_profile

# The trial, as root beside the session, and then the power off whatever
# came of it.
cat >/usr/local/sbin/zask-guest-job <<'JOB'
#!/bin/bash
if [ -r /src/zask/tests/kdisplay/trial.sh ] && mountpoint -q /mnt/zask-run; then
    bash /src/zask/tests/kdisplay/trial.sh
else
    echo "zask-guest-job: the shares are not mounted" >&2
fi
systemctl poweroff
JOB
chmod 755 /usr/local/sbin/zask-guest-job
cat >/etc/systemd/system/zask-trial.service <<'UNIT'
[Unit]
Description=Zask trial on the kernel display
After=systemd-logind.service systemd-user-sessions.service getty@tty1.service
RequiresMountsFor=/src/zask /mnt/zask-run

[Service]
Type=oneshot
ExecStart=/usr/local/sbin/zask-guest-job
StandardOutput=journal+console
StandardError=journal+console

[Install]
WantedBy=multi-user.target
UNIT
systemctl enable zask-trial.service getty@tty1.service
# What a trial does not need and would only slow the boot.
systemctl mask apt-daily.timer apt-daily-upgrade.timer e2scrub_all.timer fstrim.timer \
    man-db.timer dpkg-db-backup.timer >/dev/null 2>&1 || true
# The root's rule that starts no service on install is no rule for a machine.
rm -f /usr/sbin/policy-rc.d
