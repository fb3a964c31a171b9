<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>BoardOwner</name>
    <message>
        <source>This owner cannot change its checks.</source>
        <translation>Dieser Besitzer kann seine Prüfungen nicht ändern.</translation>
    </message>
</context>
<context>
    <name>BoardRequest</name>
    <message>
        <source>heartbeat</source>
        <translation>Herzschlag</translation>
    </message>
    <message>
        <source>period of %1 min</source>
        <translation>Periode von %1 min</translation>
    </message>
    <message>
        <source>channel %1 set</source>
        <translation>Kanal %1 gesetzt</translation>
    </message>
    <message>
        <source>channel %1 released</source>
        <translation>Kanal %1 freigegeben</translation>
    </message>
    <message>
        <source>self test reset</source>
        <translation>Selbsttest Reset</translation>
    </message>
    <message>
        <source>self test power</source>
        <translation>Selbsttest Power</translation>
    </message>
    <message>
        <source>board timer paused</source>
        <translation>Board-Timer angehalten</translation>
    </message>
    <message>
        <source>board timer resumed</source>
        <translation>Board-Timer fortgesetzt</translation>
    </message>
    <message>
        <source>firmware version asked</source>
        <translation>Firmware-Version abgefragt</translation>
    </message>
</context>
<context>
    <name>BoardReset</name>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source> at about %1</source>
        <translation> gegen %1</translation>
    </message>
    <message>
        <source>after heartbeats were withheld for %1</source>
        <translation>nachdem Herzschläge %1 lang zurückgehalten wurden</translation>
    </message>
    <message>
        <source>after heartbeats were withheld</source>
        <translation>nachdem Herzschläge zurückgehalten wurden</translation>
    </message>
    <message>
        <source>The board reset this computer%1, %2%3</source>
        <translation>Das Board hat diesen Computer%1 zurückgesetzt, %2%3</translation>
    </message>
    <message>
        <source>The board may have reset this computer%1, %2%3; uncertain (power loss?): it started again sooner than the %4 period allows</source>
        <translation>Das Board hat diesen Computer%1 möglicherweise zurückgesetzt, %2%3; unsicher (Stromausfall?): er startete früher neu, als die Periode von %4 zulässt</translation>
    </message>
</context>
<context>
    <name>Check</name>
    <message>
        <source>no result within %1 s</source>
        <translation>kein Ergebnis innerhalb von %1 s</translation>
    </message>
    <message>
        <source>the previous run is still under way</source>
        <translation>der vorige Lauf ist noch im Gange</translation>
    </message>
    <message>
        <source> for %1 of %2 runs</source>
        <translation> in %1 von %2 Läufen</translation>
    </message>
    <message>
        <source> since %1</source>
        <translation> seit %1</translation>
    </message>
</context>
<context>
    <name>CheckConfig</name>
    <message>
        <source>check %1: </source>
        <translation>Prüfung %1: </translation>
    </message>
    <message>
        <source>the name &quot;%1&quot; is not 1 to 40 letters, digits, - or _</source>
        <translation>der Name „%1“ besteht nicht aus 1 bis 40 Buchstaben, Ziffern, - oder _</translation>
    </message>
    <message>
        <source>the name ping is the Ping_mode keys&apos; check</source>
        <translation>der Name ping ist die Prüfung der Ping_mode-Schlüssel</translation>
    </message>
    <message>
        <source>is required (%1)</source>
        <translation>ist erforderlich (%1)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not one of %2</source>
        <translation>„%1“ ist keiner der Werte %2</translation>
    </message>
    <message>
        <source>%1 checks are not available on this system</source>
        <translation>%1-Prüfungen sind auf diesem System nicht verfügbar</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not withhold or report</source>
        <translation>„%1“ ist weder withhold noch report</translation>
    </message>
    <message>
        <source>withhold is refused for a %1 check: a reset cures neither a full disk nor heat, and one that halts or resets a remote machine strands it; use Action=report</source>
        <translation>withhold wird für eine %1-Prüfung abgelehnt: ein Reset behebt weder einen vollen Datenträger noch Hitze, und einer, der eine entfernte Maschine anhält oder zurücksetzt, lässt sie unerreichbar zurück; Action=report verwenden</translation>
    </message>
    <message>
        <source>%1 is more than Runs=%2</source>
        <translation>%1 ist mehr als Runs=%2</translation>
    </message>
    <message>
        <source>%1= is not a key of a %2 check</source>
        <translation>%1= ist kein Schlüssel einer %2-Prüfung</translation>
    </message>
</context>
<context>
    <name>CheckDialog</name>
    <message>
        <source>Test once</source>
        <translation>Einmal testen</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Prüfung</translation>
    </message>
    <message>
        <source>withhold heartbeats</source>
        <translation>Herzschläge zurückhalten</translation>
    </message>
    <message>
        <source>report only</source>
        <translation>nur melden</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>check %1: a check of that name exists; edit it instead</source>
        <translation>Prüfung %1: eine Prüfung dieses Namens gibt es schon; stattdessen bearbeiten</translation>
    </message>
</context>
<context>
    <name>CheckKeys</name>
    <message>
        <source>is required</source>
        <translation>ist erforderlich</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number from %2 to %3</source>
        <translation>„%1“ ist keine Zahl von %2 bis %3</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a whole number from %2 to %3</source>
        <translation>„%1“ ist keine ganze Zahl von %2 bis %3</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not yes or no</source>
        <translation>„%1“ ist weder yes noch no</translation>
    </message>
</context>
<context>
    <name>CheckSet</name>
    <message>
        <source>the check ping runs at every heartbeat; the Ping tab shows what its hosts answer</source>
        <translation>die Prüfung ping läuft bei jedem Herzschlag; der Ping-Reiter zeigt, was ihre Hosts antworten</translation>
    </message>
    <message>
        <source>no check is called %1</source>
        <translation>keine Prüfung heißt %1</translation>
    </message>
</context>
<context>
    <name>CheckTrial</name>
    <message>
        <source>no such kind</source>
        <translation>keine solche Art</translation>
    </message>
</context>
<context>
    <name>ChecksView</name>
    <message>
        <source>Test once</source>
        <translation>Einmal testen</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Prüfung</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>Urteil</translation>
    </message>
    <message>
        <source>Since</source>
        <translation>Seit</translation>
    </message>
    <message>
        <source>Last seen</source>
        <translation>Zuletzt festgestellt</translation>
    </message>
    <message>
        <source>Add…</source>
        <translation>Hinzufügen…</translation>
    </message>
    <message>
        <source>Edit…</source>
        <translation>Bearbeiten…</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Removing %1…</source>
        <translation>%1 wird entfernt…</translation>
    </message>
    <message>
        <source>Testing %1…</source>
        <translation>%1 wird getestet…</translation>
    </message>
    <message>
        <source>Storing %1…</source>
        <translation>%1 wird gespeichert…</translation>
    </message>
    <message>
        <source>%1: %2 in %3 ms: %4 (a test: its verdict is unchanged)</source>
        <translation>%1: %2 in %3 ms: %4 (ein Test: ihr Urteil bleibt)</translation>
    </message>
    <message>
        <source>Refused: %1</source>
        <translation>Abgelehnt: %1</translation>
    </message>
    <message>
        <source>No checks run. Ping mode&apos;s hosts are the check &quot;ping&quot; (the Ping tab); Add makes another.</source>
        <translation>Es laufen keine Prüfungen. Die Hosts des Ping-Modus sind die Prüfung „ping“ (der Ping-Reiter); Hinzufügen legt eine weitere an.</translation>
    </message>
    <message>
        <source>A failing check withholds heartbeats unless its action is report. Test once runs a check one time; its verdict is unchanged.</source>
        <translation>Eine fehlschlagende Prüfung hält Herzschläge zurück, außer ihre Aktion ist report. Einmal testen führt eine Prüfung einmal aus; ihr Urteil bleibt.</translation>
    </message>
</context>
<context>
    <name>CommandCheck</name>
    <message>
        <source>is required</source>
        <translation>ist erforderlich</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an absolute path</source>
        <translation>„%1“ ist kein absoluter Pfad</translation>
    </message>
    <message>
        <source>could not be started: %1</source>
        <translation>konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>ran past its %1 s limit and was killed</source>
        <translation>lief über sein Limit von %1 s hinaus und wurde abgebrochen</translation>
    </message>
    <message>
        <source>crashed</source>
        <translation>stürzte ab</translation>
    </message>
    <message>
        <source>exit 0</source>
        <translation>Exit 0</translation>
    </message>
    <message>
        <source>exit 1</source>
        <translation>Exit 1</translation>
    </message>
    <message>
        <source>exit %1</source>
        <translation>Exit %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Show this help.</source>
        <translation>Diese Hilfe anzeigen.</translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation>Die Version anzeigen.</translation>
    </message>
    <message>
        <source>Start with the window hidden in the system tray (shown anyway when there is no tray).</source>
        <translation>Mit im Infobereich verborgenem Fenster starten (ohne Infobereich wird es trotzdem gezeigt).</translation>
    </message>
    <message>
        <source>Heartbeat source for the Tarvelle USB watchdog board.</source>
        <translation>Herzschlagquelle für das Tarvelle-USB-Watchdog-Board.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unerwartetes Argument „%1“.</translation>
    </message>
    <message>
        <source>Try &apos;tarvelle-monitor --help&apos;.</source>
        <translation>Siehe „tarvelle-monitor --help“.</translation>
    </message>
</context>
<context>
    <name>ConfigCheck</name>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 existiert nicht</translation>
    </message>
    <message>
        <source>%1 is a folder, not a settings file</source>
        <translation>%1 ist ein Ordner, keine Einstellungsdatei</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1= is not a setting; it is ignored (line %2)</source>
        <translation>%1= ist keine Einstellung; sie wird übergangen (Zeile %2)</translation>
    </message>
    <message>
        <source>%1= is not a setting; did you mean %3=? (line %2)</source>
        <translation>%1= ist keine Einstellung; war %3= gemeint? (Zeile %2)</translation>
    </message>
    <message>
        <source>%1= is set on line %2 and again on line %3; the last one applies</source>
        <translation>%1= steht in Zeile %2 und nochmals in Zeile %3; die letzte gilt</translation>
    </message>
    <message>
        <source>Port= is empty in %1</source>
        <translation>Port= ist leer in %1</translation>
    </message>
    <message>
        <source>%1 sets no Port= (%2)</source>
        <translation>%1 setzt kein Port= (%2)</translation>
    </message>
    <message>
        <source>%1 sets no Port=</source>
        <translation>%1 setzt kein Port=</translation>
    </message>
    <message>
        <source>%1; the settings in effect stay</source>
        <translation>%1; die geltenden Einstellungen bleiben</translation>
    </message>
    <message>
        <source>%1: that would stop feeding the board on %2, so the settings in effect stay (to stop feeding it, stop the service)</source>
        <translation>%1: damit würde das Board an %2 nicht mehr versorgt, daher bleiben die geltenden Einstellungen (um es nicht mehr zu versorgen, den Dienst anhalten)</translation>
    </message>
    <message>
        <source>%1: the service feeds no board</source>
        <translation>%1: der Dienst versorgt kein Board</translation>
    </message>
</context>
<context>
    <name>ConsoleStopWatcher</name>
    <message>
        <source>the console&apos;s closing</source>
        <translation>das Schließen der Konsole</translation>
    </message>
</context>
<context>
    <name>ControlOwner</name>
    <message>
        <source>Command from %1 through the control endpoint: %2</source>
        <translation>Befehl von %1 über den Steuerzugang: %2</translation>
    </message>
    <message>
        <source>Command refused to %1 at the control endpoint: %2 (%3)</source>
        <translation>Befehl von %1 am Steuerzugang abgelehnt: %2 (%3)</translation>
    </message>
    <message>
        <source>… and %1 more refused requests from %2</source>
        <translation>… und %1 weitere abgelehnte Anfragen von %2</translation>
    </message>
    <message>
        <source>Control client dropped: %1</source>
        <translation>Steuer-Client getrennt: %1</translation>
    </message>
    <message>
        <source>Control endpoint not served: %1</source>
        <translation>Steuerzugang nicht bereitgestellt: %1</translation>
    </message>
    <message>
        <source>a client</source>
        <translation>ein Client</translation>
    </message>
    <message>
        <source>no port is chosen</source>
        <translation>kein Port ist gewählt</translation>
    </message>
