#!/usr/bin/env bash
# Packs the Windows build into an installer, with Debian's wixl.
#
#   tools/windows/package.sh [BUILD_DIR [OUT_DIR]]   (default: build-windows)
#
# Takes BUILD_DIR/dist/tarvelle-monitor (made by tools/windows/build.sh) and
# leaves OUT_DIR (default BUILD_DIR)/tarvelle-monitor-<version>-x64.msi: per machine into
# "Program Files\Tarvelle Monitor", a Start-menu shortcut for the tray
# program, the service TarvelleMonitor installed (in service\, with a
# runtime of its own), started and given its recovery actions, its event
# source, and the command line in bin\ on the system's PATH. Uninstalling stops and removes all
# of it; the settings (the user's and the machine's) and the service's journal
# stay. A later version replaces an earlier one in place (a major upgrade,
# the UpgradeCode below never changes).
#
# TARVELLE_MSI_VERSION sets another version than the build's (the Wine test
# builds a later one to upgrade to). Exits 77 when wixl or the build is missing.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$repo/build-windows}")
out=$(realpath -m "${2:-$build}")
dist=$build/dist/tarvelle-monitor

command -v wixl >/dev/null && command -v msibuild >/dev/null || {
    echo "MSI skipped: wixl or msibuild is missing (tools/install-deps.sh --windows)" >&2
    exit 77
}
[ -f "$dist/service/tarvelle-monitord.exe" ] || {
    echo "MSI skipped: no Windows build in $dist (tools/windows/build.sh)" >&2
    exit 77
}
[ -f "$build/cmake/src/installer/tarvelle-closetray.exe" ] || {
    echo "no tarvelle-closetray.exe in $build/cmake/src/installer: build it first" >&2
    exit 1
}
version=${TARVELLE_MSI_VERSION:-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/cmake/CMakeCache.txt")}
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "bad version '$version'" >&2; exit 1; }

# Never to change: Windows Installer knows the product's versions by it. The
# product code is one per version (below): a package rebuilt for the same
# version is the same product, never a second entry beside the first.
upgrade_code=4E0F1C7A-2B6D-4C8E-9A51-7D3B2F60C914

