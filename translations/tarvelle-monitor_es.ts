<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>BoardRequest</name>
    <message>
        <source>heartbeat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>period of %1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>channel %1 set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>channel %1 released</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>self test reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>self test power</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>board timer paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>board timer resumed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>firmware version asked</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BoardReset</name>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> at about %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>after heartbeats were withheld for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>after heartbeats were withheld</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The board reset this computer%1, %2%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The board may have reset this computer%1, %2%3; uncertain (power loss?): it started again sooner than the %4 period allows</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Show this help.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start with the window hidden in the system tray (shown anyway when there is no tray).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Heartbeat source for the Tarvelle USB watchdog board.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;tarvelle-monitor --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigCheck</name>
    <message>
        <source>%1 does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a folder, not a settings file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1= is not a setting; it is ignored (line %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1= is not a setting; did you mean %3=? (line %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1= is set on line %2 and again on line %3; the last one applies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port= is empty in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 sets no Port= (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 sets no Port=</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; the settings in effect stay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: that would stop feeding the board on %2, so the settings in effect stay (to stop feeding it, stop the service)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the service feeds no board</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConsoleStopWatcher</name>
    <message>
        <source>the console&apos;s closing</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ControlOwner</name>
    <message>
        <source>Command from %1 through the control endpoint: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command refused to %1 at the control endpoint: %2 (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>… and %1 more refused requests from %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Control client dropped: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Control endpoint not served: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a client</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no port is chosen</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EventJournal</name>
    <message>
        <source>Power</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the board was being fed normally</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>heartbeats were being withheld</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the board was not answering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the port was unavailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the board timer was paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the board had not answered yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no port was chosen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot move %1 aside; no more is written until it can be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The event journal cannot be written: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no port chosen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>port %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Started Tarvelle Monitor %1, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped in order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Menu: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command from %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (channel %2 pulse of %3 ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel %1 was left set by the previous run&apos;s end during a pulse of %2 ms; released</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel %1 was left set by the previous run&apos;s end during a %2 pulse; released</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Period set to %1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping mode on, targets %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping mode off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last heartbeat written at %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The previous run ended unexpectedly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The previous run ended unexpectedly after %1 (its last record)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EventLogDialog</name>
    <message>
        <source>No events recorded yet in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reload</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HostCheck</name>
    <message>
        <source>%1 ping targets given; only the first %2 are checked</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JournalTimeline</name>
    <message>
        <source>Protected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unprotected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asleep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LinkState</name>
    <message>
        <source>Join the dialout group (sudo usermod -aG dialout $USER), then log in again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping mode has no target: heartbeats go on unchecked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No port chosen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for the board&apos;s first answer on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Board answering on %1, last answer %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Board not answering on %1, last answer %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Board not answering on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 refused by the service&apos;s device policy (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port busy: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 unavailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Heartbeats withheld</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Heartbeats withheld: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Board timer paused: computer sleeping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Board timer paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow it with DeviceAllow= in the unit, or look at its DevicePolicy= (systemctl cat tarvelle-monitord)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start tarvelle-monitord with --control user, and the tray program becomes its front end instead of opening the port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarvelle Monitor: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, period %1 min</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LocalOwner</name>
    <message>
        <source>Tarvelle Monitor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mqtt_host is set, but this build publishes nothing over MQTT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No events recorded yet in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings changed through the control endpoint: %1, but not kept: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the board on %1 did not answer the period of %2 min; it may count down another period</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>tray program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some stored settings could not be used:

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (not present)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device fw version: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metrics folder...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder of node_exporter&apos;s textfile collector</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Quit Tarvelle Monitor? Heartbeats stop, and the board resets this computer within %n min.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Tarvelle Monitor %1
Heartbeat source for the Tarvelle USB watchdog board.
Copyright 2026 Brumholt. Free software under the GNU GPL, version 2 or later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarvelle Monitor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set 0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Autostart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event log…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;Enter remote address here:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Any target answers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All targets answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;Ping TimeOut&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hold-off after boot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset budget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> resets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report only: never withhold heartbeats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>min.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel 4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Self test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Monitor</name>
    <message>
        <source>Computer going to sleep: board timer paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Computer woke up: board timer stays paused from the menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Computer woke up: board timer resumed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metrics file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 is given up once the pulse under way on it has ended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port moves from %1 to %2 once the pulse under way has ended on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Board timer paused for the stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Board timer still paused from the menu, as the previous run left it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Board timer resumed: the previous run left it paused (%1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MonitorPublishing</name>
    <message>
        <source>MQTT: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MQTT: publishing to %1:%2 as %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MonitorService</name>
    <message>
        <source>ping mode off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ping mode on %1 (%2 ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>system service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>user service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No answer yet from the board on %1, %2 s after the first request</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reloading the settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reload refused: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings reloaded, but %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command from %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command refused to %1: %2 (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>… and %1 more refused requests from %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 overrides %2 of %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, a heartbeat every %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Started Tarvelle Monitor %1 without a port: idle, nothing is sent. %2 (journal %3%4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Started Tarvelle Monitor %1: settings %2, journal %3, port %4, period %5 min, %6%7</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Control endpoint not served: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Port= in %1, then reload the service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No configuration file %1; the defaults apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PingTimeOut=%1 is not shorter than the heartbeat interval of %2 ms: a reply that takes longer than the interval counts as none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings reloaded: port %1, period %2 min, %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings changed through the control endpoint: %1, kept in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings changed through the control endpoint: %1, but not kept: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopping on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop_action=pause, but %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped in order</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MonitorSettings</name>
    <message>
        <source>%1 is a folder, not a settings file; the defaults apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the settings in %1; the defaults apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not in INI form; what could be read applies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1=%2 is not a whole number; using the default, %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1=%2 is not usable; using %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1=%2 is not a yes/no value (yes/no, on/off, true/false, 1/0); using %3%4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, which keeps feeding the board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1=%2 is not pause or count; using count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1=%2 is not %3 or %4; using %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 lists %2 targets; only the first %3 are checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping mode is on, but %1=%2 names no usable target: no heartbeat is sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1=%2 is not a whole number from 0 to %3; using %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1=%2 is not a yes/no value (yes/no, on/off, true/false, 1/0); using %3, which keeps feeding the board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1=%2 is not usable (%3); no repair command is run</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PauseMark</name>
    <message>
        <source>paused from the menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>computer sleeping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the service stopped</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProtectionNotifier</name>
    <message>
        <source>Protection lost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protection restored</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RemoteOwner</name>
    <message>
        <source>Not fed: no program answers for the board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fed by the %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No events from the program that feeds the board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No program that feeds the board can be reached: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 stopped at %2: nothing feeds the board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>owner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protection lost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protection restored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not sent: no program answers for the board</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RepairCommand</name>
    <message>
        <source>no program named</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the program %1 looks like an option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>exited with %1 after %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>crashed after %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>was stopped at its time limit of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not be started: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; output: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResetGuard</name>
    <message>
        <source>1 reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 resets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An unreadable withholding record was removed and counted as an uncertain reset: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; kept as %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reset ledger could not be read and starts empty: %1%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reset ledger could not be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reset ledger could not be read: %1%2; the reset budget counts as spent (%3 assumed), so failing checks do not withhold heartbeats until it re-arms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checks fail (%1): running the repair command %2 (time limit %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checks fail during the hold-off after boot (%1); they count from %2, heartbeats continue until then</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report only: would withhold heartbeats: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report only: checks pass again; heartbeats would resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset budget re-armed after %1 of passing checks (%2 forgotten)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The withholding record could not be written: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The withholding record could not be removed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reset ledger could not be written: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repair command %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checks count from %1 (%2 after boot)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> since %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset budget counted as spent: the reset ledger could not be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset budget spent: %1%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; re-armed after %1 of passing checks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; heartbeats continue until then: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Running the repair command; heartbeats continue until it ends: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repair command ended (%1); heartbeats continue until the next check: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; heartbeats continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Withholding heartbeats: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No resets counted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 counted%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2 left</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SerialPortLock</name>
    <message>
        <source>held by pid %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>held by %1 (pid %2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SerialThread</name>
    <message>
        <source>No such file or directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t open %1, error code %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wait write request timeout %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wait read response timeout %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StopAction</name>
    <message>
        <source>the system is shutting down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>whether the system is shutting down is not known (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a shutdown cannot be told apart on this system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The board will reset this computer at %1 unless heartbeats resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The board&apos;s timer is paused: the board will not reset this computer until the service starts again and resumes it</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SystemShutdownProbe</name>
    <message>
        <source>no system bus: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WindowsService</name>
    <message>
        <source>Register this program as the Windows service TarvelleMonitor, with its recovery actions and event source, and start it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop the service TarvelleMonitor and remove it and its event source; settings and journal stay.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the service&apos;s recovery actions: restart on failure.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service TarvelleMonitor installed and started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service TarvelleMonitor removed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recovery actions set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarvelle Monitor %1 started: journal %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarvelle Monitor stopped in order</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WindowsServiceHost</name>
    <message>
        <source>the service manager&apos;s stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the system&apos;s shutdown</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Feeds the Tarvelle USB watchdog board without a desktop: the service of Tarvelle Monitor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the settings from this INI file instead of the user&apos;s own settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serve the control endpoint as the system&apos;s service (&quot;system&quot;: under $RUNTIME_DIRECTORY or /run/tarvelle-monitor) or as this user&apos;s (&quot;user&quot;: under $XDG_RUNTIME_DIR/tarvelle-monitor), or not at all (&quot;none&quot;, the default; on Windows the service started by the service manager serves the system pipe unless told otherwise).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the metrics for node_exporter&apos;s textfile collector in this folder (over Metrics_dir).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send a heartbeat every this many milliseconds, %1 to %2 (default %2). A shorter interval only feeds the board more often: for tests and diagnostics.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check the configuration file (the one --config names, or the FILE given after it) without starting: every problem on a line of its own, exit status 1 if there is any.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --check-config: the file to check.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--check-config needs a file, after it or in --config</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: no problems found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only --check-config takes a file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--control takes system, user or none, not %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--heartbeat-interval takes %1 to %2 milliseconds, not %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