</context>
<context>
    <name>DiskCheck</name>
    <message>
        <source>&quot;%1&quot; is not an absolute path</source>
        <translation>„%1“ ist kein absoluter Pfad</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 has no size</source>
        <translation>%1 hat keine Größe</translation>
    </message>
    <message>
        <source>%1: %2 % free (%3 MiB)</source>
        <translation>%1: %2 % frei (%3 MiB)</translation>
    </message>
    <message>
        <source>, under %1 %</source>
        <translation>, unter %1 %</translation>
    </message>
    <message>
        <source>; %1 % of inodes free</source>
        <translation>; %1 % der Inodes frei</translation>
    </message>
</context>
<context>
    <name>DnsCheck</name>
    <message>
        <source>&quot;%1&quot; is an address, not a name</source>
        <translation>„%1“ ist eine Adresse, kein Name</translation>
    </message>
    <message>
        <source>%1 does not resolve: %2</source>
        <translation>%1 lässt sich nicht auflösen: %2</translation>
    </message>
    <message>
        <source>%1 resolved in %2 ms, over %3 ms</source>
        <translation>%1 in %2 ms aufgelöst, über %3 ms</translation>
    </message>
    <message>
        <source>%1 is %2 (%3 ms)</source>
        <translation>%1 ist %2 (%3 ms)</translation>
    </message>
</context>
<context>
    <name>EventJournal</name>
    <message>
        <source>Power</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>the board was being fed normally</source>
        <translation>das Board wurde normal versorgt</translation>
    </message>
    <message>
        <source>heartbeats were being withheld</source>
        <translation>Herzschläge wurden zurückgehalten</translation>
    </message>
    <message>
        <source>the board was not answering</source>
        <translation>das Board antwortete nicht</translation>
    </message>
    <message>
        <source>the port was unavailable</source>
        <translation>der Port war nicht verfügbar</translation>
    </message>
    <message>
        <source>the board timer was paused</source>
        <translation>der Board-Timer war angehalten</translation>
    </message>
    <message>
        <source>the board had not answered yet</source>
        <translation>das Board hatte noch nicht geantwortet</translation>
    </message>
    <message>
        <source>no port was chosen</source>
        <translation>kein Port war gewählt</translation>
    </message>
    <message>
        <source>cannot move %1 aside; no more is written until it can be</source>
        <translation>%1 kann nicht beiseitegelegt werden; bis dahin wird nichts mehr geschrieben</translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>The event journal cannot be written: %1</source>
        <translation>Das Ereignisprotokoll kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>no port chosen</source>
        <translation>kein Port gewählt</translation>
    </message>
    <message>
        <source>port %1</source>
        <translation>Port %1</translation>
    </message>
    <message>
        <source>Started Tarvelle Monitor %1, %2</source>
        <translation>Tarvelle Monitor %1 gestartet, %2</translation>
    </message>
    <message>
        <source>Stopped in order</source>
        <translation>Geordnet beendet</translation>
    </message>
    <message>
        <source>Menu: %1</source>
        <translation>Menü: %1</translation>
    </message>
    <message>
        <source>Command from %1: %2</source>
        <translation>Befehl von %1: %2</translation>
    </message>
    <message>
        <source>%1 (channel %2 pulse of %3 ms)</source>
        <translation>%1 (Kanal %2, Impuls von %3 ms)</translation>
    </message>
    <message>
        <source>Channel %1 was left set by the previous run&apos;s end during a pulse of %2 ms; released</source>
        <translation>Kanal %1 blieb durch das Ende des vorigen Laufs während eines Impulses von %2 ms gesetzt; freigegeben</translation>
    </message>
    <message>
        <source>Channel %1 was left set by the previous run&apos;s end during a %2 pulse; released</source>
        <translation>Kanal %1 blieb durch das Ende des vorigen Laufs während eines %2-Impulses gesetzt; freigegeben</translation>
    </message>
    <message>
        <source>Period set to %1 min</source>
        <translation>Periode auf %1 min gesetzt</translation>
    </message>
    <message>
        <source>Ping mode on, targets %1</source>
        <translation>Ping-Modus an, Ziele %1</translation>
    </message>
    <message>
        <source>Ping mode off</source>
        <translation>Ping-Modus aus</translation>
    </message>
    <message>
        <source>Last heartbeat written at %1</source>
        <translation>Letzter Herzschlag geschrieben um %1</translation>
    </message>
    <message>
        <source>The previous run ended unexpectedly</source>
        <translation>Der vorige Lauf endete unerwartet</translation>
    </message>
    <message>
        <source>The previous run ended unexpectedly after %1 (its last record)</source>
        <translation>Der vorige Lauf endete unerwartet nach %1 (seinem letzten Eintrag)</translation>
    </message>
    <message>
        <source>Recovery: %1</source>
        <translation>Wiederherstellung: %1</translation>
    </message>
</context>
<context>
    <name>EventLogDialog</name>
    <message>
        <source>No events recorded yet in %1</source>
        <translation>Noch keine Ereignisse aufgezeichnet in %1</translation>
    </message>
    <message>
        <source>Event log</source>
        <translation>Ereignisprotokoll</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Neu laden</translation>
    </message>
</context>
<context>
    <name>FileCheck</name>
    <message>
        <source>&quot;%1&quot; is not an absolute path</source>
        <translation>„%1“ ist kein absoluter Pfad</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>%1 fehlt</translation>
    </message>
    <message>
        <source>%1 modified %2 s ago, over %3 s</source>
        <translation>%1 vor %2 s geändert, über %3 s</translation>
    </message>
    <message>
        <source>%1 modified %2 s ago</source>
        <translation>%1 vor %2 s geändert</translation>
    </message>
</context>
<context>
    <name>HostCheck</name>
    <message>
        <source>%1 ping targets given; only the first %2 are checked</source>
        <translation>%1 Ping-Ziele angegeben; nur die ersten %2 werden geprüft</translation>
    </message>
</context>
<context>
    <name>HostProbeRunner</name>
    <message>
        <source>%1 is set</source>
        <translation>%1 ist gesetzt</translation>
    </message>
    <message>
        <source>Ping mode sends its %1 echo requests itself</source>
        <translation>Der Ping-Modus sendet seine %1-Echoanfragen selbst</translation>
    </message>
    <message>
        <source>Ping mode runs the ping command for %1 targets: %2</source>
        <translation>Der Ping-Modus ruft für %1-Ziele den Befehl ping auf: %2</translation>
    </message>
</context>
<context>
    <name>HttpCheck</name>
    <message>
        <source>&quot;%1&quot; is not an http or https URL</source>
        <translation>„%1“ ist keine http- oder https-URL</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a status or a range like 200-399</source>
        <translation>„%1“ ist kein Status und kein Bereich wie 200-399</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds no certificate that can be read</source>
        <translation>„%1“ enthält kein lesbares Zertifikat</translation>
    </message>
    <message>
        <source>no answer within %1 s</source>
        <translation>keine Antwort innerhalb von %1 s</translation>
    </message>
    <message>
        <source>no HTTP answer: %1</source>
        <translation>keine HTTP-Antwort: %1</translation>
    </message>
    <message>
        <source>returned %1</source>
        <translation>lieferte %1</translation>
    </message>
    <message>
        <source>returned %1 without &quot;%2&quot;</source>
        <translation>lieferte %1 ohne „%2“</translation>
    </message>
    <message>
        <source>returned %1 in %2 ms</source>
        <translation>lieferte %1 in %2 ms</translation>
    </message>
    <message>
        <source>https is not available in this build: its Qt has no TLS</source>
        <translation>https ist in diesem Build nicht verfügbar: sein Qt hat kein TLS</translation>
    </message>
</context>
<context>
    <name>JournalTimeline</name>
    <message>
        <source>Protected</source>
        <translation>Geschützt</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Unprotected</source>
        <translation>Ungeschützt</translation>
    </message>
    <message>
        <source>Asleep</source>
        <translation>Ruhezustand</translation>
    </message>
    <message>
        <source>Not running</source>
        <translation>Nicht in Betrieb</translation>
    </message>
    <message>
        <source>No record</source>
        <translation>Kein Eintrag</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
</context>
<context>
    <name>LinkState</name>
    <message>
        <source>Join the dialout group (sudo usermod -aG dialout $USER), then log in again</source>
        <translation>Treten Sie der Gruppe dialout bei (sudo usermod -aG dialout $USER) und melden Sie sich neu an</translation>
    </message>
    <message>
        <source>Ping mode has no target: heartbeats go on unchecked</source>
        <translation>Ping-Modus hat kein Ziel: Herzschläge gehen ungeprüft weiter</translation>
    </message>
    <message>
        <source>No port chosen</source>
        <translation>Kein Port gewählt</translation>
    </message>
    <message>
        <source>Waiting for the board&apos;s first answer on %1</source>
        <translation>Warte auf die erste Antwort des Boards an %1</translation>
    </message>
    <message>
        <source>Board answering on %1, last answer %2</source>
        <translation>Board antwortet an %1, letzte Antwort %2</translation>
    </message>
    <message>
        <source>Board not answering on %1, last answer %2</source>
        <translation>Board antwortet nicht an %1, letzte Antwort %2</translation>
    </message>
    <message>
        <source>Board not answering on %1</source>
        <translation>Board antwortet nicht an %1</translation>
    </message>
    <message>
        <source>Port %1 refused by the service&apos;s device policy (%2)</source>
        <translation>Port %1 von der Geräterichtlinie des Dienstes abgelehnt (%2)</translation>
    </message>
    <message>
        <source>Port busy: %1</source>
        <translation>Port belegt: %1</translation>
    </message>
    <message>
        <source>Port %1 unavailable</source>
        <translation>Port %1 nicht verfügbar</translation>
    </message>
    <message>
        <source>Heartbeats withheld</source>
        <translation>Herzschläge zurückgehalten</translation>
    </message>
    <message>
        <source>Heartbeats withheld: %1</source>
        <translation>Herzschläge zurückgehalten: %1</translation>
    </message>
    <message>
        <source>Board timer paused: computer sleeping</source>
        <translation>Board-Timer angehalten: Computer im Ruhezustand</translation>
    </message>
    <message>
        <source>Board timer paused</source>
        <translation>Board-Timer angehalten</translation>
    </message>
    <message>
        <source>Allow it with DeviceAllow= in the unit, or look at its DevicePolicy= (systemctl cat tarvelle-monitord)</source>
        <translation>Erlauben Sie ihn mit DeviceAllow= in der Unit, oder prüfen Sie deren DevicePolicy= (systemctl cat tarvelle-monitord)</translation>
    </message>
    <message>
        <source>Start tarvelle-monitord with --control user, and the tray program becomes its front end instead of opening the port</source>
        <translation>Starten Sie tarvelle-monitord mit --control user; dann wird das Infobereich-Programm dessen Oberfläche, statt den Port zu öffnen</translation>
    </message>
    <message>
        <source>Tarvelle Monitor: %1</source>
        <translation>Tarvelle Monitor: %1</translation>
    </message>
    <message>
        <source>, period %1 min</source>
        <translation>, Periode %1 min</translation>
    </message>
</context>
<context>
    <name>LinuxPlatform</name>
    <message>
        <source>no system bus: %1</source>
        <translation>kein Systembus: %1</translation>
    </message>