# A component's GUID from its file's path: the same file keeps its GUID
# from one version to the next, as Windows Installer's rules want.
guid() {
    python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.NAMESPACE_URL, "tarvelle-monitor:" + sys.argv[1])).upper())' "$1"
}
# An identifier Windows Installer accepts: letters, digits, _ and .
ident() {
    local id=${1//[^A-Za-z0-9_.]/_}
    echo "f_$id"
}

# A PE file's version from its VS_FIXEDFILEINFO, "a.b.c.d"; nothing for a
# file without one (the compiler's runtime has none).
pe_version() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at >= 0:
    ms, ls = struct.unpack_from("<II", data, at + 8)
    print(f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")
PY
}
# The versions the File table gets, a line "FILE_ID VERSION" each.
versions_of() {
    local id=$1 file=$2 version
    version=$(pe_version "$file")
    [ -z "$version" ] || echo "$id $version" >>"$work/versions"
}

# Files of one folder of the program as components; the three programs are
# written by hand below.
components() {
    local folder=$1 indent=$2 file name rel
    for file in "$folder"/*; do
        [ -f "$file" ] || continue
        name=$(basename "$file")
        case "$name" in tarvelle-monitor.exe | tarvelle-monitord.exe | tarvelle-monitorctl.exe) continue ;; esac
        rel=${file#"$dist"/}
        versions_of "$(ident "$rel")" "$file"
        cat <<XML
$indent<Component Id="$(ident "c_$rel")" Guid="$(guid "$rel")" Win64="yes">
$indent  <File Id="$(ident "$rel")" Source="$rel" KeyPath="yes"/>
$indent</Component>
XML
    done
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
versions_of TrayExe "$dist/tarvelle-monitor.exe"
versions_of ServiceExe "$dist/service/tarvelle-monitord.exe"
versions_of CtlExe "$dist/bin/tarvelle-monitorctl.exe"
wxs=$work/tarvelle-monitor.wxs
cat >"$wxs" <<XML
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="$(guid "product-$version")" Name="Tarvelle Monitor" Language="1033" Version="$version"
           Manufacturer="Brumholt" UpgradeCode="$upgrade_code">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine"
             Description="Tarvelle Monitor $version"
             Comments="Feeds the Tarvelle USB watchdog board."/>
    <MajorUpgrade DowngradeErrorMessage="A later version of Tarvelle Monitor is already installed."/>
    <Media Id="1" Cabinet="tarvelle.cab" EmbedCab="yes"/>
    <Icon Id="icon.ico" SourceFile="$(realpath --relative-to="$dist" "$repo/resources/icons/icon.ico")"/>
    <Property Id="ARPPRODUCTICON" Value="icon.ico"/>

    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFiles64Folder">
        <Directory Id="INSTALLDIR" Name="Tarvelle Monitor">
          <Component Id="TrayProgram" Guid="$(guid tarvelle-monitor.exe)" Win64="yes">
            <File Id="TrayExe" Source="tarvelle-monitor.exe" KeyPath="yes"/>
          </Component>
$(components "$dist" "          ")
          <Directory Id="PlatformsDir" Name="platforms">
$(components "$dist/platforms" "            ")
          </Directory>
          <Directory Id="StylesDir" Name="styles">
$(components "$dist/styles" "            ")
          </Directory>
          <!-- The service with a runtime of its own: a tray program never
               holds a file the service loads, so the service, stopped around
               the replacement of its files, always starts on its own
               version's Qt. -->
          <Directory Id="ServiceDir" Name="service">
          <Component Id="Service" Guid="$(guid service/tarvelle-monitord.exe)" Win64="yes">
            <File Id="ServiceExe" Source="service/tarvelle-monitord.exe" KeyPath="yes"/>
            <ServiceInstall Id="ServiceInstall" Name="TarvelleMonitor" DisplayName="Tarvelle Monitor"
                            Description="Feeds the Tarvelle USB watchdog board from the machine's settings, also while no one is logged on."
                            Type="ownProcess" Start="auto" ErrorControl="normal" Account="LocalSystem"/>
            <ServiceControl Id="ServiceControl" Name="TarvelleMonitor"
                            Start="install" Stop="both" Remove="uninstall" Wait="yes"/>
            <RegistryKey Root="HKLM"
                         Key="SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tarvelle Monitor">
              <RegistryValue Name="EventMessageFile" Type="expandable" Value="[#ServiceExe]"/>
              <RegistryValue Name="TypesSupported" Type="integer" Value="7"/>
            </RegistryKey>
          </Component>
$(components "$dist/service" "          ")
          </Directory>
          <!-- The command line, on the system's PATH, with a runtime of its
               own too: a long "app exec" holds only its own files. -->
          <Directory Id="BinDir" Name="bin">
          <Component Id="CommandLine" Guid="$(guid bin/tarvelle-monitorctl.exe)" Win64="yes">
            <File Id="CtlExe" Source="bin/tarvelle-monitorctl.exe" KeyPath="yes"/>
          </Component>
$(components "$dist/bin" "          ")
          </Directory>
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder">
        <Component Id="StartMenuShortcut" Guid="$(guid start-menu-shortcut)" Win64="yes">
          <Shortcut Id="TrayShortcut" Name="Tarvelle Monitor" Target="[#TrayExe]"
                    WorkingDirectory="INSTALLDIR" Description="Feeds the Tarvelle USB watchdog board."/>
          <RegistryValue Root="HKLM" Key="Software\\Brumholt\\Tarvelle Monitor Installer"
                         Name="StartMenuShortcut" Type="integer" Value="1" KeyPath="yes"/>
        </Component>
      </Directory>
    </Directory>

    <!-- Restart on failure: the service's own step, run as the system once
         the service is registered. -->
    <!-- The tray programs of every session end before any file is
         replaced (an upgrade, a repair, the uninstall; a first install leaves a
         tray program from the zip running): no file in use, no reboot, no
         mixed versions. Its action (CloseTrayProgram, the .exe in the Binary
         table, run as the system: only the system and administrators may
         give the word the tray programs wait for) is added after wixl, which
         knows no such action. -->
    <Binary Id="CloseTray" SourceFile="$(realpath --relative-to="$dist" "$build/cmake/src/installer/tarvelle-closetray.exe")"/>
    <CustomAction Id="SetRecoveryActions" FileKey="ServiceExe" ExeCommand="--set-recovery"
                  Execute="deferred" Impersonate="no" Return="check"/>
    <!-- The uninstalling user's start at log-on, when it starts the tray
         program being removed: run as that user, while the files are there. -->
    <CustomAction Id="ForgetAutostart" FileKey="ServiceExe" ExeCommand="--forget-autostart"
                  Execute="deferred" Impersonate="yes" Return="ignore"/>
    <!-- Sequence numbers, not Before/After: wixl places those wrongly (a
         step meant before RemoveFiles landed ahead of InstallInitialize). -->
    <InstallExecuteSequence>
      <Custom Action="CloseTrayProgram" Sequence="1505">Installed OR WIX_UPGRADE_DETECTED</Custom>
      <Custom Action="SetRecoveryActions" Sequence="5850">NOT REMOVE</Custom>
      <Custom Action="ForgetAutostart" Sequence="3400">REMOVE="ALL" AND NOT UPGRADINGPRODUCTCODE</Custom>
    </InstallExecuteSequence>

    <Feature Id="Complete" Level="1">
      <ComponentRef Id="TrayProgram"/>
      <ComponentRef Id="Service"/>
      <ComponentRef Id="CommandLine"/>
      <ComponentRef Id="StartMenuShortcut"/>
    </Feature>
  </Product>
</Wix>
XML
# The feature holds every component written above.
refs=$(grep -o '<Component Id="f_c_[^"]*"' "$wxs" | sed 's/<Component Id=/      <ComponentRef Id=/; s/$/\/>/')
awk -v refs="$refs" '{ print } /<ComponentRef Id="StartMenuShortcut"\/>/ { print refs }' "$wxs" >"$wxs.new"
mv "$wxs.new" "$wxs"

mkdir -p "$out"
msi=$out/tarvelle-monitor-$version-x64.msi
rm -f "$msi"
# wixl finds the files only by paths relative to the folder it runs in.
(cd "$dist" && wixl --arch x64 -o "$msi" "$wxs")
# The .exe from the Binary table, in the script as the system, its exit
# code ignored (msidbCustomActionTypeExe + TypeBinaryData + TypeContinue
# + TypeInScript + TypeNoImpersonate). Its arguments: the product folder
# (its "." keeps the last backslash from escaping the quote) and the
# installing user, whose tray program of an earlier version it asks too.
msibuild "$msi" -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('CloseTrayProgram', 3138, 'CloseTray', '\"[INSTALLDIR].\" \"[LogonUser]\"')"
# bin\ at the end of the system's PATH, taken off again at the uninstall
# (Name: "=" set, "-" removed with the component, "*" the system's; Value:
# "[~];" after what is there). wixl knows no Environment element.
msibuild "$msi" -q "CREATE TABLE \`Environment\` (\`Environment\` CHAR(72) NOT NULL, \`Name\` CHAR(255) NOT NULL LOCALIZABLE, \`Value\` CHAR(255) LOCALIZABLE, \`Component_\` CHAR(72) NOT NULL PRIMARY KEY \`Environment\`)"
msibuild "$msi" -q "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`) VALUES ('PathToCommandLine', '=-*PATH', '[~];[BinDir]', 'CommandLine')"
msibuild "$msi" -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveEnvironmentStrings', 3300)"
msibuild "$msi" -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteEnvironmentStrings', 5200)"
# An earlier version goes inside the script, after the tray programs have
# ended (a step run as the system must be in the script; MajorUpgrade puts
# the removal ahead of it).
msibuild "$msi" -q "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = 1510 WHERE \`Action\` = 'RemoveExistingProducts'"
# wixl leaves the File table's versions empty: without them Windows
# Installer compares versioned files by date and may keep an old one.
while read -r id version; do
    msibuild "$msi" -q "UPDATE \`File\` SET \`Version\` = '$version' WHERE \`File\` = '$id'"
done <"$work/versions"
echo "MSI: $msi"