</context>
<context>
    <name>LoadCheck</name>
    <message>
        <source>is required: a load check is off until set</source>
        <translation>ist erforderlich: eine load-Prüfung ist aus, bis er gesetzt ist</translation>
    </message>
    <message>
        <source>is below %1</source>
        <translation>ist kleiner als %1</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>%1 is not a load average</source>
        <translation>%1 ist kein Lastmittel</translation>
    </message>
    <message>
        <source>load %1 %2 %3 on %4 cores: %5 per core</source>
        <translation>Last %1 %2 %3 auf %4 Kernen: %5 je Kern</translation>
    </message>
    <message>
        <source>, over %1</source>
        <translation>, über %1</translation>
    </message>
</context>
<context>
    <name>LocalOwner</name>
    <message>
        <source>Tarvelle Monitor</source>
        <translation>Tarvelle Monitor</translation>
    </message>
    <message>
        <source>Settings: %1</source>
        <translation>Einstellungen: %1</translation>
    </message>
    <message>
        <source>Mqtt_host is set, but this build publishes nothing over MQTT</source>
        <translation>Mqtt_host ist gesetzt, aber dieser Build veröffentlicht nichts über MQTT</translation>
    </message>
    <message>
        <source>No events recorded yet in %1</source>
        <translation>Noch keine Ereignisse aufgezeichnet in %1</translation>
    </message>
    <message>
        <source>Settings changed through the control endpoint: %1, but not kept: %2</source>
        <translation>Einstellungen über den Steuerzugang geändert: %1, aber nicht gespeichert: %2</translation>
    </message>
    <message>
        <source>the board on %1 did not answer the period of %2 min; it may count down another period</source>
        <translation>das Board an %1 hat die Periode von %2 min nicht beantwortet; es zählt womöglich eine weitere Periode herunter</translation>
    </message>
    <message>
        <source>the owner is stopping</source>
        <translation>der Besitzer hält an</translation>
    </message>
    <message>
        <source>the check ping is ping mode&apos;s: the Ping tab sets it</source>
        <translation>die Prüfung ping gehört dem Ping-Modus: der Ping-Reiter legt sie fest</translation>
    </message>
    <message>
        <source>no check is called %1</source>
        <translation>keine Prüfung heißt %1</translation>
    </message>
    <message>
        <source>Check %1 (%2) set</source>
        <translation>Prüfung %1 (%2) gesetzt</translation>
    </message>
    <message>
        <source>Check %1 (%2) removed</source>
        <translation>Prüfung %1 (%2) entfernt</translation>
    </message>
    <message>
        <source>%1, kept in %2</source>
        <translation>%1, gespeichert in %2</translation>
    </message>
    <message>
        <source>%1, but not kept: %2</source>
        <translation>%1, aber nicht gespeichert: %2</translation>
    </message>
    <message>
        <source>in effect until the owner stops, but not kept: %1</source>
        <translation>wirksam, bis der Besitzer anhält, aber nicht gespeichert: %1</translation>
    </message>
</context>
<context>
    <name>LogindSleepWatcher</name>
    <message>
        <source>Sleep not watched: no system bus (%1)</source>
        <translation>Ruhezustand nicht überwacht: kein Systembus (%1)</translation>
    </message>
    <message>
        <source>Sleep not watched: the system bus cannot pass the inhibitor lock</source>
        <translation>Ruhezustand nicht überwacht: der Systembus kann die Sperre nicht übergeben</translation>
    </message>
    <message>
        <source>Sleep not watched: cannot follow logind (%1)</source>
        <translation>Ruhezustand nicht überwacht: logind kann nicht verfolgt werden (%1)</translation>
    </message>
    <message>
        <source>Sleep not held back: logind gave no inhibitor lock (%1)</source>
        <translation>Ruhezustand nicht aufgehalten: logind gab keine Sperre (%1)</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>tray program</source>
        <translation>Infobereich-Programm</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Some stored settings could not be used:

%1</source>
        <translation>Einige gespeicherte Einstellungen konnten nicht verwendet werden:

%1</translation>
    </message>
    <message>
        <source>%1 (not present)</source>
        <translation>%1 (nicht vorhanden)</translation>
    </message>
    <message>
        <source>Device fw version: </source>
        <translation>Firmware-Version des Geräts: </translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Metrics folder...</source>
        <translation>Metrik-Ordner…</translation>
    </message>
    <message>
        <source>Folder of node_exporter&apos;s textfile collector</source>
        <translation>Ordner des Textfile-Collectors von node_exporter</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message numerus="yes">
        <source>Quit Tarvelle Monitor? Heartbeats stop, and the board resets this computer within %n min.</source>
        <translation>
            <numerusform>Tarvelle Monitor beenden? Die Herzschläge hören auf, und das Board setzt diesen Computer innerhalb von %n Minute zurück.</numerusform>
            <numerusform>Tarvelle Monitor beenden? Die Herzschläge hören auf, und das Board setzt diesen Computer innerhalb von %n Minuten zurück.</numerusform>
        </translation>
    </message>
    <message>
        <source>Tarvelle Monitor %1
Heartbeat source for the Tarvelle USB watchdog board.
Copyright 2026 Brumholt. Free software under the GNU GPL, version 2 or later.</source>
        <translation>Tarvelle Monitor %1
Herzschlagquelle für das Tarvelle-USB-Watchdog-Board.
Copyright 2026 Brumholt. Freie Software unter der GNU GPL, Version 2 oder später.</translation>
    </message>
    <message>
        <source>Tarvelle Monitor</source>
        <translation>Tarvelle Monitor</translation>
    </message>
    <message>
        <source>Device info</source>
        <translation>Geräteinfo</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>Set 1</source>
        <translation>Setzen (1)</translation>
    </message>
    <message>
        <source>Set 0</source>
        <translation>Freigeben (0)</translation>
    </message>
    <message>
        <source>Autostart</source>
        <translation>Autostart</translation>
    </message>
    <message>
        <source>Ping mode</source>
        <translation>Ping-Modus</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Event log…</source>
        <translation>Ereignisprotokoll…</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Seriell</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;Enter remote address here:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;Gegenstelle hier eingeben:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Any target answers</source>
        <translation>Ein Ziel antwortet</translation>
    </message>
    <message>
        <source>All targets answer</source>
        <translation>Alle Ziele antworten</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;Ping TimeOut&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;Ping-Wartezeit&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>Hold-off after boot</source>
        <translation>Wartezeit nach dem Start</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>Reset budget</source>
        <translation>Reset-Budget</translation>
    </message>
    <message>
        <source> resets</source>
        <translation> Resets</translation>
    </message>
    <message>
        <source>Report only: never withhold heartbeats</source>
        <translation>Nur melden: Herzschläge nie zurückhalten</translation>
    </message>
    <message>
        <source>Ping</source>
        <translation>Ping</translation>
    </message>
    <message>
        <source>min.</source>
        <translation>min.</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
    <message>
        <source>Channel 3</source>
        <translation>Kanal 3</translation>
    </message>
    <message>
        <source>Channel 4</source>
        <translation>Kanal 4</translation>
    </message>
    <message>
        <source>Self test</source>
        <translation>Selbsttest</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>Timer</translation>
    </message>
    <message>
        <source>Checks</source>
        <translation>Prüfungen</translation>
    </message>
    <message>
        <source>%1 (your board, moved from %2)</source>
        <translation>%1 (Ihr Board, umgezogen von %2)</translation>
    </message>
</context>
<context>
    <name>MemoryCheck</name>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>no MemAvailable in %1</source>
        <translation>kein MemAvailable in %1</translation>
    </message>
    <message>
        <source>%1 % available (%2 MiB)%3</source>
        <translation>%1 % verfügbar (%2 MiB)%3</translation>
    </message>
    <message>
        <source>, under %1 %</source>
        <translation>, unter %1 %</translation>
    </message>
    <message>
        <source>no memory pressure here (%1)</source>
        <translation>hier kein Speicherdruck (%1)</translation>
    </message>
    <message>
        <source>no full avg60 in %1</source>
        <translation>kein full avg60 in %1</translation>
    </message>
    <message>
        <source>pressure %1 %</source>
        <translation>Druck %1 %</translation>
    </message>
    <message>
        <source>, over %1 %</source>
        <translation>, über %1 %</translation>
    </message>
    <message>
        <source>the system told no available memory</source>
        <translation>das System nannte keinen verfügbaren Speicher</translation>
    </message>
    <message>
        <source>no memory pressure on this system</source>
        <translation>kein Speicherdruck auf diesem System</translation>
    </message>
</context>
<context>
    <name>Monitor</name>
    <message>
        <source>Computer going to sleep: board timer paused</source>
        <translation>Computer geht in den Ruhezustand: Board-Timer angehalten</translation>
    </message>
    <message>
        <source>Computer woke up: board timer stays paused from the menu</source>
        <translation>Computer aufgewacht: Board-Timer bleibt vom Menü aus angehalten</translation>
    </message>
    <message>
        <source>Computer woke up: board timer resumed</source>
        <translation>Computer aufgewacht: Board-Timer fortgesetzt</translation>
    </message>
    <message>
        <source>Metrics file: %1</source>
        <translation>Metrik-Datei: %1</translation>
    </message>
    <message>
        <source>Port %1 is given up once the pulse under way on it has ended</source>
        <translation>Port %1 wird aufgegeben, sobald der laufende Impuls darauf beendet ist</translation>
    </message>
    <message>
        <source>The port moves from %1 to %2 once the pulse under way has ended on %1</source>
        <translation>Der Port wechselt von %1 zu %2, sobald der laufende Impuls an %1 beendet ist</translation>
    </message>
    <message>
        <source>Board timer paused for the stop</source>
        <translation>Board-Timer für das Beenden angehalten</translation>
    </message>
    <message>
        <source>Board timer still paused from the menu, as the previous run left it</source>
        <translation>Board-Timer noch vom Menü aus angehalten, wie der vorige Lauf ihn hinterließ</translation>
    </message>
    <message>
        <source>Board timer resumed: the previous run left it paused (%1)</source>
        <translation>Board-Timer fortgesetzt: der vorige Lauf hinterließ ihn angehalten (%1)</translation>
    </message>
    <message>
        <source>The system is shutting down: the board&apos;s period is %1 min until it is up again</source>
        <translation>Das System fährt herunter: die Periode des Boards beträgt %1 min, bis es wieder läuft</translation>
    </message>
    <message>
        <source>The shutdown was called off: the board&apos;s period is %1 min again</source>
        <translation>Das Herunterfahren wurde abgebrochen: die Periode des Boards beträgt wieder %1 min</translation>
    </message>
    <message>
        <source>The board moved from %1 to %2</source>
        <translation>Das Board wechselte von %1 zu %2</translation>
    </message>
    <message>
        <source>Check %1 (%2, %3): %4: %5</source>
        <translation>Prüfung %1 (%2, %3): %4: %5</translation>
    </message>
</context>
<context>
    <name>MonitorCtl</name>
    <message>
        <source>status: every field, as JSON.</source>
        <translation>status: alle Felder, als JSON.</translation>
    </message>
    <message>
        <source>events: how many lines.</source>
        <translation>events: wie viele Zeilen.</translation>
    </message>
    <message>
        <source>events: go on printing new events until the owner stops.</source>
        <translation>events: neue Ereignisse ausgeben, bis der Besitzer endet.</translation>
    </message>
    <message>
        <source>Ask the owner at this socket (or pipe) instead of the system&apos;s, then the user&apos;s; may be given more than once.</source>
        <translation>Den Besitzer an diesem Socket (oder dieser Pipe) fragen statt an dem des Systems, dann dem des Benutzers; auch mehrfach.</translation>
    </message>
    <message>
        <source>Seconds to wait for an answer (5).</source>
        <translation>Sekunden, die auf eine Antwort gewartet wird (5).</translation>
    </message>
    <message>
        <source>What to do.</source>
        <translation>Was zu tun ist.</translation>
    </message>
    <message>
        <source>-n takes a number of lines, 1 or more</source>
        <translation>-n nimmt eine Zeilenzahl, 1 oder mehr</translation>
    </message>
    <message>
        <source>--timeout takes a number of seconds</source>
        <translation>--timeout nimmt eine Zahl von Sekunden</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>kein Befehl angegeben</translation>
    </message>
    <message>
        <source>no command is called &quot;%1&quot;</source>
        <translation>kein Befehl heißt „%1“</translation>
    </message>
    <message>
        <source>%1 takes %2 argument(s)</source>
        <translation>%1 nimmt %2 Argument(e)</translation>
    </message>
    <message>
        <source>period takes %1 to %2 minutes</source>
        <translation>period nimmt %1 bis %2 Minuten</translation>
    </message>
    <message>
        <source>pulse takes %1 or %2, then reset or power</source>
        <translation>pulse nimmt %1 oder %2, dann reset oder power</translation>
    </message>
    <message>
        <source>%1 takes channel %2 or %3</source>
        <translation>%1 nimmt Kanal %2 oder %3</translation>
    </message>
    <message>
        <source>test takes %1 (reset) or %2 (power)</source>
        <translation>test nimmt %1 (Reset) oder %2 (Power)</translation>
    </message>
    <message>
        <source>--json is for status</source>
        <translation>--json gilt für status</translation>
    </message>
    <message>
        <source>--follow is for events</source>
        <translation>--follow gilt für events</translation>
    </message>
    <message>
        <source>unknown state &quot;%1&quot;: %2</source>
        <translation>unbekannter Zustand „%1“: %2</translation>
    </message>
    <message>
        <source>the owner closed the connection</source>
        <translation>der Besitzer hat die Verbindung geschlossen</translation>
    </message>
    <message>
        <source>%1: done by the %2</source>
        <translation>%1: erledigt von %2</translation>
    </message>
    <message>
        <source>Firmware %1</source>
        <translation>Firmware %1</translation>
    </message>
    <message>
        <source>%1 (period %2 min, fed by the %3)</source>
        <translation>%1 (Periode %2 min, versorgt von %3)</translation>
    </message>
    <message>
        <source>no Tarvelle Monitor answers (%1)</source>
        <translation>kein Tarvelle Monitor antwortet (%1)</translation>
    </message>
    <message>
        <source>no Tarvelle Monitor answers: %1</source>
        <translation>kein Tarvelle Monitor antwortet: %1</translation>
    </message>
    <message>
        <source>the board did not tell its firmware version within %1 s</source>
        <translation>das Board hat seine Firmware-Version nicht innerhalb von %1 s genannt</translation>
    </message>
    <message>
        <source>no answer within %1 s</source>
        <translation>keine Antwort innerhalb von %1 s</translation>
    </message>
    <message>
        <source>owner</source>
        <translation>Besitzer</translation>
    </message>
    <message>
        <source>; the board reset this computer at %1</source>
        <translation>; das Board hat diesen Computer um %1 zurückgesetzt</translation>
    </message>
    <message>
        <source>; Tarvelle Monitor rebooted this computer in order at %1</source>
        <translation>; Tarvelle Monitor hat diesen Computer um %1 geordnet neu gestartet</translation>
    </message>
    <message>
        <source>app kick: a short note, e.g. what was done.</source>
        <translation>app kick: eine kurze Notiz, z. B. was getan wurde.</translation>
    </message>
    <message>
        <source>app exec: what a miss does, report (default) or withhold.</source>
        <translation>app exec: was ein Versäumnis bewirkt, report (Standard) oder withhold.</translation>
    </message>
    <message>
        <source>; failing: </source>
        <translation>; fehlschlagend: </translation>
    </message>
    <message>
        <source>no check is called &quot;%1&quot;</source>
        <translation>keine Prüfung heißt „%1“</translation>
    </message>
    <message>
        <source>No checks configured</source>
        <translation>Keine Prüfungen eingerichtet</translation>
    </message>
    <message>
        <source>This owner lists no checks (an older version)</source>
        <translation>Dieser Besitzer listet keine Prüfungen auf (eine ältere Version)</translation>
    </message>
    <message>
        <source>Shows the state of the program that feeds the Tarvelle watchdog board, or sends it a command.

Commands:
  status [--json]          the link state, as the status line shows it
  check                    monitoring-plugin check: 0 OK, 1 WARNING, 2 CRITICAL,
                           3 UNKNOWN; names the failing checks
  checks [NAME]            each check (or one): kind, action, verdict, since when,
                           evidence
  check-set NAME KEY=VALUE...  stores a check&apos;s keys (Kind=file Path=...) whole
  check-remove NAME        removes a check from the owner&apos;s settings
  check-test NAME [KEY=VALUE...]  runs a check once (or the one given), counting
                           toward no verdict
  events [-n N] [--follow] the journal&apos;s last N lines (10), then new ones
  period N                 the watchdog period, 1 to 9 minutes
  pulse 3|4 reset|power    sets a channel and releases it after the width
  set 3|4, release 3|4     sets or releases a channel
  test 1|2                 the board&apos;s self test: 1 reset, 2 power
  pause, resume            pauses or resumes the board&apos;s timer
  firmware                 the board&apos;s firmware version
  reload                   the owner reads its settings again
  app kick NAME [--note TEXT]           an application says it is alive
  app register NAME TIMEOUT [report|withhold]
  app extend NAME SECONDS, app fail NAME [REASON], app unregister NAME
  app list                 the applications and their deadlines
  app exec NAME [--timeout S] [--action A] -- COMMAND...
                           runs COMMAND, kicking while it runs; passes its
                           exit status on and fails NAME on a non-zero one
  doctor [PORT] [--json]   what stands between the program and the board, with
                           the fixes: 0 nothing, 1 a warning, 2 critical
  pin [PORT] [--yes]       (root) a udev rule for the board: ModemManager leaves
                           it alone, /dev/tarvelle-board names it; --remove

Exit status: 0 done, 1 refused or failed, 2 usage error, 3 no owner answers;
check: the codes above, and 3 for a usage error.</source>
        <extracomment>Keep the command column (up to the 27th character of each line) as it is: the shell&apos;s completion reads the commands from it.</extracomment>
        <translation>Zeigt den Zustand des Programms, das das Tarvelle-Watchdog-Board versorgt, oder sendet ihm einen Befehl.

Befehle:
  status [--json]          der Verbindungszustand, wie ihn die Statuszeile zeigt
  check                    Monitoring-Plugin-Prüfung: 0 OK, 1 WARNING, 2 CRITICAL,
                           3 UNKNOWN; nennt die fehlschlagenden Prüfungen
  checks [NAME]            jede Prüfung (oder eine): Art, Aktion, Urteil, seit wann,
                           Befund
  check-set NAME KEY=VALUE...  speichert die Schlüssel einer Prüfung (Kind=file Path=...) ganz
  check-remove NAME        entfernt eine Prüfung aus den Einstellungen des Besitzers
  check-test NAME [KEY=VALUE...]  führt eine Prüfung einmal aus (oder die gegebene),
                           ohne dass es für ein Urteil zählt
  events [-n N] [--follow] die letzten N Zeilen des Protokolls (10), dann neue
  period N                 die Watchdog-Periode, 1 bis 9 Minuten
  pulse 3|4 reset|power    setzt einen Kanal und gibt ihn nach der Dauer frei
  set 3|4, release 3|4     setzt einen Kanal oder gibt ihn frei
  test 1|2                 der Selbsttest des Boards: 1 Reset, 2 Power
  pause, resume            hält den Timer des Boards an oder setzt ihn fort
  firmware                 die Firmware-Version des Boards
  reload                   der Besitzer liest seine Einstellungen neu
  app kick NAME [--note TEXT]           eine Anwendung meldet, dass sie lebt
  app register NAME TIMEOUT [report|withhold]
  app extend NAME SECONDS, app fail NAME [REASON], app unregister NAME
  app list                 die Anwendungen und ihre Fristen
  app exec NAME [--timeout S] [--action A] -- COMMAND...
                           führt COMMAND aus und kickt, solange es läuft; gibt seinen
                           Exit-Status weiter und lässt NAME bei einem anderen als 0 fehlschlagen
  doctor [PORT] [--json]   was zwischen dem Programm und dem Board steht, mit
                           den Abhilfen: 0 nichts, 1 eine Warnung, 2 kritisch
  pin [PORT] [--yes]       (root) eine udev-Regel für das Board: ModemManager lässt
                           es in Ruhe, /dev/tarvelle-board benennt es; --remove

Exit-Status: 0 erledigt, 1 abgelehnt oder fehlgeschlagen, 2 Aufruffehler, 3 kein Besitzer antwortet;
check: die Codes oben, und 3 bei einem Aufruffehler.</translation>
    </message>
    <message>
        <source>%1 takes a check&apos;s name, then its keys as KEY=VALUE</source>
        <translation>%1 nimmt den Namen einer Prüfung, dann ihre Schlüssel als KEY=VALUE</translation>
    </message>
    <message>
        <source>the %1 cannot change its checks (it speaks control protocol %2)</source>
        <translation>der %1 kann seine Prüfungen nicht ändern (er spricht das Steuerprotokoll %2)</translation>
    </message>
    <message>
        <source>%1: %2 in %3 ms: %4</source>
        <translation>%1: %2 in %3 ms: %4</translation>
    </message>
</context>
<context>
    <name>MonitorPublishing</name>
    <message>
        <source>MQTT: %1</source>
        <translation>MQTT: %1</translation>
    </message>
    <message>
        <source>MQTT: publishing to %1:%2 as %3</source>
        <translation>MQTT: veröffentlicht an %1:%2 als %3</translation>
    </message>
</context>
<context>
    <name>MonitorService</name>
    <message>
        <source>ping mode off</source>
        <translation>Ping-Modus aus</translation>
    </message>
    <message>
        <source>ping mode on %1 (%2 ms)</source>
        <translation>Ping-Modus an %1 (%2 ms)</translation>
    </message>
    <message>
        <source>no address</source>
        <translation>keine Adresse</translation>
    </message>
    <message>
        <source>system service</source>
        <translation>Systemdienst</translation>
    </message>
    <message>
        <source>user service</source>
        <translation>Benutzerdienst</translation>
    </message>
    <message>
        <source>No answer yet from the board on %1, %2 s after the first request</source>
        <translation>Noch keine Antwort des Boards an %1, %2 s nach der ersten Anfrage</translation>
    </message>
    <message>
        <source>Reloading the settings</source>
        <translation>Einstellungen werden neu geladen</translation>
    </message>
    <message>
        <source>Reload refused: %1</source>
        <translation>Neu laden abgelehnt: %1</translation>
    </message>
    <message>
        <source>Settings reloaded, but %1</source>
        <translation>Einstellungen neu geladen, aber %1</translation>
    </message>
    <message>
        <source>Command from %1: %2</source>
        <translation>Befehl von %1: %2</translation>
    </message>
    <message>
        <source>Command refused to %1: %2 (%3)</source>
        <translation>Befehl an %1 abgelehnt: %2 (%3)</translation>
    </message>
    <message>
        <source>… and %1 more refused requests from %2</source>
        <translation>… und %1 weitere abgelehnte Anfragen von %2</translation>
    </message>
    <message>
        <source>%1 overrides %2 of %3</source>
        <translation>%1 überschreibt %2 aus %3</translation>
    </message>
    <message>
        <source>, a heartbeat every %1 ms</source>
        <translation>, ein Herzschlag alle %1 ms</translation>
    </message>
    <message>
        <source>Started Tarvelle Monitor %1 without a port: idle, nothing is sent. %2 (journal %3%4)</source>
        <translation>Tarvelle Monitor %1 ohne Port gestartet: untätig, nichts wird gesendet. %2 (Protokoll %3%4)</translation>
    </message>
    <message>
        <source>Started Tarvelle Monitor %1: settings %2, journal %3, port %4, period %5 min, %6%7</source>
        <translation>Tarvelle Monitor %1 gestartet: Einstellungen %2, Protokoll %3, Port %4, Periode %5 min, %6%7</translation>
    </message>
    <message>
        <source>Control endpoint not served: %1</source>
        <translation>Steuerzugang nicht bereitgestellt: %1</translation>
    </message>
    <message>
        <source>Set Port= in %1, then reload the service</source>
        <translation>Setzen Sie Port= in %1 und laden Sie dann den Dienst neu</translation>
    </message>
    <message>
        <source>No configuration file %1; the defaults apply</source>
        <translation>Keine Konfigurationsdatei %1; die Voreinstellungen gelten</translation>
    </message>
    <message>
        <source>PingTimeOut=%1 is not shorter than the heartbeat interval of %2 ms: a reply that takes longer than the interval counts as none</source>
        <translation>PingTimeOut=%1 ist nicht kürzer als der Herzschlagabstand von %2 ms: eine Antwort, die länger braucht, zählt als keine</translation>
    </message>
    <message>
        <source>Settings reloaded: port %1, period %2 min, %3</source>
        <translation>Einstellungen neu geladen: Port %1, Periode %2 min, %3</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keiner</translation>
    </message>
    <message>
        <source>Settings changed through the control endpoint: %1, kept in %2</source>
        <translation>Einstellungen über den Steuerzugang geändert: %1, gespeichert in %2</translation>
    </message>
    <message>
        <source>Settings changed through the control endpoint: %1, but not kept: %2</source>
        <translation>Einstellungen über den Steuerzugang geändert: %1, aber nicht gespeichert: %2</translation>
    </message>
    <message>
        <source>Stopping on %1</source>
        <translation>Beenden wegen %1</translation>
    </message>
    <message>
        <source>Stop_action=pause, but %1. %2</source>
        <translation>Stop_action=pause, aber %1. %2</translation>
    </message>
    <message>
        <source>Stopped in order</source>
        <translation>Geordnet beendet</translation>
    </message>
</context>
<context>
    <name>MonitorSettings</name>
    <message>
        <source>%1 is a folder, not a settings file; the defaults apply</source>
        <translation>%1 ist ein Ordner, keine Einstellungsdatei; die Voreinstellungen gelten</translation>
    </message>
    <message>
        <source>Cannot read the settings in %1; the defaults apply</source>
        <translation>Die Einstellungen in %1 können nicht gelesen werden; die Voreinstellungen gelten</translation>
    </message>
    <message>
        <source>%1 is not in INI form; what could be read applies</source>
        <translation>%1 ist nicht im INI-Format; was lesbar war, gilt</translation>
    </message>
    <message>
        <source>%1=%2 is not a whole number; using the default, %3</source>
        <translation>%1=%2 ist keine ganze Zahl; die Voreinstellung %3 gilt</translation>
    </message>
    <message>
        <source>%1=%2 is not usable; using %3</source>
        <translation>%1=%2 ist nicht verwendbar; %3 gilt</translation>
    </message>
    <message>
        <source>%1=%2 is not a yes/no value (yes/no, on/off, true/false, 1/0); using %3%4</source>
        <translation>%1=%2 ist kein Ja/Nein-Wert (yes/no, on/off, true/false, 1/0); %3 gilt%4</translation>
    </message>
    <message>
        <source>, which keeps feeding the board</source>
        <translation>, womit das Board weiter versorgt wird</translation>
    </message>
    <message>
        <source>%1=%2 is not pause or count; using count</source>
        <translation>%1=%2 ist weder pause noch count; count gilt</translation>
    </message>
    <message>
        <source>%1=%2 is not %3 or %4; using %3</source>
        <translation>%1=%2 ist weder %3 noch %4; %3 gilt</translation>
    </message>
    <message>
        <source>%1 lists %2 targets; only the first %3 are checked</source>
        <translation>%1 nennt %2 Ziele; nur die ersten %3 werden geprüft</translation>
    </message>
    <message>
        <source>Ping mode is on, but %1=%2 names no usable target: no heartbeat is sent</source>
        <translation>Der Ping-Modus ist an, aber %1=%2 nennt kein brauchbares Ziel: kein Herzschlag wird gesendet</translation>
    </message>
    <message>
        <source>%1=%2 is not a whole number from 0 to %3; using %4</source>
        <translation>%1=%2 ist keine ganze Zahl von 0 bis %3; %4 gilt</translation>
    </message>
    <message>
        <source>%1=%2 is not a yes/no value (yes/no, on/off, true/false, 1/0); using %3, which keeps feeding the board</source>
        <translation>%1=%2 ist kein Ja/Nein-Wert (yes/no, on/off, true/false, 1/0); %3 gilt, womit das Board weiter versorgt wird</translation>
    </message>
    <message>
        <source>%1=%2 is not usable (%3); no repair command is run</source>
        <translation>%1=%2 ist nicht verwendbar (%3); kein Reparaturbefehl wird ausgeführt</translation>
    </message>
    <message>
        <source>%1=%2 is not a whole number from %3 to %4; using %5</source>
        <translation>%1=%2 ist keine ganze Zahl von %3 bis %4; %5 gilt</translation>
    </message>
    <message>
        <source>%1=%2 is not 0, 3 or 4 (the channels a peripheral may be wired to); no power-cycle</source>
        <translation>%1=%2 ist nicht 0, 3 oder 4 (die Kanäle, an die ein Peripheriegerät angeschlossen sein kann); kein Aus- und Einschalten</translation>
    </message>
    <message>
        <source>%1=%2 is not a yes/no value (yes/no, on/off, true/false, 1/0); using %3</source>
        <translation>%1=%2 ist kein Ja/Nein-Wert (yes/no, on/off, true/false, 1/0); %3 gilt</translation>
    </message>
    <message>
        <source>Apps: %1</source>
        <translation>Apps: %1</translation>
    </message>
</context>
<context>
    <name>OrderlyReboot</name>
    <message>
        <source>the intent record could not be written (%1): nothing was asked, since the next start could not count the reboot</source>
        <translation>der Absichtseintrag konnte nicht geschrieben werden (%1): nichts wurde angefordert, da der nächste Start den Neustart nicht zählen könnte</translation>
    </message>
    <message>
        <source>Orderly reboot: intent recorded; the board&apos;s period goes to %1 min first</source>
        <translation>Geordneter Neustart: Absicht eingetragen; die Periode des Boards geht zuerst auf %1 min</translation>
    </message>
    <message>
        <source>Orderly reboot: the board did not take the %1 min period; the reboot is asked all the same</source>
        <translation>Geordneter Neustart: das Board hat die Periode von %1 min nicht übernommen; der Neustart wird trotzdem angefordert</translation>
    </message>
    <message>
        <source>the system accepted the reboot; if it hangs, the board resets the computer %1 min after the last heartbeat</source>
        <translation>das System hat den Neustart angenommen; hängt es, setzt das Board den Computer %1 min nach dem letzten Herzschlag zurück</translation>
    </message>
    <message>
        <source>the system refused the reboot (%1); the board has its period again</source>
        <translation>das System hat den Neustart abgelehnt (%1); das Board hat wieder seine Periode</translation>
    </message>
</context>
<context>
    <name>PauseMark</name>
    <message>
        <source>paused from the menu</source>
        <translation>vom Menü aus angehalten</translation>
    </message>
    <message>
        <source>computer sleeping</source>
        <translation>Computer im Ruhezustand</translation>
    </message>
    <message>
        <source>the service stopped</source>
        <translation>der Dienst wurde beendet</translation>
    </message>
</context>
<context>
    <name>PingCheck</name>
    <message>
        <source>run by the heartbeat</source>
        <translation>vom Herzschlag ausgeführt</translation>
    </message>
</context>
<context>
    <name>PortDoctor</name>
    <message>
        <source>No port is chosen</source>
        <translation>Kein Port ist gewählt</translation>
    </message>
    <message>
        <source>Name the board&apos;s port: tarvelle-monitorctl doctor PORT, then sudo tarvelle-monitorctl pin PORT (or Port= in %1)</source>
        <translation>Nennen Sie den Port des Boards: tarvelle-monitorctl doctor PORT, dann sudo tarvelle-monitorctl pin PORT (oder Port= in %1)</translation>
    </message>
    <message>
        <source>%1 is not there</source>
        <translation>%1 ist nicht vorhanden</translation>
    </message>
    <message>
        <source>Plug the board in; no serial device has a name in %1</source>
        <translation>Schließen Sie das Board an; kein serielles Gerät hat einen Namen in %1</translation>
    </message>
    <message>
        <source>Plug the board in, or choose one of: %1</source>
        <translation>Schließen Sie das Board an, oder wählen Sie eines von: %1</translation>
    </message>
    <message>
        <source>%1 (%2) is no USB device%3</source>
        <translation>%1 (%2) ist kein USB-Gerät%3</translation>
    </message>
    <message>
        <source>, driver %1</source>
        <translation>, Treiber %1</translation>
    </message>
    <message>
        <source>The board is a USB device: choose its port (ls -l %1)</source>
        <translation>Das Board ist ein USB-Gerät: wählen Sie seinen Port (ls -l %1)</translation>
    </message>
    <message>
        <source>USB %1</source>
        <translation>USB %1</translation>
    </message>
    <message>
        <source>no serial number</source>
        <translation>keine Seriennummer</translation>
    </message>
    <message>
        <source>serial %1</source>
        <translation>Seriennummer %1</translation>
    </message>
    <message>
        <source>at %1</source>
        <translation>an %1</translation>
    </message>
    <message>
        <source>driver %1</source>
        <translation>Treiber %1</translation>
    </message>
    <message>
        <source>%1 is %2: %3</source>
        <translation>%1 ist %2: %3</translation>
    </message>
    <message>
        <source>%1 may open it (group %2, mode %3)</source>
        <translation>%1 darf ihn öffnen (Gruppe %2, Modus %3)</translation>
    </message>
    <message>
        <source>%1 is not in the group %2, which the port belongs to (mode %3)</source>
        <translation>%1 ist nicht in der Gruppe %2, zu der der Port gehört (Modus %3)</translation>
    </message>
    <message>
        <source>sudo usermod -aG %1 %2, then log in again</source>
        <translation>sudo usermod -aG %1 %2, dann neu anmelden</translation>
    </message>
    <message>
        <source>The service&apos;s device policy admits ttyS, ttyACM and ttyUSB only, not %1</source>
        <translation>Die Geräterichtlinie des Dienstes lässt nur ttyS, ttyACM und ttyUSB zu, nicht %1</translation>
    </message>
    <message>
        <source>systemctl edit tarvelle-monitord: a DeviceAllow= line for its driver</source>
        <translation>systemctl edit tarvelle-monitord: eine DeviceAllow=-Zeile für seinen Treiber</translation>
    </message>
    <message>
        <source>The service joins the group %1 only; the port belongs to %2</source>
        <translation>Der Dienst tritt nur der Gruppe %1 bei; der Port gehört zu %2</translation>
    </message>
    <message>
        <source>sudo tarvelle-monitorctl pin, whose rule gives the port the group %1</source>
        <translation>sudo tarvelle-monitorctl pin, dessen Regel dem Port die Gruppe %1 gibt</translation>
    </message>
    <message>
        <source>No system bus here: ModemManager was not asked</source>
        <translation>Hier gibt es keinen Systembus: ModemManager wurde nicht gefragt</translation>
    </message>
    <message>
        <source>ModemManager is not running</source>
        <translation>ModemManager läuft nicht</translation>
    </message>
    <message>
        <source>ModemManager is running and ignores this device</source>
        <translation>ModemManager läuft und übergeht dieses Gerät</translation>
    </message>
    <message>
        <source>ModemManager is running and does not ignore this device: it probes a new serial port with AT commands and holds it for about 10 s</source>
        <translation>ModemManager läuft und übergeht dieses Gerät nicht: er prüft einen neuen seriellen Port mit AT-Befehlen und hält ihn etwa 10 s lang</translation>
    </message>
    <message>
        <source>sudo tarvelle-monitorctl pin (a udev rule with ID_MM_DEVICE_IGNORE=1)</source>
        <translation>sudo tarvelle-monitorctl pin (eine udev-Regel mit ID_MM_DEVICE_IGNORE=1)</translation>
    </message>
    <message>
        <source>The kernel log is not readable here (%1): brltty&apos;s claims not looked for</source>
        <translation>Das Kernel-Protokoll ist hier nicht lesbar (%1): nach Ansprüchen von brltty wurde nicht gesucht</translation>
    </message>
    <message>
        <source>brltty claimed a USB serial adapter (kernel log: %1)</source>
        <translation>brltty hat einen USB-Seriell-Adapter beansprucht (Kernel-Protokoll: %1)</translation>
    </message>
    <message>
        <source>sudo apt purge brltty, or sudo systemctl mask brltty-udev.service, then plug the board in again</source>
        <translation>sudo apt purge brltty, oder sudo systemctl mask brltty-udev.service, dann das Board neu anschließen</translation>
    </message>
    <message>
        <source>%1 stable names lead to %2: %3</source>
        <translation>%1 stabile Namen führen zu %2: %3</translation>
    </message>
    <message>
        <source>Keep one name in Port=, or sudo tarvelle-monitorctl pin for a name of its own</source>
        <translation>Behalten Sie einen Namen in Port=, oder sudo tarvelle-monitorctl pin für einen eigenen Namen</translation>
    </message>
    <message>
        <source>%1 is an adapter like %2 (USB %3) without a serial number: both go by one by-id name, which leads to whichever came last</source>
        <translation>%1 ist ein Adapter wie %2 (USB %3) ohne Seriennummer: beide laufen unter einem by-id-Namen, der zum zuletzt angeschlossenen führt</translation>
    </message>
    <message>
        <source>sudo tarvelle-monitorctl pin %1, whose rule names the board by its place on the bus (%2)</source>
        <translation>sudo tarvelle-monitorctl pin %1, dessen Regel das Board nach seinem Platz am Bus benennt (%2)</translation>
    </message>
    <message>
        <source>No Tarvelle Monitor feeds the board</source>
        <translation>Kein Tarvelle Monitor versorgt das Board</translation>
    </message>
    <message>
        <source>sudo systemctl enable --now tarvelle-monitord, or start tarvelle-monitor</source>
        <translation>sudo systemctl enable --now tarvelle-monitord, oder tarvelle-monitor starten</translation>
    </message>
    <message>
        <source>The %1 feeds it: %2</source>
        <translation>Der Besitzer (%1) versorgt es: %2</translation>
    </message>
    <message>
        <source>The %1 feeds %2, not %3</source>
        <translation>Der Besitzer (%1) versorgt %2, nicht %3</translation>
    </message>
    <message>
        <source>Point its Port= at %1 (tarvelle-monitorctl pin %1)</source>
        <translation>Richten Sie sein Port= auf %1 (tarvelle-monitorctl pin %1)</translation>
    </message>
    <message>
        <source>%1 (pid %2)</source>
        <translation>%1 (PID %2)</translation>
    </message>
    <message>
        <source>Held by its owner, %1</source>
        <translation>Von seinem Besitzer gehalten, %1</translation>
    </message>
    <message>
        <source>Held by %1: while it holds the port no Tarvelle Monitor can feed the board</source>
        <translation>Von %1 gehalten: solange es den Port hält, kann kein Tarvelle Monitor das Board versorgen</translation>
    </message>
    <message>
        <source>Stop %1, or choose the board&apos;s own port</source>
        <translation>Beenden Sie %1, oder wählen Sie den eigenen Port des Boards</translation>
    </message>
    <message>
        <source>Not asked: the owner refused the firmware query (%1)</source>
        <translation>Nicht gefragt: der Besitzer hat die Firmware-Abfrage abgelehnt (%1)</translation>
    </message>
    <message>
        <source>Not asked: another program holds the port</source>
        <translation>Nicht gefragt: ein anderes Programm hält den Port</translation>
    </message>
    <message>
        <source>The port would not open: %1</source>
        <translation>Der Port ließ sich nicht öffnen: %1</translation>
    </message>
    <message>
        <source>The board answers its owner: firmware %1</source>
        <translation>Das Board antwortet seinem Besitzer: Firmware %1</translation>
    </message>
    <message>
        <source>The board answers: firmware %1</source>
        <translation>Das Board antwortet: Firmware %1</translation>
    </message>
    <message>
        <source>Something answers, but told no firmware version</source>
        <translation>Etwas antwortet, nannte aber keine Firmware-Version</translation>
    </message>
    <message>
        <source>The board is silent: no answer to the firmware query</source>
        <translation>Das Board schweigt: keine Antwort auf die Firmware-Abfrage</translation>
    </message>
    <message>
        <source>Another program has %1 open: while it holds the port no Tarvelle Monitor can feed the board</source>
        <translation>Ein anderes Programm hat %1 geöffnet: solange es den Port hält, kann kein Tarvelle Monitor das Board versorgen</translation>
    </message>
    <message>
        <source>Close the program that holds it (a terminal program, another user&apos;s Tarvelle Monitor), or choose the board&apos;s own port</source>
        <translation>Schließen Sie das Programm, das ihn hält (ein Terminalprogramm, der Tarvelle Monitor eines anderen Benutzers), oder wählen Sie den eigenen Port des Boards</translation>
    </message>
    <message>
        <source>Is it the board? Check which device this is (%1)</source>
        <translation>Ist es das Board? Prüfen Sie, welches Gerät das ist (%1)</translation>
    </message>
    <message>
        <source>Check the cable and that this port is the board&apos;s (%1)</source>
        <translation>Prüfen Sie das Kabel und ob dieser Port der des Boards ist (%1)</translation>
    </message>
    <message>
        <source>Name the board&apos;s port: tarvelle-monitorctl doctor COM5 (Device Manager, Ports (COM &amp; LPT) lists them), then set Port in %1</source>
        <translation>Nennen Sie den Port des Boards: tarvelle-monitorctl doctor COM5 (der Geräte-Manager listet sie unter Anschlüsse (COM &amp; LPT)), dann setzen Sie Port in %1</translation>
    </message>
    <message>
        <source>Plug the board in; Windows lists no COM port</source>
        <translation>Schließen Sie das Board an; Windows listet keinen COM-Port</translation>
    </message>
    <message>
        <source>The board is a USB device: choose its port (%1)</source>
        <translation>Das Board ist ein USB-Gerät: wählen Sie seinen Port (%1)</translation>
    </message>
    <message>
        <source>no device node</source>
        <translation>kein Geräteknoten</translation>
    </message>
    <message>
        <source>Set Port=%1 in %2, then restart the service</source>
        <translation>Setzen Sie Port=%1 in %2, dann starten Sie den Dienst neu</translation>
    </message>
    <message>
        <source>As an administrator: reg add &quot;%1&quot; /v Port /d %2 /f, then sc stop %3 and sc start %3</source>
        <translation>Als Administrator: reg add &quot;%1&quot; /v Port /d %2 /f, dann sc stop %3 und sc start %3</translation>
    </message>
    <message>
        <source>No Tarvelle Monitor service is installed</source>
        <translation>Kein Tarvelle-Monitor-Dienst ist installiert</translation>
    </message>
    <message>
        <source>The service %1 is installed (%2), but no port is set for it</source>
        <translation>Der Dienst %1 ist installiert (%2), aber für ihn ist kein Port gesetzt</translation>
    </message>
    <message>
        <source>The service %1 (%2) is set to feed %3, not %4</source>
        <translation>Der Dienst %1 (%2) ist eingestellt, %3 zu versorgen, nicht %4</translation>
    </message>
    <message>
        <source>Two programs try to feed %1: the service %2 (%3) is set to, and %4 feeds it now</source>
        <translation>Zwei Programme versuchen, %1 zu versorgen: der Dienst %2 (%3) ist dafür eingestellt, und %4 versorgt ihn jetzt</translation>
    </message>
    <message>
        <source>Leave the port to the service: end %1, then sc start %2</source>
        <translation>Überlassen Sie den Port dem Dienst: beenden Sie %1, dann sc start %2</translation>
    </message>
    <message>
        <source>The service %1 (%2) is set to feed %3</source>
        <translation>Der Dienst %1 (%2) ist eingestellt, %3 zu versorgen</translation>
    </message>
    <message>
        <source>Device Manager, Ports (COM &amp; LPT)</source>
        <translation>Geräte-Manager, Anschlüsse (COM &amp; LPT)</translation>
    </message>
    <message>
        <source>Start the service (sc start %1), or start the tray program</source>
        <translation>Starten Sie den Dienst (sc start %1) oder das Tray-Programm</translation>
    </message>
    <message>
        <source>Held by %1, which does not answer here: the port is left to it</source>
        <translation>Gehalten von %1, das hier nicht antwortet: der Port wird ihm überlassen</translation>
    </message>
    <message>
        <source>Ask it where it answers: tarvelle-monitorctl status (or --endpoint its pipe)</source>
        <translation>Fragen Sie es dort, wo es antwortet: tarvelle-monitorctl status (oder --endpoint seine Pipe)</translation>
    </message>
    <message>
        <source>the service %1</source>
        <translation>der Dienst %1</translation>
    </message>
</context>
<context>
    <name>PowerBroadcastWatcher</name>
    <message>
        <source>Sleep not watched: no window class (error %1)</source>
        <translation>Ruhezustand nicht überwacht: keine Fensterklasse (Fehler %1)</translation>
    </message>
    <message>
        <source>Sleep not watched: no window (error %1)</source>
        <translation>Ruhezustand nicht überwacht: kein Fenster (Fehler %1)</translation>
    </message>
</context>
<context>
    <name>ProcessCheck</name>
    <message>
        <source>give either Pid_file= or Executable=</source>
        <translation>entweder Pid_file= oder Executable= angeben</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>%1 fehlt</translation>
    </message>
    <message>
        <source>%1 holds no process id</source>
        <translation>%1 enthält keine Prozess-ID</translation>
    </message>
    <message>
        <source>process %1 is gone</source>
        <translation>Prozess %1 ist weg</translation>
    </message>
    <message>
        <source>process %1 is a zombie</source>
        <translation>Prozess %1 ist ein Zombie</translation>
    </message>
    <message>
        <source>process %1 is alive (%2)</source>
        <translation>Prozess %1 lebt (%2)</translation>
    </message>
    <message>
        <source>%1 runs as process %2</source>
        <translation>%1 läuft als Prozess %2</translation>
    </message>
    <message>
        <source>%1 is only a zombie</source>
        <translation>%1 ist nur ein Zombie</translation>
    </message>
    <message>
        <source>no process of %1</source>
        <translation>kein Prozess von %1</translation>
    </message>
    <message>
        <source>process %1: %2</source>
        <translation>Prozess %1: %2</translation>
    </message>
</context>
<context>
    <name>ProtectionNotifier</name>
    <message>
        <source>Protection lost</source>
        <translation>Schutz verloren</translation>
    </message>
    <message>
        <source>Protection restored</source>
        <translation>Schutz wiederhergestellt</translation>
    </message>
</context>
<context>
    <name>QSerialPort</name>
    <message>
        <source>Permission error while locking the device</source>
        <translation>Berechtigungsfehler beim Sperren des Geräts</translation>
    </message>
    <message>
        <source>Permission error while creating lock file</source>
        <translation>Berechtigungsfehler beim Anlegen der Sperrdatei</translation>
    </message>
    <message>
        <source>Operation timed out</source>
        <translation>Zeitüberschreitung der Operation</translation>
    </message>
    <message>
        <source>Device is not open</source>
        <translation>Das Gerät ist nicht geöffnet</translation>
    </message>
</context>
<context>
    <name>RecoveryLadder</name>
    <message>
        <source>Power-cycle: channel %1 released after %2</source>
        <translation>Aus- und Einschalten: Kanal %1 nach %2 freigegeben</translation>
    </message>
    <message>
        <source>Repair command %1 %2</source>
        <translation>Reparaturbefehl %1 %2</translation>
    </message>
    <message>
        <source>Orderly reboot: %1</source>
        <translation>Geordneter Neustart: %1</translation>
    </message>
    <message>
        <source>Report only: would reapply %1: %2</source>
        <translation>Nur melden: würde %1 neu anwenden: %2</translation>
    </message>
    <message>
        <source>Report only: would reapply the network, but %1</source>
        <translation>Nur melden: würde das Netzwerk neu anwenden, aber %1</translation>
    </message>
    <message>
        <source>Network reapply: %1</source>
        <translation>Netzwerk neu anwenden: %1</translation>
    </message>
    <message>
        <source>Checks fail (%1): running the repair command %2 (time limit %3)</source>
        <translation>Prüfungen schlagen fehl (%1): Reparaturbefehl %2 wird ausgeführt (Zeitlimit %3)</translation>
    </message>
    <message>
        <source>Checks fail (%1): reapplying the connection of the default route</source>
        <translation>Prüfungen schlagen fehl (%1): die Verbindung der Standardroute wird neu angewendet</translation>
    </message>
    <message>
        <source>Checks fail (%1): power-cycling channel %2: set, held %3, released, then %4 to come back</source>
        <translation>Prüfungen schlagen fehl (%1): Kanal %2 wird aus- und eingeschaltet: gesetzt, %3 gehalten, freigegeben, dann %4 zum Wiederkommen</translation>
    </message>
    <message>
        <source>Checks fail (%1): rebooting in order%2</source>
        <translation>Prüfungen schlagen fehl (%1): geordneter Neustart%2</translation>
    </message>
    <message>
        <source>Report only: would run the repair command %1: %2</source>
        <translation>Nur melden: würde den Reparaturbefehl %1 ausführen: %2</translation>
    </message>
    <message>
        <source>Report only: would power-cycle channel %1 (held %2): %3</source>
        <translation>Nur melden: würde Kanal %1 aus- und einschalten (%2 gehalten): %3</translation>
    </message>
    <message>
        <source>Report only: would reboot in order, the board&apos;s period at %1 min first: %2</source>
        <translation>Nur melden: würde geordnet neu starten, die Periode des Boards zuerst auf %1 min: %2</translation>
    </message>
    <message>
        <source>%1 did not help</source>
        <translation>%1: hat nicht geholfen</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1: fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1; checks have until %2 to pass</source>
        <translation>%1; Prüfungen haben bis %2 Zeit zu bestehen</translation>
    </message>
    <message>
        <source>Recovered by %1 at %2</source>
        <translation>Wiederhergestellt durch „%1“ um %2</translation>
    </message>
    <message>
        <source>the repair command</source>
        <translation>Reparaturbefehl</translation>
    </message>
    <message>
        <source>network reapply</source>
        <translation>Netzwerk neu anwenden</translation>
    </message>
    <message>
        <source>network reapply of %1</source>
        <translation>Netzwerk neu anwenden für %1</translation>
    </message>
    <message>
        <source>power-cycling channel %1</source>
        <translation>Aus- und Einschalten von Kanal %1</translation>
    </message>
    <message>
        <source>the orderly reboot</source>
        <translation>geordneter Neustart</translation>
    </message>
    <message>
        <source>withholding heartbeats</source>
        <translation>Herzschläge zurückhalten</translation>
    </message>
    <message>
        <source>Report only: finding what %1 would do: %2</source>
        <translation>Nur melden: es wird ermittelt, was „%1“ tun würde: %2</translation>
    </message>
    <message>
        <source>Running the repair command; heartbeats continue until it ends: %1</source>
        <translation>Reparaturbefehl läuft; bis er endet, gehen die Herzschläge weiter: %1</translation>
    </message>
    <message>
        <source>Reapplying the network connection; heartbeats continue: %1</source>
        <translation>Die Netzwerkverbindung wird neu angewendet; die Herzschläge gehen weiter: %1</translation>
    </message>
    <message>
        <source>Power-cycling channel %1; heartbeats continue: %2</source>
        <translation>Kanal %1 wird aus- und eingeschaltet; die Herzschläge gehen weiter: %2</translation>
    </message>
    <message>
        <source>Rebooting in order; heartbeats continue: %1</source>
        <translation>Geordneter Neustart läuft; die Herzschläge gehen weiter: %1</translation>
    </message>
    <message>
        <source>Report only: after %1 (not taken), checks have until %2 to pass: %3</source>
        <translation>Nur melden: nach „%1“ (nicht ausgeführt) haben Prüfungen bis %2 Zeit zu bestehen: %3</translation>
    </message>
    <message>
        <source>After %1, checks have until %2 to pass; heartbeats continue: %3</source>
        <translation>Nach „%1“ haben Prüfungen bis %2 Zeit zu bestehen; die Herzschläge gehen weiter: %3</translation>
    </message>
    <message>
        <source>Report only: after %1 (not taken), the next failing check would take the next step: %2</source>
        <translation>Nur melden: nach „%1“ (nicht ausgeführt) würde die nächste fehlschlagende Prüfung den nächsten Schritt auslösen: %2</translation>
    </message>
    <message>
        <source>Repair command ended (%1); heartbeats continue until the next check: %2</source>
        <translation>Reparaturbefehl beendet (%1); bis zur nächsten Prüfung gehen die Herzschläge weiter: %2</translation>
    </message>
    <message>
        <source>After %1, the next failing check takes the next step: %2</source>
        <translation>Nach „%1“ löst die nächste fehlschlagende Prüfung den nächsten Schritt aus: %2</translation>
    </message>
</context>
<context>
    <name>RemoteOwner</name>
    <message>
        <source>Not fed: no program answers for the board</source>
        <translation>Nicht versorgt: kein Programm antwortet für das Board</translation>
    </message>
    <message>
        <source>Fed by the %1</source>
        <translation>Versorgt vom %1</translation>
    </message>
    <message>
        <source>No events from the program that feeds the board</source>
        <translation>Keine Ereignisse von dem Programm, das das Board versorgt</translation>
    </message>
    <message>
        <source>No program that feeds the board can be reached: %1</source>
        <translation>Kein Programm, das das Board versorgt, ist erreichbar: %1</translation>
    </message>
    <message>
        <source>The %1 stopped at %2: nothing feeds the board</source>
        <translation>Der %1 wurde um %2 beendet: nichts versorgt das Board</translation>
    </message>
    <message>
        <source>owner</source>
        <translation>Besitzer</translation>
    </message>
    <message>
        <source>Protection lost</source>
        <translation>Schutz verloren</translation>
    </message>
    <message>
        <source>Protection restored</source>
        <translation>Schutz wiederhergestellt</translation>
    </message>
    <message>
        <source>Not sent: no program answers for the board</source>
        <translation>Nicht gesendet: kein Programm antwortet für das Board</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>The owner&apos;s version cannot change its checks.</source>
        <translation>Die Version des Besitzers kann seine Prüfungen nicht ändern.</translation>
    </message>
    <message>
        <source>No owner answers.</source>
        <translation>Kein Besitzer antwortet.</translation>
    </message>
</context>
<context>
    <name>RepairCommand</name>
    <message>
        <source>no program named</source>
        <translation>kein Programm angegeben</translation>
    </message>
    <message>
        <source>the program %1 looks like an option</source>
        <translation>das Programm %1 sieht wie eine Option aus</translation>
    </message>
    <message>
        <source>exited with %1 after %2</source>
        <translation>endete mit %1 nach %2</translation>
    </message>
    <message>
        <source>crashed after %1</source>
        <translation>stürzte nach %1 ab</translation>
    </message>
    <message>
        <source>was stopped at its time limit of %1</source>
        <translation>wurde an seinem Zeitlimit von %1 beendet</translation>
    </message>
    <message>
        <source>could not be started: %1</source>
        <translation>konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>; output: %1</source>
        <translation>; Ausgabe: %1</translation>
    </message>
</context>
<context>
    <name>ResetGuard</name>
    <message>
        <source>1 reset</source>
        <translation>1 Reset</translation>
    </message>
    <message>
        <source>%1 resets</source>
        <translation>%1 Resets</translation>
    </message>
    <message>
        <source>An unreadable withholding record was removed and counted as an uncertain reset: %1</source>
        <translation>Ein unlesbarer Zurückhalte-Eintrag wurde entfernt und als unsicherer Reset gezählt: %1</translation>
    </message>
    <message>
        <source>; kept as %1</source>
        <translation>; aufbewahrt als %1</translation>
    </message>
    <message>
        <source>The reset ledger could not be read and starts empty: %1%2</source>
        <translation>Das Reset-Verzeichnis konnte nicht gelesen werden und beginnt leer: %1%2</translation>
    </message>
    <message>
        <source>The reset ledger could not be read: %1</source>
        <translation>Das Reset-Verzeichnis konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The reset ledger could not be read: %1%2; the reset budget counts as spent (%3 assumed), so failing checks do not withhold heartbeats until it re-arms</source>
        <translation>Das Reset-Verzeichnis konnte nicht gelesen werden: %1%2; das Reset-Budget gilt als verbraucht (%3 angenommen), daher halten fehlschlagende Prüfungen keine Herzschläge zurück, bis es wieder bereitsteht</translation>
    </message>
    <message>
        <source>Checks fail during the hold-off after boot (%1); they count from %2, heartbeats continue until then</source>
        <translation>Prüfungen schlagen während der Wartezeit nach dem Start fehl (%1); sie zählen ab %2, bis dahin gehen die Herzschläge weiter</translation>
    </message>
    <message>
        <source>Report only: would withhold heartbeats: %1</source>
        <translation>Nur melden: würde Herzschläge zurückhalten: %1</translation>
    </message>
    <message>
        <source>Report only: checks pass again; heartbeats would resume</source>
        <translation>Nur melden: Prüfungen bestehen wieder; Herzschläge würden fortgesetzt</translation>
    </message>
    <message>
        <source>Reset budget re-armed after %1 of passing checks (%2 forgotten)</source>
        <translation>Reset-Budget wieder bereit nach %1 bestandener Prüfungen (%2 vergessen)</translation>
    </message>
    <message>
        <source>The withholding record could not be written: %1</source>
        <translation>Der Zurückhalte-Eintrag konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>The withholding record could not be removed: %1</source>
        <translation>Der Zurückhalte-Eintrag konnte nicht entfernt werden: %1</translation>
    </message>
    <message>
        <source>The reset ledger could not be written: %1</source>
        <translation>Das Reset-Verzeichnis konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Checks count from %1 (%2 after boot)</source>
        <translation>Prüfungen zählen ab %1 (%2 nach dem Start)</translation>
    </message>
    <message>
        <source> since %1</source>
        <translation> seit %1</translation>
    </message>
    <message>
        <source>Reset budget counted as spent: the reset ledger could not be read</source>
        <translation>Reset-Budget gilt als verbraucht: das Reset-Verzeichnis konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>Reset budget spent: %1%2</source>
        <translation>Reset-Budget verbraucht: %1%2</translation>
    </message>
    <message>
        <source>; re-armed after %1 of passing checks</source>
        <translation>; wieder bereit nach %1 bestandener Prüfungen</translation>
    </message>
    <message>
        <source>; heartbeats continue until then: %1</source>
        <translation>; bis dahin gehen die Herzschläge weiter: %1</translation>
    </message>
    <message>
        <source>; heartbeats continue</source>
        <translation>; die Herzschläge gehen weiter</translation>
    </message>
    <message>
        <source>Withholding heartbeats: %1</source>
        <translation>Herzschläge werden zurückgehalten: %1</translation>
    </message>
    <message>
        <source>No resets counted</source>
        <translation>Keine Resets gezählt</translation>
    </message>
    <message>
        <source>%1 counted%2</source>
        <translation>%1 gezählt%2</translation>
    </message>
    <message>
        <source>%1, %2 left</source>
        <translation>%1, %2 übrig</translation>
    </message>
    <message>
        <source>Disks synced in %1 s before the board&apos;s reset</source>
        <translation>Datenträger vor dem Reset des Boards in %1 s synchronisiert</translation>
    </message>
    <message>
        <source>Disks still syncing after %1 s</source>
        <translation>Datenträger werden nach %1 s noch synchronisiert</translation>
    </message>
    <message>
        <source>The reboot&apos;s intent record could not be removed: %1</source>
        <translation>Der Absichtseintrag des Neustarts konnte nicht entfernt werden: %1</translation>
    </message>
    <message>
        <source>Tarvelle Monitor rebooted this computer in order at %1: %2</source>
        <translation>Tarvelle Monitor hat diesen Computer um %1 geordnet neu gestartet: %2</translation>
    </message>
    <message>
        <source>Heartbeats continue until %1 is judged again</source>
        <translation>Die Herzschläge gehen weiter, bis %1 wieder beurteilt ist</translation>
    </message>
</context>
<context>
    <name>SerialPortLock</name>
    <message>
        <source>held by pid %1</source>
        <translation>belegt von PID %1</translation>
    </message>
    <message>
        <source>held by %1 (pid %2)</source>
        <translation>belegt von %1 (PID %2)</translation>
    </message>
</context>
<context>
    <name>SerialThread</name>
    <message>
        <source>No such file or directory</source>
        <translation>Datei oder Verzeichnis nicht gefunden</translation>
    </message>
    <message>
        <source>Can&apos;t open %1, error code %2</source>
        <translation>%1 kann nicht geöffnet werden, Fehlercode %2</translation>
    </message>
    <message>
        <source>Wait write request timeout %1</source>
        <translation>Zeitüberschreitung beim Schreiben der Anfrage %1</translation>
    </message>
    <message>
        <source>Wait read response timeout %1</source>
        <translation>Zeitüberschreitung beim Lesen der Antwort %1</translation>
    </message>
</context>
<context>
    <name>ServiceHandover</name>
    <message>
        <source>Waiting for the system service, which feeds the board</source>
        <translation>Warte auf den Systemdienst, der das Board versorgt</translation>
    </message>
    <message>
        <source>Waiting for the system service, which feeds the board on %1</source>
        <translation>Warte auf den Systemdienst, der das Board an %1 versorgt</translation>
    </message>
</context>
<context>
    <name>StopAction</name>
    <message>
        <source>the system is shutting down</source>
        <translation>das System fährt herunter</translation>
    </message>
    <message>
        <source>whether the system is shutting down is not known (%1)</source>
        <translation>ob das System herunterfährt, ist nicht bekannt (%1)</translation>
    </message>
    <message>
        <source>a shutdown cannot be told apart on this system</source>
        <translation>ein Herunterfahren ist auf diesem System nicht zu unterscheiden</translation>
    </message>
    <message>
        <source>The board will reset this computer at %1 unless heartbeats resume</source>
        <translation>Das Board setzt diesen Computer um %1 zurück, wenn die Herzschläge nicht wieder einsetzen</translation>
    </message>
    <message>
        <source>The board&apos;s timer is paused: the board will not reset this computer until the service starts again and resumes it</source>
        <translation>Der Timer des Boards ist angehalten: das Board setzt diesen Computer nicht zurück, bis der Dienst wieder startet und ihn fortsetzt</translation>
    </message>
</context>
<context>
    <name>SystemShutdownProbe</name>
    <message>
        <source>no system bus: %1</source>
        <translation>kein Systembus: %1</translation>
    </message>
</context>
<context>
    <name>TemperatureCheck</name>
    <message>
        <source>&quot;%1&quot; is not a hwmon input or thermal zone under /sys</source>
        <translation>„%1“ ist kein hwmon-Eingang und keine Thermalzone unter /sys</translation>
    </message>
    <message>
        <source>is required</source>
        <translation>ist erforderlich</translation>
    </message>
    <message>
        <source>no thermal zone here</source>
        <translation>hier keine Thermalzone</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>%1 °C at %2</source>
        <translation>%1 °C an %2</translation>
    </message>
    <message>
        <source>, over %1 °C</source>
        <translation>, über %1 °C</translation>
    </message>
</context>
<context>
    <name>UnitCheck</name>
    <message>
        <source>&quot;%1&quot; is not a unit&apos;s name</source>
        <translation>„%1“ ist kein Unit-Name</translation>
    </message>
    <message>
        <source>no service manager</source>
        <translation>kein Dienstverwalter</translation>
    </message>
    <message>
        <source>%1 is %2</source>
        <translation>%1 ist %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>WindowsPlatform</name>
    <message>
        <source>the service manager refused: %1</source>
        <translation>die Dienstverwaltung lehnte ab: %1</translation>
    </message>
    <message>
        <source>not installed</source>
        <translation>nicht installiert</translation>
    </message>
    <message>
        <source>running (process %1)</source>
        <translation>läuft (Prozess %1)</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>angehalten</translation>
    </message>
    <message>
        <source>stopped (exit code %1)</source>
        <translation>angehalten (Exitcode %1)</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>startet</translation>
    </message>
    <message>
        <source>stopping</source>
        <translation>hält an</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>pausiert</translation>
    </message>
    <message>
        <source>resuming</source>
        <translation>setzt fort</translation>
    </message>
    <message>
        <source>in state %1</source>
        <translation>im Zustand %1</translation>
    </message>
</context>
<context>
    <name>WindowsProcesses</name>
    <message>
        <source>not ours to query</source>
        <translation>nicht von uns abfragbar</translation>
    </message>
    <message>
        <source>running</source>
        <translation>läuft</translation>
    </message>
    <message>
        <source>ended with exit code %1</source>
        <translation>mit Exitcode %1 beendet</translation>
    </message>
</context>
<context>
    <name>WindowsService</name>
    <message>
        <source>Register this program as the Windows service TarvelleMonitor, with its recovery actions and event source, and start it.</source>
        <translation>Dieses Programm als Windows-Dienst TarvelleMonitor registrieren, mit seinen Wiederherstellungsaktionen und seiner Ereignisquelle, und starten.</translation>
    </message>
    <message>
        <source>Stop the service TarvelleMonitor and remove it and its event source; settings and journal stay.</source>
        <translation>Den Dienst TarvelleMonitor beenden und ihn samt Ereignisquelle entfernen; Einstellungen und Protokoll bleiben.</translation>
    </message>
    <message>
        <source>Set the service&apos;s recovery actions: restart on failure.</source>
        <translation>Die Wiederherstellungsaktionen des Dienstes setzen: bei einem Fehler neu starten.</translation>
    </message>
    <message>
        <source>Service TarvelleMonitor installed and started</source>
        <translation>Dienst TarvelleMonitor installiert und gestartet</translation>
    </message>
    <message>
        <source>Service TarvelleMonitor removed</source>
        <translation>Dienst TarvelleMonitor entfernt</translation>
    </message>
    <message>
        <source>Recovery actions set</source>
        <translation>Wiederherstellungsaktionen gesetzt</translation>
    </message>
    <message>
        <source>Tarvelle Monitor %1 started: journal %2</source>
        <translation>Tarvelle Monitor %1 gestartet: Protokoll %2</translation>
    </message>
    <message>
        <source>Tarvelle Monitor stopped in order</source>
        <translation>Tarvelle Monitor geordnet beendet</translation>
    </message>
    <message>
        <source>Remove this user&apos;s start of the tray program at log-on when it starts the one in this program&apos;s folder (uninstalling).</source>
        <translation>Den Start des Infobereich-Programms bei der Anmeldung für diesen Benutzer entfernen, wenn er das im Ordner dieses Programms startet (Deinstallation).</translation>
    </message>
    <message>
        <source>Start at log-on checked</source>
        <translation>Start bei der Anmeldung geprüft</translation>
    </message>
    <message>
        <source>Control endpoint not served, the tray programs cannot reach the service: %1</source>
        <translation>Steuerzugang nicht bereitgestellt, die Infobereich-Programme erreichen den Dienst nicht: %1</translation>
    </message>
</context>
<context>
    <name>WindowsServiceHost</name>
    <message>
        <source>the service manager&apos;s stop</source>
        <translation>das Beenden durch die Dienststeuerung</translation>
    </message>
    <message>
        <source>the system&apos;s shutdown</source>
        <translation>das Herunterfahren des Systems</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Feeds the Tarvelle USB watchdog board without a desktop: the service of Tarvelle Monitor.</source>
        <translation>Versorgt das Tarvelle-USB-Watchdog-Board ohne Desktop: der Dienst von Tarvelle Monitor.</translation>
    </message>
    <message>
        <source>Read the settings from this INI file instead of the user&apos;s own settings.</source>
        <translation>Die Einstellungen aus dieser INI-Datei lesen statt aus den eigenen des Benutzers.</translation>
    </message>
    <message>
        <source>Serve the control endpoint as the system&apos;s service (&quot;system&quot;: under $RUNTIME_DIRECTORY or /run/tarvelle-monitor) or as this user&apos;s (&quot;user&quot;: under $XDG_RUNTIME_DIR/tarvelle-monitor), or not at all (&quot;none&quot;, the default; on Windows the service started by the service manager serves the system pipe unless told otherwise).</source>
        <translation>Den Steuerzugang als Systemdienst bereitstellen („system“: unter $RUNTIME_DIRECTORY oder /run/tarvelle-monitor), als der dieses Benutzers („user“: unter $XDG_RUNTIME_DIR/tarvelle-monitor) oder gar nicht („none“, die Voreinstellung; unter Windows stellt der von der Dienststeuerung gestartete Dienst die System-Pipe bereit, sofern nicht anders angegeben).</translation>
    </message>
    <message>
        <source>Keep the metrics for node_exporter&apos;s textfile collector in this folder (over Metrics_dir).</source>
        <translation>Die Metriken für den Textfile-Collector von node_exporter in diesem Ordner ablegen (statt in Metrics_dir).</translation>
    </message>
    <message>
        <source>Send a heartbeat every this many milliseconds, %1 to %2 (default %2). A shorter interval only feeds the board more often: for tests and diagnostics.</source>
        <translation>Alle so vielen Millisekunden einen Herzschlag senden, %1 bis %2 (Voreinstellung %2). Ein kürzerer Abstand versorgt das Board nur öfter: für Tests und Diagnose.</translation>
    </message>
    <message>
        <source>Check the configuration file (the one --config names, or the FILE given after it) without starting: every problem on a line of its own, exit status 1 if there is any.</source>
        <translation>Die Konfigurationsdatei prüfen (die von --config genannte oder die danach angegebene DATEI), ohne zu starten: jedes Problem auf einer eigenen Zeile, Exit-Status 1, wenn es eines gibt.</translation>
    </message>
    <message>
        <source>With --check-config: the file to check.</source>
        <translation>Mit --check-config: die zu prüfende Datei.</translation>
    </message>
    <message>
        <source>--check-config needs a file, after it or in --config</source>
        <translation>--check-config braucht eine Datei, danach oder in --config</translation>
    </message>
    <message>
        <source>%1: no problems found</source>
        <translation>%1: keine Probleme gefunden</translation>
    </message>
    <message>
        <source>Only --check-config takes a file: %1</source>
        <translation>Nur --check-config nimmt eine Datei: %1</translation>
    </message>
    <message>
        <source>--control takes system, user or none, not %1</source>
        <translation>--control nimmt system, user oder none, nicht %1</translation>
    </message>
    <message>
        <source>--heartbeat-interval takes %1 to %2 milliseconds, not %3</source>
        <translation>--heartbeat-interval nimmt %1 bis %2 Millisekunden, nicht %3</translation>
    </message>
</context>
</TS>
