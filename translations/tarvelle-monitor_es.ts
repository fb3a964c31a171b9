<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>BoardOwner</name>
    <message>
        <source>This owner cannot change its checks.</source>
        <translation>Este propietario no puede cambiar sus comprobaciones.</translation>
    </message>
</context>
<context>
    <name>BoardRequest</name>
    <message>
        <source>heartbeat</source>
        <translation>latido</translation>
    </message>
    <message>
        <source>period of %1 min</source>
        <translation>periodo de %1 min</translation>
    </message>
    <message>
        <source>channel %1 set</source>
        <translation>canal %1 activado</translation>
    </message>
    <message>
        <source>channel %1 released</source>
        <translation>canal %1 liberado</translation>
    </message>
    <message>
        <source>self test reset</source>
        <translation>autoprueba reset</translation>
    </message>
    <message>
        <source>self test power</source>
        <translation>autoprueba power</translation>
    </message>
    <message>
        <source>board timer paused</source>
        <translation>temporizador de la placa en pausa</translation>
    </message>
    <message>
        <source>board timer resumed</source>
        <translation>temporizador de la placa reanudado</translation>
    </message>
    <message>
        <source>firmware version asked</source>
        <translation>versión del firmware solicitada</translation>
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
        <translation> hacia las %1</translation>
    </message>
    <message>
        <source>after heartbeats were withheld for %1</source>
        <translation>después de retener los latidos durante %1</translation>
    </message>
    <message>
        <source>after heartbeats were withheld</source>
        <translation>después de retener los latidos</translation>
    </message>
    <message>
        <source>The board reset this computer%1, %2%3</source>
        <translation>La placa reinició este equipo%1, %2%3</translation>
    </message>
    <message>
        <source>The board may have reset this computer%1, %2%3; uncertain (power loss?): it started again sooner than the %4 period allows</source>
        <translation>Puede que la placa haya reiniciado este equipo%1, %2%3; incierto (¿corte de corriente?): arrancó antes de lo que permite el periodo de %4</translation>
    </message>
</context>
<context>
    <name>Check</name>
    <message>
        <source>no result within %1 s</source>
        <translation>sin resultado en %1 s</translation>
    </message>
    <message>
        <source>the previous run is still under way</source>
        <translation>la ejecución anterior sigue en curso</translation>
    </message>
    <message>
        <source> for %1 of %2 runs</source>
        <translation> en %1 de %2 ejecuciones</translation>
    </message>
    <message>
        <source> since %1</source>
        <translation> desde %1</translation>
    </message>
</context>
<context>
    <name>CheckConfig</name>
    <message>
        <source>check %1: </source>
        <translation>comprobación %1: </translation>
    </message>
    <message>
        <source>the name &quot;%1&quot; is not 1 to 40 letters, digits, - or _</source>
        <translation>el nombre «%1» no tiene de 1 a 40 letras, cifras, - o _</translation>
    </message>
    <message>
        <source>the name ping is the Ping_mode keys&apos; check</source>
        <translation>el nombre ping es la comprobación de las claves Ping_mode</translation>
    </message>
    <message>
        <source>is required (%1)</source>
        <translation>es obligatorio (%1)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not one of %2</source>
        <translation>«%1» no es uno de los valores %2</translation>
    </message>
    <message>
        <source>%1 checks are not available on this system</source>
        <translation>las comprobaciones %1 no están disponibles en este sistema</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not withhold or report</source>
        <translation>«%1» no es withhold ni report</translation>
    </message>
    <message>
        <source>withhold is refused for a %1 check: a reset cures neither a full disk nor heat, and one that halts or resets a remote machine strands it; use Action=report</source>
        <translation>withhold se rechaza para una comprobación %1: un reset no cura ni un disco lleno ni el calor, y uno que detiene o reinicia una máquina remota la deja inaccesible; use Action=report</translation>
    </message>
    <message>
        <source>%1 is more than Runs=%2</source>
        <translation>%1 es mayor que Runs=%2</translation>
    </message>
    <message>
        <source>%1= is not a key of a %2 check</source>
        <translation>%1= no es una clave de una comprobación %2</translation>
    </message>
</context>
<context>
    <name>CheckDialog</name>
    <message>
        <source>Test once</source>
        <translation>Probar una vez</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Comprobación</translation>
    </message>
    <message>
        <source>withhold heartbeats</source>
        <translation>retener los latidos</translation>
    </message>
    <message>
        <source>report only</source>
        <translation>solo informar</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Acción</translation>
    </message>
    <message>
        <source>check %1: a check of that name exists; edit it instead</source>
        <translation>comprobación %1: ya existe una comprobación con ese nombre; edítela en su lugar</translation>
    </message>
</context>
<context>
    <name>CheckKeys</name>
    <message>
        <source>is required</source>
        <translation>es obligatorio</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number from %2 to %3</source>
        <translation>«%1» no es un número de %2 a %3</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a whole number from %2 to %3</source>
        <translation>«%1» no es un número entero de %2 a %3</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not yes or no</source>
        <translation>«%1» no es yes ni no</translation>
    </message>
</context>
<context>
    <name>CheckSet</name>
    <message>
        <source>the check ping runs at every heartbeat; the Ping tab shows what its hosts answer</source>
        <translation>la comprobación ping se ejecuta en cada latido; la pestaña Ping muestra lo que responden sus hosts</translation>
    </message>
    <message>
        <source>no check is called %1</source>
        <translation>ninguna comprobación se llama %1</translation>
    </message>
</context>
<context>
    <name>CheckTrial</name>
    <message>
        <source>no such kind</source>
        <translation>no existe ese tipo</translation>
    </message>
</context>
<context>
    <name>ChecksView</name>
    <message>
        <source>Test once</source>
        <translation>Probar una vez</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Comprobación</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Acción</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>Veredicto</translation>
    </message>
    <message>
        <source>Since</source>
        <translation>Desde</translation>
    </message>
    <message>
        <source>Last seen</source>
        <translation>Última observación</translation>
    </message>
    <message>
        <source>Add…</source>
        <translation>Añadir…</translation>
    </message>
    <message>
        <source>Edit…</source>
        <translation>Editar…</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Removing %1…</source>
        <translation>Quitando %1…</translation>
    </message>
    <message>
        <source>Testing %1…</source>
        <translation>Probando %1…</translation>
    </message>
    <message>
        <source>Storing %1…</source>
        <translation>Guardando %1…</translation>
    </message>
    <message>
        <source>%1: %2 in %3 ms: %4 (a test: its verdict is unchanged)</source>
        <translation>%1: %2 en %3 ms: %4 (una prueba: su veredicto no cambia)</translation>
    </message>
    <message>
        <source>Refused: %1</source>
        <translation>Rechazado: %1</translation>
    </message>
    <message>
        <source>No checks run. Ping mode&apos;s hosts are the check &quot;ping&quot; (the Ping tab); Add makes another.</source>
        <translation>No se ejecuta ninguna comprobación. Los hosts del modo ping son la comprobación «ping» (la pestaña Ping); Añadir crea otra.</translation>
    </message>
    <message>
        <source>A failing check withholds heartbeats unless its action is report. Test once runs a check one time; its verdict is unchanged.</source>
        <translation>Una comprobación que falla retiene los latidos salvo que su acción sea report. Probar una vez ejecuta una comprobación una vez; su veredicto no cambia.</translation>
    </message>
</context>
<context>
    <name>CommandCheck</name>
    <message>
        <source>is required</source>
        <translation>es obligatorio</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an absolute path</source>
        <translation>«%1» no es una ruta absoluta</translation>
    </message>
    <message>
        <source>could not be started: %1</source>
        <translation>no se pudo iniciar: %1</translation>
    </message>
    <message>
        <source>ran past its %1 s limit and was killed</source>
        <translation>superó su límite de %1 s y se le puso fin</translation>
    </message>
    <message>
        <source>crashed</source>
        <translation>falló</translation>
    </message>
    <message>
        <source>exit 0</source>
        <translation>salida 0</translation>
    </message>
    <message>
        <source>exit 1</source>
        <translation>salida 1</translation>
    </message>
    <message>
        <source>exit %1</source>
        <translation>salida %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Show this help.</source>
        <translation>Mostrar esta ayuda.</translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation>Mostrar la versión.</translation>
    </message>
    <message>
        <source>Start with the window hidden in the system tray (shown anyway when there is no tray).</source>
        <translation>Iniciar con la ventana oculta en la bandeja del sistema (se muestra igualmente si no hay bandeja).</translation>
    </message>
    <message>
        <source>Heartbeat source for the Tarvelle USB watchdog board.</source>
        <translation>Fuente de latidos para la placa de vigilancia USB Tarvelle.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argumento inesperado «%1».</translation>
    </message>
    <message>
        <source>Try &apos;tarvelle-monitor --help&apos;.</source>
        <translation>Pruebe «tarvelle-monitor --help».</translation>
    </message>
</context>
<context>
    <name>ConfigCheck</name>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 no existe</translation>
    </message>
    <message>
        <source>%1 is a folder, not a settings file</source>
        <translation>%1 es una carpeta, no un archivo de ajustes</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>No se puede leer %1: %2</translation>
    </message>
    <message>
        <source>%1= is not a setting; it is ignored (line %2)</source>
        <translation>%1= no es un ajuste; se ignora (línea %2)</translation>
    </message>
    <message>
        <source>%1= is not a setting; did you mean %3=? (line %2)</source>
        <translation>%1= no es un ajuste; ¿quiso decir %3=? (línea %2)</translation>
    </message>
    <message>
        <source>%1= is set on line %2 and again on line %3; the last one applies</source>
        <translation>%1= se define en la línea %2 y otra vez en la línea %3; vale la última</translation>
    </message>
    <message>
        <source>Port= is empty in %1</source>
        <translation>Port= está vacío en %1</translation>
    </message>
    <message>
        <source>%1 sets no Port= (%2)</source>
        <translation>%1 no define Port= (%2)</translation>
    </message>
    <message>
        <source>%1 sets no Port=</source>
        <translation>%1 no define Port=</translation>
    </message>
    <message>
        <source>%1; the settings in effect stay</source>
        <translation>%1; se mantienen los ajustes vigentes</translation>
    </message>
    <message>
        <source>%1: that would stop feeding the board on %2, so the settings in effect stay (to stop feeding it, stop the service)</source>
        <translation>%1: eso dejaría de alimentar la placa en %2, así que se mantienen los ajustes vigentes (para dejar de alimentarla, detenga el servicio)</translation>
    </message>
    <message>
        <source>%1: the service feeds no board</source>
        <translation>%1: el servicio no alimenta ninguna placa</translation>
    </message>
</context>
<context>
    <name>ConsoleStopWatcher</name>
    <message>
        <source>the console&apos;s closing</source>
        <translation>el cierre de la consola</translation>
    </message>
</context>
<context>
    <name>ControlOwner</name>
    <message>
        <source>Command from %1 through the control endpoint: %2</source>
        <translation>Orden de %1 a través del punto de control: %2</translation>
    </message>
    <message>
        <source>Command refused to %1 at the control endpoint: %2 (%3)</source>
        <translation>Orden rechazada a %1 en el punto de control: %2 (%3)</translation>
    </message>
    <message>
        <source>… and %1 more refused requests from %2</source>
        <translation>… y %1 solicitudes rechazadas más de %2</translation>
    </message>
    <message>
        <source>Control client dropped: %1</source>
        <translation>Cliente de control desconectado: %1</translation>
    </message>
    <message>
        <source>Control endpoint not served: %1</source>
        <translation>Punto de control no servido: %1</translation>
    </message>
    <message>
        <source>a client</source>
        <translation>un cliente</translation>
    </message>
    <message>
        <source>no port is chosen</source>
        <translation>no se ha elegido ningún puerto</translation>
    </message>
</context>
<context>
    <name>DiskCheck</name>
    <message>
        <source>&quot;%1&quot; is not an absolute path</source>
        <translation>«%1» no es una ruta absoluta</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 has no size</source>
        <translation>%1 no tiene tamaño</translation>
    </message>
    <message>
        <source>%1: %2 % free (%3 MiB)</source>
        <translation>%1: %2 % libre (%3 MiB)</translation>
    </message>
    <message>
        <source>, under %1 %</source>
        <translation>, por debajo del %1 %</translation>
    </message>
    <message>
        <source>; %1 % of inodes free</source>
        <translation>; %1 % de los inodos libres</translation>
    </message>
</context>
<context>
    <name>DnsCheck</name>
    <message>
        <source>&quot;%1&quot; is an address, not a name</source>
        <translation>«%1» es una dirección, no un nombre</translation>
    </message>
    <message>
        <source>%1 does not resolve: %2</source>
        <translation>%1 no se resuelve: %2</translation>
    </message>
    <message>
        <source>%1 resolved in %2 ms, over %3 ms</source>
        <translation>%1 resuelto en %2 ms, más de %3 ms</translation>
    </message>
    <message>
        <source>%1 is %2 (%3 ms)</source>
        <translation>%1 es %2 (%3 ms)</translation>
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
        <translation>la placa se alimentaba con normalidad</translation>
    </message>
    <message>
        <source>heartbeats were being withheld</source>
        <translation>se estaban reteniendo los latidos</translation>
    </message>
    <message>
        <source>the board was not answering</source>
        <translation>la placa no respondía</translation>
    </message>
    <message>
        <source>the port was unavailable</source>
        <translation>el puerto no estaba disponible</translation>
    </message>
    <message>
        <source>the board timer was paused</source>
        <translation>el temporizador de la placa estaba en pausa</translation>
    </message>
    <message>
        <source>the board had not answered yet</source>
        <translation>la placa aún no había respondido</translation>
    </message>
    <message>
        <source>no port was chosen</source>
        <translation>no se había elegido ningún puerto</translation>
    </message>
    <message>
        <source>cannot move %1 aside; no more is written until it can be</source>
        <translation>no se puede apartar %1; no se escribe nada más hasta que se pueda</translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation>no se puede crear la carpeta %1</translation>
    </message>
    <message>
        <source>The event journal cannot be written: %1</source>
        <translation>No se puede escribir el registro de eventos: %1</translation>
    </message>
    <message>
        <source>no port chosen</source>
        <translation>ningún puerto elegido</translation>
    </message>
    <message>
        <source>port %1</source>
        <translation>puerto %1</translation>
    </message>
    <message>
        <source>Started Tarvelle Monitor %1, %2</source>
        <translation>Tarvelle Monitor %1 iniciado, %2</translation>
    </message>
    <message>
        <source>Stopped in order</source>
        <translation>Detenido en orden</translation>
    </message>
    <message>
        <source>Menu: %1</source>
        <translation>Menú: %1</translation>
    </message>
    <message>
        <source>Command from %1: %2</source>
        <translation>Orden de %1: %2</translation>
    </message>
    <message>
        <source>%1 (channel %2 pulse of %3 ms)</source>
        <translation>%1 (pulso de %3 ms en el canal %2)</translation>
    </message>
    <message>
        <source>Channel %1 was left set by the previous run&apos;s end during a pulse of %2 ms; released</source>
        <translation>El canal %1 quedó activado por el final de la ejecución anterior durante un pulso de %2 ms; liberado</translation>
    </message>
    <message>
        <source>Channel %1 was left set by the previous run&apos;s end during a %2 pulse; released</source>
        <translation>El canal %1 quedó activado por el final de la ejecución anterior durante un pulso %2; liberado</translation>
    </message>
    <message>
        <source>Period set to %1 min</source>
        <translation>Periodo fijado en %1 min</translation>
    </message>
    <message>
        <source>Ping mode on, targets %1</source>
        <translation>Modo ping activado, destinos %1</translation>
    </message>
    <message>
        <source>Ping mode off</source>
        <translation>Modo ping desactivado</translation>
    </message>
    <message>
        <source>Last heartbeat written at %1</source>
        <translation>Último latido escrito a las %1</translation>
    </message>
    <message>
        <source>The previous run ended unexpectedly</source>
        <translation>La ejecución anterior terminó inesperadamente</translation>
    </message>
    <message>
        <source>The previous run ended unexpectedly after %1 (its last record)</source>
        <translation>La ejecución anterior terminó inesperadamente después de las %1 (su última entrada)</translation>
    </message>
    <message>
        <source>Recovery: %1</source>
        <translation>Recuperación: %1</translation>
    </message>
</context>
<context>
    <name>EventLogDialog</name>
    <message>
        <source>No events recorded yet in %1</source>
        <translation>Aún no hay eventos registrados en %1</translation>
    </message>
    <message>
        <source>Event log</source>
        <translation>Registro de eventos</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Recargar</translation>
    </message>
</context>
<context>
    <name>FileCheck</name>
    <message>
        <source>&quot;%1&quot; is not an absolute path</source>
        <translation>«%1» no es una ruta absoluta</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>falta %1</translation>
    </message>
    <message>
        <source>%1 modified %2 s ago, over %3 s</source>
        <translation>%1 modificado hace %2 s, más de %3 s</translation>
    </message>
    <message>
        <source>%1 modified %2 s ago</source>
        <translation>%1 modificado hace %2 s</translation>
    </message>
</context>
<context>
    <name>HostCheck</name>
    <message>
        <source>%1 ping targets given; only the first %2 are checked</source>
        <translation>Se indicaron %1 destinos de ping; solo se comprueban los %2 primeros</translation>
    </message>
</context>
<context>
    <name>HostProbeRunner</name>
    <message>
        <source>%1 is set</source>
        <translation>%1 está definida</translation>
    </message>
    <message>
        <source>Ping mode sends its %1 echo requests itself</source>
        <translation>El modo ping envía él mismo sus solicitudes de eco %1</translation>
    </message>
    <message>
        <source>Ping mode runs the ping command for %1 targets: %2</source>
        <translation>El modo ping ejecuta la orden ping para los destinos %1: %2</translation>
    </message>
</context>
<context>
    <name>HttpCheck</name>
    <message>
        <source>&quot;%1&quot; is not an http or https URL</source>
        <translation>«%1» no es una URL http o https</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a status or a range like 200-399</source>
        <translation>«%1» no es un estado ni un intervalo como 200-399</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds no certificate that can be read</source>
        <translation>«%1» no contiene ningún certificado legible</translation>
    </message>
    <message>
        <source>no answer within %1 s</source>
        <translation>sin respuesta en %1 s</translation>
    </message>
    <message>
        <source>no HTTP answer: %1</source>
        <translation>sin respuesta HTTP: %1</translation>
    </message>
    <message>
        <source>returned %1</source>
        <translation>devolvió %1</translation>
    </message>
    <message>
        <source>returned %1 without &quot;%2&quot;</source>
        <translation>devolvió %1 sin «%2»</translation>
    </message>
    <message>
        <source>returned %1 in %2 ms</source>
        <translation>devolvió %1 en %2 ms</translation>
    </message>
    <message>
        <source>https is not available in this build: its Qt has no TLS</source>
        <translation>https no está disponible en esta compilación: su Qt no tiene TLS</translation>
    </message>
</context>
<context>
    <name>JournalTimeline</name>
    <message>
        <source>Protected</source>
        <translation>Protegido</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>Unprotected</source>
        <translation>Sin protección</translation>
    </message>
    <message>
        <source>Asleep</source>
        <translation>En suspensión</translation>
    </message>
    <message>
        <source>Not running</source>
        <translation>Sin ejecutarse</translation>
    </message>
    <message>
        <source>No record</source>
        <translation>Sin registro</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 a %2</translation>
    </message>
</context>
<context>
    <name>LinkState</name>
    <message>
        <source>Join the dialout group (sudo usermod -aG dialout $USER), then log in again</source>
        <translation>Únase al grupo dialout (sudo usermod -aG dialout $USER) y vuelva a iniciar sesión</translation>
    </message>
    <message>
        <source>Ping mode has no target: heartbeats go on unchecked</source>
        <translation>El modo ping no tiene destino: los latidos siguen sin comprobación</translation>
    </message>
    <message>
        <source>No port chosen</source>
        <translation>Ningún puerto elegido</translation>
    </message>
    <message>
        <source>Waiting for the board&apos;s first answer on %1</source>
        <translation>Esperando la primera respuesta de la placa en %1</translation>
    </message>
    <message>
        <source>Board answering on %1, last answer %2</source>
        <translation>La placa responde en %1, última respuesta %2</translation>
    </message>
    <message>
        <source>Board not answering on %1, last answer %2</source>
        <translation>La placa no responde en %1, última respuesta %2</translation>
    </message>
    <message>
        <source>Board not answering on %1</source>
        <translation>La placa no responde en %1</translation>
    </message>
    <message>
        <source>Port %1 refused by the service&apos;s device policy (%2)</source>
        <translation>Puerto %1 rechazado por la política de dispositivos del servicio (%2)</translation>
    </message>
    <message>
        <source>Port busy: %1</source>
        <translation>Puerto ocupado: %1</translation>
    </message>
    <message>
        <source>Port %1 unavailable</source>
        <translation>Puerto %1 no disponible</translation>
    </message>
    <message>
        <source>Heartbeats withheld</source>
        <translation>Latidos retenidos</translation>
    </message>
    <message>
        <source>Heartbeats withheld: %1</source>
        <translation>Latidos retenidos: %1</translation>
    </message>
    <message>
        <source>Board timer paused: computer sleeping</source>
        <translation>Temporizador de la placa en pausa: equipo en suspensión</translation>
    </message>
    <message>
        <source>Board timer paused</source>
        <translation>Temporizador de la placa en pausa</translation>
    </message>
    <message>
        <source>Allow it with DeviceAllow= in the unit, or look at its DevicePolicy= (systemctl cat tarvelle-monitord)</source>
        <translation>Permítalo con DeviceAllow= en la unidad, o revise su DevicePolicy= (systemctl cat tarvelle-monitord)</translation>
    </message>
    <message>
        <source>Start tarvelle-monitord with --control user, and the tray program becomes its front end instead of opening the port</source>
        <translation>Inicie tarvelle-monitord con --control user: el programa de la bandeja pasa a ser su interfaz en lugar de abrir el puerto</translation>
    </message>
    <message>
        <source>Tarvelle Monitor: %1</source>
        <translation>Tarvelle Monitor: %1</translation>
    </message>
    <message>
        <source>, period %1 min</source>
        <translation>, periodo %1 min</translation>
    </message>
</context>
<context>
    <name>LinuxPlatform</name>
    <message>
        <source>no system bus: %1</source>
        <translation>sin bus del sistema: %1</translation>
    </message>
</context>
<context>
    <name>LoadCheck</name>
    <message>
        <source>is required: a load check is off until set</source>
        <translation>es obligatorio: una comprobación load está desactivada hasta que se defina</translation>
    </message>
    <message>
        <source>is below %1</source>
        <translation>es menor que %1</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>no se puede leer %1</translation>
    </message>
    <message>
        <source>%1 is not a load average</source>
        <translation>%1 no es una carga media</translation>
    </message>
    <message>
        <source>load %1 %2 %3 on %4 cores: %5 per core</source>
        <translation>carga %1 %2 %3 en %4 núcleos: %5 por núcleo</translation>
    </message>
    <message>
        <source>, over %1</source>
        <translation>, más de %1</translation>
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
        <translation>Ajustes: %1</translation>
    </message>
    <message>
        <source>Mqtt_host is set, but this build publishes nothing over MQTT</source>
        <translation>Mqtt_host está definido, pero esta compilación no publica nada por MQTT</translation>
    </message>
    <message>
        <source>No events recorded yet in %1</source>
        <translation>Aún no hay eventos registrados en %1</translation>
    </message>
    <message>
        <source>Settings changed through the control endpoint: %1, but not kept: %2</source>
        <translation>Ajustes cambiados a través del punto de control: %1, pero no guardados: %2</translation>
    </message>
    <message>
        <source>the board on %1 did not answer the period of %2 min; it may count down another period</source>
        <translation>la placa en %1 no respondió al periodo de %2 min; puede que cuente otro periodo</translation>
    </message>
    <message>
        <source>the owner is stopping</source>
        <translation>el propietario se está deteniendo</translation>
    </message>
    <message>
        <source>the check ping is ping mode&apos;s: the Ping tab sets it</source>
        <translation>la comprobación ping es la del modo ping: la pestaña Ping la define</translation>
    </message>
    <message>
        <source>no check is called %1</source>
        <translation>ninguna comprobación se llama %1</translation>
    </message>
    <message>
        <source>Check %1 (%2) set</source>
        <translation>Comprobación %1 (%2) definida</translation>
    </message>
    <message>
        <source>Check %1 (%2) removed</source>
        <translation>Comprobación %1 (%2) quitada</translation>
    </message>
    <message>
        <source>%1, kept in %2</source>
        <translation>%1, guardado en %2</translation>
    </message>
    <message>
        <source>%1, but not kept: %2</source>
        <translation>%1, pero no guardado: %2</translation>
    </message>
    <message>
        <source>in effect until the owner stops, but not kept: %1</source>
        <translation>en vigor hasta que el propietario se detenga, pero no guardado: %1</translation>
    </message>
</context>
<context>
    <name>LogindSleepWatcher</name>
    <message>
        <source>Sleep not watched: no system bus (%1)</source>
        <translation>Suspensión no vigilada: no hay bus del sistema (%1)</translation>
    </message>
    <message>
        <source>Sleep not watched: the system bus cannot pass the inhibitor lock</source>
        <translation>Suspensión no vigilada: el bus del sistema no puede pasar el bloqueo de inhibición</translation>
    </message>
    <message>
        <source>Sleep not watched: cannot follow logind (%1)</source>
        <translation>Suspensión no vigilada: no se puede seguir a logind (%1)</translation>
    </message>
    <message>
        <source>Sleep not held back: logind gave no inhibitor lock (%1)</source>
        <translation>Suspensión no retenida: logind no dio ningún bloqueo de inhibición (%1)</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>tray program</source>
        <translation>programa de la bandeja</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Some stored settings could not be used:

%1</source>
        <translation>Algunos ajustes guardados no se pudieron usar:

%1</translation>
    </message>
    <message>
        <source>%1 (not present)</source>
        <translation>%1 (no presente)</translation>
    </message>
    <message>
        <source>Device fw version: </source>
        <translation>Versión del firmware del dispositivo: </translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Metrics folder...</source>
        <translation>Carpeta de métricas…</translation>
    </message>
    <message>
        <source>Folder of node_exporter&apos;s textfile collector</source>
        <translation>Carpeta del recolector textfile de node_exporter</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message numerus="yes">
        <source>Quit Tarvelle Monitor? Heartbeats stop, and the board resets this computer within %n min.</source>
        <translation>
            <numerusform>¿Salir de Tarvelle Monitor? Los latidos se detienen y la placa reinicia este equipo en %n minuto.</numerusform>
            <numerusform>¿Salir de Tarvelle Monitor? Los latidos se detienen y la placa reinicia este equipo en %n minutos.</numerusform>
        </translation>
    </message>
    <message>
        <source>Tarvelle Monitor %1
Heartbeat source for the Tarvelle USB watchdog board.
Copyright 2026 Brumholt. Free software under the GNU GPL, version 2 or later.</source>
        <translation>Tarvelle Monitor %1
Fuente de latidos para la placa de vigilancia USB Tarvelle.
Copyright 2026 Brumholt. Software libre bajo la GNU GPL, versión 2 o posterior.</translation>
    </message>
    <message>
        <source>Tarvelle Monitor</source>
        <translation>Tarvelle Monitor</translation>
    </message>
    <message>
        <source>Device info</source>
        <translation>Información del dispositivo</translation>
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
        <translation>Activar (1)</translation>
    </message>
    <message>
        <source>Set 0</source>
        <translation>Liberar (0)</translation>
    </message>
    <message>
        <source>Autostart</source>
        <translation>Inicio automático</translation>
    </message>
    <message>
        <source>Ping mode</source>
        <translation>Modo ping</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausar</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reanudar</translation>
    </message>
    <message>
        <source>Event log…</source>
        <translation>Registro de eventos…</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Serie</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;Enter remote address here:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;Introduzca aquí la dirección remota:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Any target answers</source>
        <translation>Algún destino responde</translation>
    </message>
    <message>
        <source>All targets answer</source>
        <translation>Todos los destinos responden</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;Ping TimeOut&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;Espera del ping&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>Espera tras el arranque</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source>none</source>
        <translation>ninguno</translation>
    </message>
    <message>
        <source>Reset budget</source>
        <translation>Presupuesto de reinicios</translation>
    </message>
    <message>
        <source> resets</source>
        <translation> reinicios</translation>
    </message>
    <message>
        <source>Report only: never withhold heartbeats</source>
        <translation>Solo informar: no retener nunca los latidos</translation>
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
        <translation>Menú</translation>
    </message>
    <message>
        <source>Channel 3</source>
        <translation>Canal 3</translation>
    </message>
    <message>
        <source>Channel 4</source>
        <translation>Canal 4</translation>
    </message>
    <message>
        <source>Self test</source>
        <translation>Autoprueba</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>Temporizador</translation>
    </message>
    <message>
        <source>Checks</source>
        <translation>Comprobaciones</translation>
    </message>
    <message>
        <source>%1 (your board, moved from %2)</source>
        <translation>%1 (su placa, movida desde %2)</translation>
    </message>
</context>
<context>
    <name>MemoryCheck</name>
    <message>
        <source>%1 cannot be read</source>
        <translation>no se puede leer %1</translation>
    </message>
    <message>
        <source>no MemAvailable in %1</source>
        <translation>no hay MemAvailable en %1</translation>
    </message>
    <message>
        <source>%1 % available (%2 MiB)%3</source>
        <translation>%1 % disponible (%2 MiB)%3</translation>
    </message>
    <message>
        <source>, under %1 %</source>
        <translation>, por debajo del %1 %</translation>
    </message>
    <message>
        <source>no memory pressure here (%1)</source>
        <translation>aquí no hay presión de memoria (%1)</translation>
    </message>
    <message>
        <source>no full avg60 in %1</source>
        <translation>no hay full avg60 en %1</translation>
    </message>
    <message>
        <source>pressure %1 %</source>
        <translation>presión %1 %</translation>
    </message>
    <message>
        <source>, over %1 %</source>
        <translation>, más del %1 %</translation>
    </message>
    <message>
        <source>the system told no available memory</source>
        <translation>el sistema no indicó memoria disponible</translation>
    </message>
    <message>
        <source>no memory pressure on this system</source>
        <translation>no hay presión de memoria en este sistema</translation>
    </message>
</context>
<context>
    <name>Monitor</name>
    <message>
        <source>Computer going to sleep: board timer paused</source>
        <translation>El equipo entra en suspensión: temporizador de la placa en pausa</translation>
    </message>
    <message>
        <source>Computer woke up: board timer stays paused from the menu</source>
        <translation>El equipo se ha despertado: el temporizador de la placa sigue en pausa desde el menú</translation>
    </message>
    <message>
        <source>Computer woke up: board timer resumed</source>
        <translation>El equipo se ha despertado: temporizador de la placa reanudado</translation>
    </message>
    <message>
        <source>Metrics file: %1</source>
        <translation>Archivo de métricas: %1</translation>
    </message>
    <message>
        <source>Port %1 is given up once the pulse under way on it has ended</source>
        <translation>Se abandona el puerto %1 cuando termine el pulso en curso en él</translation>
    </message>
    <message>
        <source>The port moves from %1 to %2 once the pulse under way has ended on %1</source>
        <translation>El puerto pasa de %1 a %2 cuando termine el pulso en curso en %1</translation>
    </message>
    <message>
        <source>Board timer paused for the stop</source>
        <translation>Temporizador de la placa en pausa para la parada</translation>
    </message>
    <message>
        <source>Board timer still paused from the menu, as the previous run left it</source>
        <translation>Temporizador de la placa aún en pausa desde el menú, como lo dejó la ejecución anterior</translation>
    </message>
    <message>
        <source>Board timer resumed: the previous run left it paused (%1)</source>
        <translation>Temporizador de la placa reanudado: la ejecución anterior lo dejó en pausa (%1)</translation>
    </message>
    <message>
        <source>The system is shutting down: the board&apos;s period is %1 min until it is up again</source>
        <translation>El sistema se está apagando: el periodo de la placa es de %1 min hasta que vuelva a estar en marcha</translation>
    </message>
    <message>
        <source>The shutdown was called off: the board&apos;s period is %1 min again</source>
        <translation>Se canceló el apagado: el periodo de la placa vuelve a ser de %1 min</translation>
    </message>
    <message>
        <source>The board moved from %1 to %2</source>
        <translation>La placa pasó de %1 a %2</translation>
    </message>
    <message>
        <source>Check %1 (%2, %3): %4: %5</source>
        <translation>Comprobación %1 (%2, %3): %4: %5</translation>
    </message>
</context>
<context>
    <name>MonitorCtl</name>
    <message>
        <source>status: every field, as JSON.</source>
        <translation>status: todos los campos, en JSON.</translation>
    </message>
    <message>
        <source>events: how many lines.</source>
        <translation>events: cuántas líneas.</translation>
    </message>
    <message>
        <source>events: go on printing new events until the owner stops.</source>
        <translation>events: seguir mostrando eventos nuevos hasta que el propietario se detenga.</translation>
    </message>
    <message>
        <source>Ask the owner at this socket (or pipe) instead of the system&apos;s, then the user&apos;s; may be given more than once.</source>
        <translation>Preguntar al propietario en este socket (o tubería) en lugar del del sistema y luego del del usuario; puede darse más de una vez.</translation>
    </message>
    <message>
        <source>Seconds to wait for an answer (5).</source>
        <translation>Segundos de espera de una respuesta (5).</translation>
    </message>
    <message>
        <source>What to do.</source>
        <translation>Qué hacer.</translation>
    </message>
    <message>
        <source>-n takes a number of lines, 1 or more</source>
        <translation>-n admite un número de líneas, 1 o más</translation>
    </message>
    <message>
        <source>--timeout takes a number of seconds</source>
        <translation>--timeout admite un número de segundos</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>no se indicó ninguna orden</translation>
    </message>
    <message>
        <source>no command is called &quot;%1&quot;</source>
        <translation>ninguna orden se llama «%1»</translation>
    </message>
    <message>
        <source>%1 takes %2 argument(s)</source>
        <translation>%1 admite %2 argumento(s)</translation>
    </message>
    <message>
        <source>period takes %1 to %2 minutes</source>
        <translation>period admite de %1 a %2 minutos</translation>
    </message>
    <message>
        <source>pulse takes %1 or %2, then reset or power</source>
        <translation>pulse admite %1 o %2, y luego reset o power</translation>
    </message>
    <message>
        <source>%1 takes channel %2 or %3</source>
        <translation>%1 admite el canal %2 o %3</translation>
    </message>
    <message>
        <source>test takes %1 (reset) or %2 (power)</source>
        <translation>test admite %1 (reset) o %2 (power)</translation>
    </message>
    <message>
        <source>--json is for status</source>
        <translation>--json es para status</translation>
    </message>
    <message>
        <source>--follow is for events</source>
        <translation>--follow es para events</translation>
    </message>
    <message>
        <source>unknown state &quot;%1&quot;: %2</source>
        <translation>estado desconocido «%1»: %2</translation>
    </message>
    <message>
        <source>the owner closed the connection</source>
        <translation>el propietario cerró la conexión</translation>
    </message>
    <message>
        <source>%1: done by the %2</source>
        <translation>%1: hecho por %2</translation>
    </message>
    <message>
        <source>Firmware %1</source>
        <translation>Firmware %1</translation>
    </message>
    <message>
        <source>%1 (period %2 min, fed by the %3)</source>
        <translation>%1 (periodo %2 min, alimentada por %3)</translation>
    </message>
    <message>
        <source>no Tarvelle Monitor answers (%1)</source>
        <translation>ningún Tarvelle Monitor responde (%1)</translation>
    </message>
    <message>
        <source>no Tarvelle Monitor answers: %1</source>
        <translation>ningún Tarvelle Monitor responde: %1</translation>
    </message>
    <message>
        <source>the board did not tell its firmware version within %1 s</source>
        <translation>la placa no indicó su versión del firmware en %1 s</translation>
    </message>
    <message>
        <source>no answer within %1 s</source>
        <translation>sin respuesta en %1 s</translation>
    </message>
    <message>
        <source>owner</source>
        <translation>propietario</translation>
    </message>
    <message>
        <source>; the board reset this computer at %1</source>
        <translation>; la placa reinició este equipo a las %1</translation>
    </message>
    <message>
        <source>; Tarvelle Monitor rebooted this computer in order at %1</source>
        <translation>; Tarvelle Monitor reinició este equipo de forma ordenada a las %1</translation>
    </message>
    <message>
        <source>app kick: a short note, e.g. what was done.</source>
        <translation>app kick: una nota breve, p. ej. lo que se hizo.</translation>
    </message>
    <message>
        <source>app exec: what a miss does, report (default) or withhold.</source>
        <translation>app exec: lo que hace un plazo incumplido, report (predeterminado) o withhold.</translation>
    </message>
    <message>
        <source>; failing: </source>
        <translation>; fallan: </translation>
    </message>
    <message>
        <source>no check is called &quot;%1&quot;</source>
        <translation>ninguna comprobación se llama «%1»</translation>
    </message>
    <message>
        <source>No checks configured</source>
        <translation>No hay comprobaciones configuradas</translation>
    </message>
    <message>
        <source>This owner lists no checks (an older version)</source>
        <translation>Este propietario no enumera comprobaciones (una versión anterior)</translation>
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
        <translation>Muestra el estado del programa que alimenta la placa de vigilancia Tarvelle, o le envía una orden.

Órdenes:
  status [--json]          el estado del enlace, como lo muestra la línea de estado
  check                    comprobación de monitorización: 0 OK, 1 WARNING, 2 CRITICAL,
                           3 UNKNOWN; nombra las comprobaciones que fallan
  checks [NAME]            cada comprobación (o una): tipo, acción, veredicto, desde cuándo,
                           evidencia
  check-set NAME KEY=VALUE...  guarda las claves de una comprobación (Kind=file Path=...) enteras
  check-remove NAME        quita una comprobación de los ajustes del propietario
  check-test NAME [KEY=VALUE...]  ejecuta una comprobación una vez (o la dada),
                           sin contar para ningún veredicto
  events [-n N] [--follow] las últimas N líneas del registro (10), luego las nuevas
  period N                 el periodo de vigilancia, de 1 a 9 minutos
  pulse 3|4 reset|power    activa un canal y lo libera tras la duración
  set 3|4, release 3|4     activa o libera un canal
  test 1|2                 la autoprueba de la placa: 1 reset, 2 power
  pause, resume            pausa o reanuda el temporizador de la placa
  firmware                 la versión del firmware de la placa
  reload                   el propietario vuelve a leer sus ajustes
  app kick NAME [--note TEXT]           una aplicación indica que sigue viva
  app register NAME TIMEOUT [report|withhold]
  app extend NAME SECONDS, app fail NAME [REASON], app unregister NAME
  app list                 las aplicaciones y sus plazos
  app exec NAME [--timeout S] [--action A] -- COMMAND...
                           ejecuta COMMAND enviando kicks mientras se ejecuta;
                           transmite su estado de salida y hace fallar NAME si no es cero
  doctor [PORT] [--json]   lo que hay entre el programa y la placa, con
                           las soluciones: 0 nada, 1 un aviso, 2 crítico
  pin [PORT] [--yes]       (root) una regla udev para la placa: ModemManager la deja
                           en paz, /dev/tarvelle-board la nombra; --remove

Estado de salida: 0 hecho, 1 rechazado o fallido, 2 error de uso, 3 ningún propietario responde;
check: los códigos de arriba, y 3 para un error de uso.</translation>
    </message>
    <message>
        <source>%1 takes a check&apos;s name, then its keys as KEY=VALUE</source>
        <translation>%1 toma el nombre de una comprobación y luego sus claves como KEY=VALUE</translation>
    </message>
    <message>
        <source>the %1 cannot change its checks (it speaks control protocol %2)</source>
        <translation>el %1 no puede cambiar sus comprobaciones (habla el protocolo de control %2)</translation>
    </message>
    <message>
        <source>%1: %2 in %3 ms: %4</source>
        <translation>%1: %2 en %3 ms: %4</translation>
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
        <translation>MQTT: publicando en %1:%2 como %3</translation>
    </message>
</context>
<context>
    <name>MonitorService</name>
    <message>
        <source>ping mode off</source>
        <translation>modo ping desactivado</translation>
    </message>
    <message>
        <source>ping mode on %1 (%2 ms)</source>
        <translation>modo ping activado %1 (%2 ms)</translation>
    </message>
    <message>
        <source>no address</source>
        <translation>sin dirección</translation>
    </message>
    <message>
        <source>system service</source>
        <translation>servicio del sistema</translation>
    </message>
    <message>
        <source>user service</source>
        <translation>servicio de usuario</translation>
    </message>
    <message>
        <source>No answer yet from the board on %1, %2 s after the first request</source>
        <translation>Aún no hay respuesta de la placa en %1, %2 s después de la primera solicitud</translation>
    </message>
    <message>
        <source>Reloading the settings</source>
        <translation>Recargando los ajustes</translation>
    </message>
    <message>
        <source>Reload refused: %1</source>
        <translation>Recarga rechazada: %1</translation>
    </message>
    <message>
        <source>Settings reloaded, but %1</source>
        <translation>Ajustes recargados, pero %1</translation>
    </message>
    <message>
        <source>Command from %1: %2</source>
        <translation>Orden de %1: %2</translation>
    </message>
    <message>
        <source>Command refused to %1: %2 (%3)</source>
        <translation>Orden rechazada a %1: %2 (%3)</translation>
    </message>
    <message>
        <source>… and %1 more refused requests from %2</source>
        <translation>… y %1 solicitudes rechazadas más de %2</translation>
    </message>
    <message>
        <source>%1 overrides %2 of %3</source>
        <translation>%1 sustituye %2 de %3</translation>
    </message>
    <message>
        <source>, a heartbeat every %1 ms</source>
        <translation>, un latido cada %1 ms</translation>
    </message>
    <message>
        <source>Started Tarvelle Monitor %1 without a port: idle, nothing is sent. %2 (journal %3%4)</source>
        <translation>Tarvelle Monitor %1 iniciado sin puerto: inactivo, no se envía nada. %2 (registro %3%4)</translation>
    </message>
    <message>
        <source>Started Tarvelle Monitor %1: settings %2, journal %3, port %4, period %5 min, %6%7</source>
        <translation>Tarvelle Monitor %1 iniciado: ajustes %2, registro %3, puerto %4, periodo %5 min, %6%7</translation>
    </message>
    <message>
        <source>Control endpoint not served: %1</source>
        <translation>Punto de control no servido: %1</translation>
    </message>
    <message>
        <source>Set Port= in %1, then reload the service</source>
        <translation>Defina Port= en %1 y luego recargue el servicio</translation>
    </message>
    <message>
        <source>No configuration file %1; the defaults apply</source>
        <translation>No hay archivo de configuración %1; se aplican los valores predeterminados</translation>
    </message>
    <message>
        <source>PingTimeOut=%1 is not shorter than the heartbeat interval of %2 ms: a reply that takes longer than the interval counts as none</source>
        <translation>PingTimeOut=%1 no es más corto que el intervalo de latidos de %2 ms: una respuesta que tarde más que el intervalo cuenta como ninguna</translation>
    </message>
    <message>
        <source>Settings reloaded: port %1, period %2 min, %3</source>
        <translation>Ajustes recargados: puerto %1, periodo %2 min, %3</translation>
    </message>
    <message>
        <source>none</source>
        <translation>ninguno</translation>
    </message>
    <message>
        <source>Settings changed through the control endpoint: %1, kept in %2</source>
        <translation>Ajustes cambiados a través del punto de control: %1, guardados en %2</translation>
    </message>
    <message>
        <source>Settings changed through the control endpoint: %1, but not kept: %2</source>
        <translation>Ajustes cambiados a través del punto de control: %1, pero no guardados: %2</translation>
    </message>
    <message>
        <source>Stopping on %1</source>
        <translation>Deteniéndose por %1</translation>
    </message>
    <message>
        <source>Stop_action=pause, but %1. %2</source>
        <translation>Stop_action=pause, pero %1. %2</translation>
    </message>
    <message>
        <source>Stopped in order</source>
        <translation>Detenido en orden</translation>
    </message>
</context>
<context>
    <name>MonitorSettings</name>
    <message>
        <source>%1 is a folder, not a settings file; the defaults apply</source>
        <translation>%1 es una carpeta, no un archivo de ajustes; se aplican los valores predeterminados</translation>
    </message>
    <message>
        <source>Cannot read the settings in %1; the defaults apply</source>
        <translation>No se pueden leer los ajustes de %1; se aplican los valores predeterminados</translation>
    </message>
    <message>
        <source>%1 is not in INI form; what could be read applies</source>
        <translation>%1 no está en formato INI; se aplica lo que se pudo leer</translation>
    </message>
    <message>
        <source>%1=%2 is not a whole number; using the default, %3</source>
        <translation>%1=%2 no es un número entero; se usa el valor predeterminado, %3</translation>
    </message>
    <message>
        <source>%1=%2 is not usable; using %3</source>
        <translation>%1=%2 no es utilizable; se usa %3</translation>
    </message>
    <message>
        <source>%1=%2 is not a yes/no value (yes/no, on/off, true/false, 1/0); using %3%4</source>
        <translation>%1=%2 no es un valor sí/no (yes/no, on/off, true/false, 1/0); se usa %3%4</translation>
    </message>
    <message>
        <source>, which keeps feeding the board</source>
        <translation>, que sigue alimentando la placa</translation>
    </message>
    <message>
        <source>%1=%2 is not pause or count; using count</source>
        <translation>%1=%2 no es pause ni count; se usa count</translation>
    </message>
    <message>
        <source>%1=%2 is not %3 or %4; using %3</source>
        <translation>%1=%2 no es %3 ni %4; se usa %3</translation>
    </message>
    <message>
        <source>%1 lists %2 targets; only the first %3 are checked</source>
        <translation>%1 indica %2 destinos; solo se comprueban los %3 primeros</translation>
    </message>
    <message>
        <source>Ping mode is on, but %1=%2 names no usable target: no heartbeat is sent</source>
        <translation>El modo ping está activado, pero %1=%2 no nombra ningún destino utilizable: no se envía ningún latido</translation>
    </message>
    <message>
        <source>%1=%2 is not a whole number from 0 to %3; using %4</source>
        <translation>%1=%2 no es un número entero de 0 a %3; se usa %4</translation>
    </message>
    <message>
        <source>%1=%2 is not a yes/no value (yes/no, on/off, true/false, 1/0); using %3, which keeps feeding the board</source>
        <translation>%1=%2 no es un valor sí/no (yes/no, on/off, true/false, 1/0); se usa %3, que sigue alimentando la placa</translation>
    </message>
    <message>
        <source>%1=%2 is not usable (%3); no repair command is run</source>
        <translation>%1=%2 no es utilizable (%3); no se ejecuta ninguna orden de reparación</translation>
    </message>
    <message>
        <source>%1=%2 is not a whole number from %3 to %4; using %5</source>
        <translation>%1=%2 no es un número entero de %3 a %4; se usa %5</translation>
    </message>
    <message>
        <source>%1=%2 is not 0, 3 or 4 (the channels a peripheral may be wired to); no power-cycle</source>
        <translation>%1=%2 no es 0, 3 ni 4 (los canales a los que puede estar conectado un periférico); sin ciclo de alimentación</translation>
    </message>
    <message>
        <source>%1=%2 is not a yes/no value (yes/no, on/off, true/false, 1/0); using %3</source>
        <translation>%1=%2 no es un valor sí/no (yes/no, on/off, true/false, 1/0); se usa %3</translation>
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
        <translation>no se pudo escribir el registro de intención (%1): no se pidió nada, ya que el próximo arranque no podría contar el reinicio</translation>
    </message>
    <message>
        <source>Orderly reboot: intent recorded; the board&apos;s period goes to %1 min first</source>
        <translation>Reinicio ordenado: intención registrada; el periodo de la placa pasa primero a %1 min</translation>
    </message>
    <message>
        <source>Orderly reboot: the board did not take the %1 min period; the reboot is asked all the same</source>
        <translation>Reinicio ordenado: la placa no aceptó el periodo de %1 min; el reinicio se pide de todos modos</translation>
    </message>
    <message>
        <source>the system accepted the reboot; if it hangs, the board resets the computer %1 min after the last heartbeat</source>
        <translation>el sistema aceptó el reinicio; si se cuelga, la placa reinicia el equipo %1 min después del último latido</translation>
    </message>
    <message>
        <source>the system refused the reboot (%1); the board has its period again</source>
        <translation>el sistema rechazó el reinicio (%1); la placa vuelve a tener su periodo</translation>
    </message>
</context>
<context>
    <name>PauseMark</name>
    <message>
        <source>paused from the menu</source>
        <translation>en pausa desde el menú</translation>
    </message>
    <message>
        <source>computer sleeping</source>
        <translation>equipo en suspensión</translation>
    </message>
    <message>
        <source>the service stopped</source>
        <translation>el servicio se detuvo</translation>
    </message>
</context>
<context>
    <name>PingCheck</name>
    <message>
        <source>run by the heartbeat</source>
        <translation>la ejecuta el latido</translation>
    </message>
</context>
<context>
    <name>PortDoctor</name>
    <message>
        <source>No port is chosen</source>
        <translation>No se ha elegido ningún puerto</translation>
    </message>
    <message>
        <source>Name the board&apos;s port: tarvelle-monitorctl doctor PORT, then sudo tarvelle-monitorctl pin PORT (or Port= in %1)</source>
        <translation>Indique el puerto de la placa: tarvelle-monitorctl doctor PORT, y luego sudo tarvelle-monitorctl pin PORT (o Port= en %1)</translation>
    </message>
    <message>
        <source>%1 is not there</source>
        <translation>%1 no está</translation>
    </message>
    <message>
        <source>Plug the board in; no serial device has a name in %1</source>
        <translation>Conecte la placa; ningún dispositivo serie tiene un nombre en %1</translation>
    </message>
    <message>
        <source>Plug the board in, or choose one of: %1</source>
        <translation>Conecte la placa, o elija uno de: %1</translation>
    </message>
    <message>
        <source>%1 (%2) is no USB device%3</source>
        <translation>%1 (%2) no es un dispositivo USB%3</translation>
    </message>
    <message>
        <source>, driver %1</source>
        <translation>, controlador %1</translation>
    </message>
    <message>
        <source>The board is a USB device: choose its port (ls -l %1)</source>
        <translation>La placa es un dispositivo USB: elija su puerto (ls -l %1)</translation>
    </message>
    <message>
        <source>USB %1</source>
        <translation>USB %1</translation>
    </message>
    <message>
        <source>no serial number</source>
        <translation>sin número de serie</translation>
    </message>
    <message>
        <source>serial %1</source>
        <translation>número de serie %1</translation>
    </message>
    <message>
        <source>at %1</source>
        <translation>en %1</translation>
    </message>
    <message>
        <source>driver %1</source>
        <translation>controlador %1</translation>
    </message>
    <message>
        <source>%1 is %2: %3</source>
        <translation>%1 es %2: %3</translation>
    </message>
    <message>
        <source>%1 may open it (group %2, mode %3)</source>
        <translation>%1 puede abrirlo (grupo %2, modo %3)</translation>
    </message>
    <message>
        <source>%1 is not in the group %2, which the port belongs to (mode %3)</source>
        <translation>%1 no está en el grupo %2, al que pertenece el puerto (modo %3)</translation>
    </message>
    <message>
        <source>sudo usermod -aG %1 %2, then log in again</source>
        <translation>sudo usermod -aG %1 %2, y luego vuelva a iniciar sesión</translation>
    </message>
    <message>
        <source>The service&apos;s device policy admits ttyS, ttyACM and ttyUSB only, not %1</source>
        <translation>La política de dispositivos del servicio solo admite ttyS, ttyACM y ttyUSB, no %1</translation>
    </message>
    <message>
        <source>systemctl edit tarvelle-monitord: a DeviceAllow= line for its driver</source>
        <translation>systemctl edit tarvelle-monitord: una línea DeviceAllow= para su controlador</translation>
    </message>
    <message>
        <source>The service joins the group %1 only; the port belongs to %2</source>
        <translation>El servicio solo se une al grupo %1; el puerto pertenece a %2</translation>
    </message>
    <message>
        <source>sudo tarvelle-monitorctl pin, whose rule gives the port the group %1</source>
        <translation>sudo tarvelle-monitorctl pin, cuya regla da al puerto el grupo %1</translation>
    </message>
    <message>
        <source>No system bus here: ModemManager was not asked</source>
        <translation>Aquí no hay bus del sistema: no se preguntó a ModemManager</translation>
    </message>
    <message>
        <source>ModemManager is not running</source>
        <translation>ModemManager no está en marcha</translation>
    </message>
    <message>
        <source>ModemManager is running and ignores this device</source>
        <translation>ModemManager está en marcha e ignora este dispositivo</translation>
    </message>
    <message>
        <source>ModemManager is running and does not ignore this device: it probes a new serial port with AT commands and holds it for about 10 s</source>
        <translation>ModemManager está en marcha y no ignora este dispositivo: sondea cada puerto serie nuevo con órdenes AT y lo retiene unos 10 s</translation>
    </message>
    <message>
        <source>sudo tarvelle-monitorctl pin (a udev rule with ID_MM_DEVICE_IGNORE=1)</source>
        <translation>sudo tarvelle-monitorctl pin (una regla udev con ID_MM_DEVICE_IGNORE=1)</translation>
    </message>
    <message>
        <source>The kernel log is not readable here (%1): brltty&apos;s claims not looked for</source>
        <translation>El registro del núcleo no se puede leer aquí (%1): no se buscó si brltty se apropió de algo</translation>
    </message>
    <message>
        <source>brltty claimed a USB serial adapter (kernel log: %1)</source>
        <translation>brltty se apropió de un adaptador serie USB (registro del núcleo: %1)</translation>
    </message>
    <message>
        <source>sudo apt purge brltty, or sudo systemctl mask brltty-udev.service, then plug the board in again</source>
        <translation>sudo apt purge brltty, o sudo systemctl mask brltty-udev.service, y luego vuelva a conectar la placa</translation>
    </message>
    <message>
        <source>%1 stable names lead to %2: %3</source>
        <translation>%1 nombres estables llevan a %2: %3</translation>
    </message>
    <message>
        <source>Keep one name in Port=, or sudo tarvelle-monitorctl pin for a name of its own</source>
        <translation>Deje un solo nombre en Port=, o sudo tarvelle-monitorctl pin para un nombre propio</translation>
    </message>
    <message>
        <source>%1 is an adapter like %2 (USB %3) without a serial number: both go by one by-id name, which leads to whichever came last</source>
        <translation>%1 es un adaptador como %2 (USB %3) sin número de serie: ambos usan un mismo nombre by-id, que lleva al último conectado</translation>
    </message>
    <message>
        <source>sudo tarvelle-monitorctl pin %1, whose rule names the board by its place on the bus (%2)</source>
        <translation>sudo tarvelle-monitorctl pin %1, cuya regla nombra la placa por su lugar en el bus (%2)</translation>
    </message>
    <message>
        <source>No Tarvelle Monitor feeds the board</source>
        <translation>Ningún Tarvelle Monitor alimenta la placa</translation>
    </message>
    <message>
        <source>sudo systemctl enable --now tarvelle-monitord, or start tarvelle-monitor</source>
        <translation>sudo systemctl enable --now tarvelle-monitord, o inicie tarvelle-monitor</translation>
    </message>
    <message>
        <source>The %1 feeds it: %2</source>
        <translation>El propietario (%1) la alimenta: %2</translation>
    </message>
    <message>
        <source>The %1 feeds %2, not %3</source>
        <translation>El propietario (%1) alimenta %2, no %3</translation>
    </message>
    <message>
        <source>Point its Port= at %1 (tarvelle-monitorctl pin %1)</source>
        <translation>Apunte su Port= a %1 (tarvelle-monitorctl pin %1)</translation>
    </message>
    <message>
        <source>%1 (pid %2)</source>
        <translation>%1 (pid %2)</translation>
    </message>
    <message>
        <source>Held by its owner, %1</source>
        <translation>Lo retiene su propietario, %1</translation>
    </message>
    <message>
        <source>Held by %1: while it holds the port no Tarvelle Monitor can feed the board</source>
        <translation>Lo retiene %1: mientras retenga el puerto, ningún Tarvelle Monitor puede alimentar la placa</translation>
    </message>
    <message>
        <source>Stop %1, or choose the board&apos;s own port</source>
        <translation>Detenga %1, o elija el puerto propio de la placa</translation>
    </message>
    <message>
        <source>Not asked: the owner refused the firmware query (%1)</source>
        <translation>No se preguntó: el propietario rechazó la consulta del firmware (%1)</translation>
    </message>
    <message>
        <source>Not asked: another program holds the port</source>
        <translation>No se preguntó: otro programa retiene el puerto</translation>
    </message>
    <message>
        <source>The port would not open: %1</source>
        <translation>El puerto no se abrió: %1</translation>
    </message>
    <message>
        <source>The board answers its owner: firmware %1</source>
        <translation>La placa responde a su propietario: firmware %1</translation>
    </message>
    <message>
        <source>The board answers: firmware %1</source>
        <translation>La placa responde: firmware %1</translation>
    </message>
    <message>
        <source>Something answers, but told no firmware version</source>
        <translation>Algo responde, pero no dio ninguna versión de firmware</translation>
    </message>
    <message>
        <source>The board is silent: no answer to the firmware query</source>
        <translation>La placa no dice nada: no hay respuesta a la consulta del firmware</translation>
    </message>
    <message>
        <source>Another program has %1 open: while it holds the port no Tarvelle Monitor can feed the board</source>
        <translation>Otro programa tiene %1 abierto: mientras retenga el puerto, ningún Tarvelle Monitor puede alimentar la placa</translation>
    </message>
    <message>
        <source>Close the program that holds it (a terminal program, another user&apos;s Tarvelle Monitor), or choose the board&apos;s own port</source>
        <translation>Cierre el programa que lo retiene (un programa de terminal, el Tarvelle Monitor de otro usuario), o elija el puerto propio de la placa</translation>
    </message>
    <message>
        <source>Is it the board? Check which device this is (%1)</source>
        <translation>¿Es la placa? Compruebe qué dispositivo es (%1)</translation>
    </message>
    <message>
        <source>Check the cable and that this port is the board&apos;s (%1)</source>
        <translation>Compruebe el cable y que este puerto es el de la placa (%1)</translation>
    </message>
    <message>
        <source>Name the board&apos;s port: tarvelle-monitorctl doctor COM5 (Device Manager, Ports (COM &amp; LPT) lists them), then set Port in %1</source>
        <translation>Indique el puerto de la placa: tarvelle-monitorctl doctor COM5 (el Administrador de dispositivos los lista en Puertos (COM y LPT)), luego ponga Port en %1</translation>
    </message>
    <message>
        <source>Plug the board in; Windows lists no COM port</source>
        <translation>Conecte la placa; Windows no lista ningún puerto COM</translation>
    </message>
    <message>
        <source>The board is a USB device: choose its port (%1)</source>
        <translation>La placa es un dispositivo USB: elija su puerto (%1)</translation>
    </message>
    <message>
        <source>no device node</source>
        <translation>sin nodo de dispositivo</translation>
    </message>
    <message>
        <source>Set Port=%1 in %2, then restart the service</source>
        <translation>Ponga Port=%1 en %2 y reinicie el servicio</translation>
    </message>
    <message>
        <source>As an administrator: reg add &quot;%1&quot; /v Port /d %2 /f, then sc stop %3 and sc start %3</source>
        <translation>Como administrador: reg add &quot;%1&quot; /v Port /d %2 /f, luego sc stop %3 y sc start %3</translation>
    </message>
    <message>
        <source>No Tarvelle Monitor service is installed</source>
        <translation>No hay ningún servicio Tarvelle Monitor instalado</translation>
    </message>
    <message>
        <source>The service %1 is installed (%2), but no port is set for it</source>
        <translation>El servicio %1 está instalado (%2), pero no tiene ningún puerto configurado</translation>
    </message>
    <message>
        <source>The service %1 (%2) is set to feed %3, not %4</source>
        <translation>El servicio %1 (%2) está configurado para alimentar %3, no %4</translation>
    </message>
    <message>
        <source>Two programs try to feed %1: the service %2 (%3) is set to, and %4 feeds it now</source>
        <translation>Dos programas intentan alimentar %1: el servicio %2 (%3) está configurado para ello, y %4 lo alimenta ahora</translation>
    </message>
    <message>
        <source>Leave the port to the service: end %1, then sc start %2</source>
        <translation>Deje el puerto al servicio: cierre %1 y luego sc start %2</translation>
    </message>
    <message>
        <source>The service %1 (%2) is set to feed %3</source>
        <translation>El servicio %1 (%2) está configurado para alimentar %3</translation>
    </message>
    <message>
        <source>Device Manager, Ports (COM &amp; LPT)</source>
        <translation>Administrador de dispositivos, Puertos (COM y LPT)</translation>
    </message>
    <message>
        <source>Start the service (sc start %1), or start the tray program</source>
        <translation>Inicie el servicio (sc start %1) o el programa de la bandeja</translation>
    </message>
    <message>
        <source>Held by %1, which does not answer here: the port is left to it</source>
        <translation>Retenido por %1, que no responde aquí: el puerto se le deja</translation>
    </message>
    <message>
        <source>Ask it where it answers: tarvelle-monitorctl status (or --endpoint its pipe)</source>
        <translation>Pregúntele donde responde: tarvelle-monitorctl status (o --endpoint su tubería)</translation>
    </message>
    <message>
        <source>the service %1</source>
        <translation>el servicio %1</translation>
    </message>
</context>
<context>
    <name>PowerBroadcastWatcher</name>
    <message>
        <source>Sleep not watched: no window class (error %1)</source>
        <translation>Suspensión no vigilada: no hay clase de ventana (error %1)</translation>
    </message>
    <message>
        <source>Sleep not watched: no window (error %1)</source>
        <translation>Suspensión no vigilada: no hay ventana (error %1)</translation>
    </message>
</context>
<context>
    <name>ProcessCheck</name>
    <message>
        <source>give either Pid_file= or Executable=</source>
        <translation>indique Pid_file= o Executable=</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>falta %1</translation>
    </message>
    <message>
        <source>%1 holds no process id</source>
        <translation>%1 no contiene ningún identificador de proceso</translation>
    </message>
    <message>
        <source>process %1 is gone</source>
        <translation>el proceso %1 ha desaparecido</translation>
    </message>
    <message>
        <source>process %1 is a zombie</source>
        <translation>el proceso %1 es un zombi</translation>
    </message>
    <message>
        <source>process %1 is alive (%2)</source>
        <translation>el proceso %1 está vivo (%2)</translation>
    </message>
    <message>
        <source>%1 runs as process %2</source>
        <translation>%1 se ejecuta como proceso %2</translation>
    </message>
    <message>
        <source>%1 is only a zombie</source>
        <translation>%1 es solo un zombi</translation>
    </message>
    <message>
        <source>no process of %1</source>
        <translation>ningún proceso de %1</translation>
    </message>
    <message>
        <source>process %1: %2</source>
        <translation>proceso %1: %2</translation>
    </message>
</context>
<context>
    <name>ProtectionNotifier</name>
    <message>
        <source>Protection lost</source>
        <translation>Protección perdida</translation>
    </message>
    <message>
        <source>Protection restored</source>
        <translation>Protección restablecida</translation>
    </message>
</context>
<context>
    <name>QSerialPort</name>
    <message>
        <source>Permission error while locking the device</source>
        <translation>Error de permisos al bloquear el dispositivo</translation>
    </message>
    <message>
        <source>Permission error while creating lock file</source>
        <translation>Error de permisos al crear el archivo de bloqueo</translation>
    </message>
    <message>
        <source>Operation timed out</source>
        <translation>Se agotó el tiempo de espera de la operación</translation>
    </message>
    <message>
        <source>Device is not open</source>
        <translation>El dispositivo no está abierto</translation>
    </message>
</context>
<context>
    <name>RecoveryLadder</name>
    <message>
        <source>Power-cycle: channel %1 released after %2</source>
        <translation>Ciclo de alimentación: canal %1 liberado tras %2</translation>
    </message>
    <message>
        <source>Repair command %1 %2</source>
        <translation>Orden de reparación %1 %2</translation>
    </message>
    <message>
        <source>Orderly reboot: %1</source>
        <translation>Reinicio ordenado: %1</translation>
    </message>
    <message>
        <source>Report only: would reapply %1: %2</source>
        <translation>Solo informar: se volvería a aplicar %1: %2</translation>
    </message>
    <message>
        <source>Report only: would reapply the network, but %1</source>
        <translation>Solo informar: se volvería a aplicar la red, pero %1</translation>
    </message>
    <message>
        <source>Network reapply: %1</source>
        <translation>Nueva aplicación de la red: %1</translation>
    </message>
    <message>
        <source>Checks fail (%1): running the repair command %2 (time limit %3)</source>
        <translation>Las comprobaciones fallan (%1): ejecutando la orden de reparación %2 (límite de tiempo %3)</translation>
    </message>
    <message>
        <source>Checks fail (%1): reapplying the connection of the default route</source>
        <translation>Las comprobaciones fallan (%1): volviendo a aplicar la conexión de la ruta predeterminada</translation>
    </message>
    <message>
        <source>Checks fail (%1): power-cycling channel %2: set, held %3, released, then %4 to come back</source>
        <translation>Las comprobaciones fallan (%1): ciclo de alimentación del canal %2: activado, mantenido %3, liberado, y luego %4 para volver</translation>
    </message>
    <message>
        <source>Checks fail (%1): rebooting in order%2</source>
        <translation>Las comprobaciones fallan (%1): reiniciando de forma ordenada%2</translation>
    </message>
    <message>
        <source>Report only: would run the repair command %1: %2</source>
        <translation>Solo informar: se ejecutaría la orden de reparación %1: %2</translation>
    </message>
    <message>
        <source>Report only: would power-cycle channel %1 (held %2): %3</source>
        <translation>Solo informar: se haría un ciclo de alimentación del canal %1 (mantenido %2): %3</translation>
    </message>
    <message>
        <source>Report only: would reboot in order, the board&apos;s period at %1 min first: %2</source>
        <translation>Solo informar: se reiniciaría de forma ordenada, con el periodo de la placa primero a %1 min: %2</translation>
    </message>
    <message>
        <source>%1 did not help</source>
        <translation>%1 no ayudó</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 falló</translation>
    </message>
    <message>
        <source>%1; checks have until %2 to pass</source>
        <translation>%1; las comprobaciones tienen hasta las %2 para pasar</translation>
    </message>
    <message>
        <source>Recovered by %1 at %2</source>
        <translation>Recuperado mediante %1 a las %2</translation>
    </message>
    <message>
        <source>the repair command</source>
        <translation>la orden de reparación</translation>
    </message>
    <message>
        <source>network reapply</source>
        <translation>la nueva aplicación de la red</translation>
    </message>
    <message>
        <source>network reapply of %1</source>
        <translation>la nueva aplicación de la red de %1</translation>
    </message>
    <message>
        <source>power-cycling channel %1</source>
        <translation>el ciclo de alimentación del canal %1</translation>
    </message>
    <message>
        <source>the orderly reboot</source>
        <translation>el reinicio ordenado</translation>
    </message>
    <message>
        <source>withholding heartbeats</source>
        <translation>la retención de latidos</translation>
    </message>
    <message>
        <source>Report only: finding what %1 would do: %2</source>
        <translation>Solo informar: averiguando qué haría %1: %2</translation>
    </message>
    <message>
        <source>Running the repair command; heartbeats continue until it ends: %1</source>
        <translation>Ejecutando la orden de reparación; los latidos siguen hasta que termine: %1</translation>
    </message>
    <message>
        <source>Reapplying the network connection; heartbeats continue: %1</source>
        <translation>Volviendo a aplicar la conexión de red; los latidos siguen: %1</translation>
    </message>
    <message>
        <source>Power-cycling channel %1; heartbeats continue: %2</source>
        <translation>Ciclo de alimentación del canal %1; los latidos siguen: %2</translation>
    </message>
    <message>
        <source>Rebooting in order; heartbeats continue: %1</source>
        <translation>Reiniciando de forma ordenada; los latidos siguen: %1</translation>
    </message>
    <message>
        <source>Report only: after %1 (not taken), checks have until %2 to pass: %3</source>
        <translation>Solo informar: después de %1 (no realizado), las comprobaciones tienen hasta las %2 para pasar: %3</translation>
    </message>
    <message>
        <source>After %1, checks have until %2 to pass; heartbeats continue: %3</source>
        <translation>Después de %1, las comprobaciones tienen hasta las %2 para pasar; los latidos siguen: %3</translation>
    </message>
    <message>
        <source>Report only: after %1 (not taken), the next failing check would take the next step: %2</source>
        <translation>Solo informar: después de %1 (no realizado), la siguiente comprobación fallida daría el paso siguiente: %2</translation>
    </message>
    <message>
        <source>Repair command ended (%1); heartbeats continue until the next check: %2</source>
        <translation>Orden de reparación terminada (%1); los latidos siguen hasta la próxima comprobación: %2</translation>
    </message>
    <message>
        <source>After %1, the next failing check takes the next step: %2</source>
        <translation>Después de %1, la siguiente comprobación fallida da el paso siguiente: %2</translation>
    </message>
</context>
<context>
    <name>RemoteOwner</name>
    <message>
        <source>Not fed: no program answers for the board</source>
        <translation>Sin alimentar: ningún programa responde por la placa</translation>
    </message>
    <message>
        <source>Fed by the %1</source>
        <translation>Alimentada por el %1</translation>
    </message>
    <message>
        <source>No events from the program that feeds the board</source>
        <translation>No hay eventos del programa que alimenta la placa</translation>
    </message>
    <message>
        <source>No program that feeds the board can be reached: %1</source>
        <translation>No se puede contactar con ningún programa que alimente la placa: %1</translation>
    </message>
    <message>
        <source>The %1 stopped at %2: nothing feeds the board</source>
        <translation>El %1 se detuvo a las %2: nada alimenta la placa</translation>
    </message>
    <message>
        <source>owner</source>
        <translation>propietario</translation>
    </message>
    <message>
        <source>Protection lost</source>
        <translation>Protección perdida</translation>
    </message>
    <message>
        <source>Protection restored</source>
        <translation>Protección restablecida</translation>
    </message>
    <message>
        <source>Not sent: no program answers for the board</source>
        <translation>No enviado: ningún programa responde por la placa</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>The owner&apos;s version cannot change its checks.</source>
        <translation>La versión del propietario no puede cambiar sus comprobaciones.</translation>
    </message>
    <message>
        <source>No owner answers.</source>
        <translation>Ningún propietario responde.</translation>
    </message>
</context>
<context>
    <name>RepairCommand</name>
    <message>
        <source>no program named</source>
        <translation>no se indicó ningún programa</translation>
    </message>
    <message>
        <source>the program %1 looks like an option</source>
        <translation>el programa %1 parece una opción</translation>
    </message>
    <message>
        <source>exited with %1 after %2</source>
        <translation>terminó con %1 después de %2</translation>
    </message>
    <message>
        <source>crashed after %1</source>
        <translation>falló después de %1</translation>
    </message>
    <message>
        <source>was stopped at its time limit of %1</source>
        <translation>se detuvo en su límite de tiempo de %1</translation>
    </message>
    <message>
        <source>could not be started: %1</source>
        <translation>no se pudo iniciar: %1</translation>
    </message>
    <message>
        <source>; output: %1</source>
        <translation>; salida: %1</translation>
    </message>
</context>
<context>
    <name>ResetGuard</name>
    <message>
        <source>1 reset</source>
        <translation>1 reinicio</translation>
    </message>
    <message>
        <source>%1 resets</source>
        <translation>%1 reinicios</translation>
    </message>
    <message>
        <source>An unreadable withholding record was removed and counted as an uncertain reset: %1</source>
        <translation>Se eliminó un registro de retención ilegible y se contó como reinicio incierto: %1</translation>
    </message>
    <message>
        <source>; kept as %1</source>
        <translation>; guardado como %1</translation>
    </message>
    <message>
        <source>The reset ledger could not be read and starts empty: %1%2</source>
        <translation>No se pudo leer el registro de reinicios y empieza vacío: %1%2</translation>
    </message>
    <message>
        <source>The reset ledger could not be read: %1</source>
        <translation>No se pudo leer el registro de reinicios: %1</translation>
    </message>
    <message>
        <source>The reset ledger could not be read: %1%2; the reset budget counts as spent (%3 assumed), so failing checks do not withhold heartbeats until it re-arms</source>
        <translation>No se pudo leer el registro de reinicios: %1%2; el presupuesto de reinicios cuenta como agotado (%3 supuestos), así que las comprobaciones fallidas no retienen latidos hasta que se rearme</translation>
    </message>
    <message>
        <source>Checks fail during the hold-off after boot (%1); they count from %2, heartbeats continue until then</source>
        <translation>Las comprobaciones fallan durante la espera tras el arranque (%1); cuentan desde las %2, los latidos siguen hasta entonces</translation>
    </message>
    <message>
        <source>Report only: would withhold heartbeats: %1</source>
        <translation>Solo informar: se retendrían los latidos: %1</translation>
    </message>
    <message>
        <source>Report only: checks pass again; heartbeats would resume</source>
        <translation>Solo informar: las comprobaciones vuelven a pasar; los latidos se reanudarían</translation>
    </message>
    <message>
        <source>Reset budget re-armed after %1 of passing checks (%2 forgotten)</source>
        <translation>Presupuesto de reinicios rearmado después de %1 de comprobaciones superadas (%2 olvidados)</translation>
    </message>
    <message>
        <source>The withholding record could not be written: %1</source>
        <translation>No se pudo escribir el registro de retención: %1</translation>
    </message>
    <message>
        <source>The withholding record could not be removed: %1</source>
        <translation>No se pudo eliminar el registro de retención: %1</translation>
    </message>
    <message>
        <source>The reset ledger could not be written: %1</source>
        <translation>No se pudo escribir el registro de reinicios: %1</translation>
    </message>
    <message>
        <source>Checks count from %1 (%2 after boot)</source>
        <translation>Las comprobaciones cuentan desde las %1 (%2 después del arranque)</translation>
    </message>
    <message>
        <source> since %1</source>
        <translation> desde %1</translation>
    </message>
    <message>
        <source>Reset budget counted as spent: the reset ledger could not be read</source>
        <translation>Presupuesto de reinicios contado como agotado: no se pudo leer el registro de reinicios</translation>
    </message>
    <message>
        <source>Reset budget spent: %1%2</source>
        <translation>Presupuesto de reinicios agotado: %1%2</translation>
    </message>
    <message>
        <source>; re-armed after %1 of passing checks</source>
        <translation>; rearmado después de %1 de comprobaciones superadas</translation>
    </message>
    <message>
        <source>; heartbeats continue until then: %1</source>
        <translation>; los latidos siguen hasta entonces: %1</translation>
    </message>
    <message>
        <source>; heartbeats continue</source>
        <translation>; los latidos siguen</translation>
    </message>
    <message>
        <source>Withholding heartbeats: %1</source>
        <translation>Reteniendo latidos: %1</translation>
    </message>
    <message>
        <source>No resets counted</source>
        <translation>Ningún reinicio contado</translation>
    </message>
    <message>
        <source>%1 counted%2</source>
        <translation>%1 contado(s)%2</translation>
    </message>
    <message>
        <source>%1, %2 left</source>
        <translation>%1, quedan %2</translation>
    </message>
    <message>
        <source>Disks synced in %1 s before the board&apos;s reset</source>
        <translation>Discos sincronizados en %1 s antes del reinicio por la placa</translation>
    </message>
    <message>
        <source>Disks still syncing after %1 s</source>
        <translation>Los discos siguen sincronizándose después de %1 s</translation>
    </message>
    <message>
        <source>The reboot&apos;s intent record could not be removed: %1</source>
        <translation>No se pudo eliminar el registro de intención del reinicio: %1</translation>
    </message>
    <message>
        <source>Tarvelle Monitor rebooted this computer in order at %1: %2</source>
        <translation>Tarvelle Monitor reinició este equipo de forma ordenada a las %1: %2</translation>
    </message>
    <message>
        <source>Heartbeats continue until %1 is judged again</source>
        <translation>Los latidos siguen hasta que %1 se evalúe de nuevo</translation>
    </message>
</context>
<context>
    <name>SerialPortLock</name>
    <message>
        <source>held by pid %1</source>
        <translation>ocupado por el pid %1</translation>
    </message>
    <message>
        <source>held by %1 (pid %2)</source>
        <translation>ocupado por %1 (pid %2)</translation>
    </message>
</context>
<context>
    <name>SerialThread</name>
    <message>
        <source>No such file or directory</source>
        <translation>No existe el archivo o el directorio</translation>
    </message>
    <message>
        <source>Can&apos;t open %1, error code %2</source>
        <translation>No se puede abrir %1, código de error %2</translation>
    </message>
    <message>
        <source>Wait write request timeout %1</source>
        <translation>Tiempo de espera agotado al escribir la solicitud %1</translation>
    </message>
    <message>
        <source>Wait read response timeout %1</source>
        <translation>Tiempo de espera agotado al leer la respuesta %1</translation>
    </message>
</context>
<context>
    <name>ServiceHandover</name>
    <message>
        <source>Waiting for the system service, which feeds the board</source>
        <translation>Esperando al servicio del sistema, que alimenta la placa</translation>
    </message>
    <message>
        <source>Waiting for the system service, which feeds the board on %1</source>
        <translation>Esperando al servicio del sistema, que alimenta la placa en %1</translation>
    </message>
</context>
<context>
    <name>StopAction</name>
    <message>
        <source>the system is shutting down</source>
        <translation>el sistema se está apagando</translation>
    </message>
    <message>
        <source>whether the system is shutting down is not known (%1)</source>
        <translation>no se sabe si el sistema se está apagando (%1)</translation>
    </message>
    <message>
        <source>a shutdown cannot be told apart on this system</source>
        <translation>en este sistema no se puede distinguir un apagado</translation>
    </message>
    <message>
        <source>The board will reset this computer at %1 unless heartbeats resume</source>
        <translation>La placa reiniciará este equipo a las %1 si no se reanudan los latidos</translation>
    </message>
    <message>
        <source>The board&apos;s timer is paused: the board will not reset this computer until the service starts again and resumes it</source>
        <translation>El temporizador de la placa está en pausa: la placa no reiniciará este equipo hasta que el servicio vuelva a iniciarse y lo reanude</translation>
    </message>
</context>
<context>
    <name>SystemShutdownProbe</name>
    <message>
        <source>no system bus: %1</source>
        <translation>no hay bus del sistema: %1</translation>
    </message>
</context>
<context>
    <name>TemperatureCheck</name>
    <message>
        <source>&quot;%1&quot; is not a hwmon input or thermal zone under /sys</source>
        <translation>«%1» no es una entrada hwmon ni una zona térmica bajo /sys</translation>
    </message>
    <message>
        <source>is required</source>
        <translation>es obligatorio</translation>
    </message>
    <message>
        <source>no thermal zone here</source>
        <translation>aquí no hay zona térmica</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>no se puede leer %1</translation>
    </message>
    <message>
        <source>%1 °C at %2</source>
        <translation>%1 °C en %2</translation>
    </message>
    <message>
        <source>, over %1 °C</source>
        <translation>, más de %1 °C</translation>
    </message>
</context>
<context>
    <name>UnitCheck</name>
    <message>
        <source>&quot;%1&quot; is not a unit&apos;s name</source>
        <translation>«%1» no es un nombre de unidad</translation>
    </message>
    <message>
        <source>no service manager</source>
        <translation>no hay administrador de servicios</translation>
    </message>
    <message>
        <source>%1 is %2</source>
        <translation>%1 está %2</translation>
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
        <translation>el administrador de servicios se negó: %1</translation>
    </message>
    <message>
        <source>not installed</source>
        <translation>no instalado</translation>
    </message>
    <message>
        <source>running (process %1)</source>
        <translation>en ejecución (proceso %1)</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>detenido</translation>
    </message>
    <message>
        <source>stopped (exit code %1)</source>
        <translation>detenido (código de salida %1)</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>iniciándose</translation>
    </message>
    <message>
        <source>stopping</source>
        <translation>deteniéndose</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>en pausa</translation>
    </message>
    <message>
        <source>resuming</source>
        <translation>reanudándose</translation>
    </message>
    <message>
        <source>in state %1</source>
        <translation>en el estado %1</translation>
    </message>
</context>
<context>
    <name>WindowsProcesses</name>
    <message>
        <source>not ours to query</source>
        <translation>no consultable por nosotros</translation>
    </message>
    <message>
        <source>running</source>
        <translation>en ejecución</translation>
    </message>
    <message>
        <source>ended with exit code %1</source>
        <translation>terminado con el código de salida %1</translation>
    </message>
</context>
<context>
    <name>WindowsService</name>
    <message>
        <source>Register this program as the Windows service TarvelleMonitor, with its recovery actions and event source, and start it.</source>
        <translation>Registrar este programa como el servicio de Windows TarvelleMonitor, con sus acciones de recuperación y su origen de eventos, e iniciarlo.</translation>
    </message>
    <message>
        <source>Stop the service TarvelleMonitor and remove it and its event source; settings and journal stay.</source>
        <translation>Detener el servicio TarvelleMonitor y eliminarlo junto con su origen de eventos; los ajustes y el registro se conservan.</translation>
    </message>
    <message>
        <source>Set the service&apos;s recovery actions: restart on failure.</source>
        <translation>Definir las acciones de recuperación del servicio: reiniciar en caso de fallo.</translation>
    </message>
    <message>
        <source>Service TarvelleMonitor installed and started</source>
        <translation>Servicio TarvelleMonitor instalado e iniciado</translation>
    </message>
    <message>
        <source>Service TarvelleMonitor removed</source>
        <translation>Servicio TarvelleMonitor eliminado</translation>
    </message>
    <message>
        <source>Recovery actions set</source>
        <translation>Acciones de recuperación definidas</translation>
    </message>
    <message>
        <source>Tarvelle Monitor %1 started: journal %2</source>
        <translation>Tarvelle Monitor %1 iniciado: registro %2</translation>
    </message>
    <message>
        <source>Tarvelle Monitor stopped in order</source>
        <translation>Tarvelle Monitor detenido en orden</translation>
    </message>
    <message>
        <source>Remove this user&apos;s start of the tray program at log-on when it starts the one in this program&apos;s folder (uninstalling).</source>
        <translation>Quitar el inicio del programa de la bandeja al iniciar sesión de este usuario cuando inicia el de la carpeta de este programa (desinstalación).</translation>
    </message>
    <message>
        <source>Start at log-on checked</source>
        <translation>Inicio al iniciar sesión comprobado</translation>
    </message>
    <message>
        <source>Control endpoint not served, the tray programs cannot reach the service: %1</source>
        <translation>Punto de control no servido, los programas de la bandeja no pueden llegar al servicio: %1</translation>
    </message>
</context>
<context>
    <name>WindowsServiceHost</name>
    <message>
        <source>the service manager&apos;s stop</source>
        <translation>la parada del administrador de servicios</translation>
    </message>
    <message>
        <source>the system&apos;s shutdown</source>
        <translation>el apagado del sistema</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Feeds the Tarvelle USB watchdog board without a desktop: the service of Tarvelle Monitor.</source>
        <translation>Alimenta la placa de vigilancia USB Tarvelle sin escritorio: el servicio de Tarvelle Monitor.</translation>
    </message>
    <message>
        <source>Read the settings from this INI file instead of the user&apos;s own settings.</source>
        <translation>Leer los ajustes de este archivo INI en lugar de los ajustes propios del usuario.</translation>
    </message>
    <message>
        <source>Serve the control endpoint as the system&apos;s service (&quot;system&quot;: under $RUNTIME_DIRECTORY or /run/tarvelle-monitor) or as this user&apos;s (&quot;user&quot;: under $XDG_RUNTIME_DIR/tarvelle-monitor), or not at all (&quot;none&quot;, the default; on Windows the service started by the service manager serves the system pipe unless told otherwise).</source>
        <translation>Servir el punto de control como servicio del sistema («system»: en $RUNTIME_DIRECTORY o /run/tarvelle-monitor), como el de este usuario («user»: en $XDG_RUNTIME_DIR/tarvelle-monitor) o no servirlo («none», el valor predeterminado; en Windows, el servicio iniciado por el administrador de servicios sirve la tubería del sistema salvo que se indique otra cosa).</translation>
    </message>
    <message>
        <source>Keep the metrics for node_exporter&apos;s textfile collector in this folder (over Metrics_dir).</source>
        <translation>Guardar las métricas para el recolector textfile de node_exporter en esta carpeta (en lugar de Metrics_dir).</translation>
    </message>
    <message>
        <source>Send a heartbeat every this many milliseconds, %1 to %2 (default %2). A shorter interval only feeds the board more often: for tests and diagnostics.</source>
        <translation>Enviar un latido cada tantos milisegundos, de %1 a %2 (%2 por defecto). Un intervalo más corto solo alimenta la placa más a menudo: para pruebas y diagnóstico.</translation>
    </message>
    <message>
        <source>Check the configuration file (the one --config names, or the FILE given after it) without starting: every problem on a line of its own, exit status 1 if there is any.</source>
        <translation>Comprobar el archivo de configuración (el que nombra --config, o el ARCHIVO indicado después) sin iniciar: cada problema en su propia línea, estado de salida 1 si hay alguno.</translation>
    </message>
    <message>
        <source>With --check-config: the file to check.</source>
        <translation>Con --check-config: el archivo que se comprueba.</translation>
    </message>
    <message>
        <source>--check-config needs a file, after it or in --config</source>
        <translation>--check-config necesita un archivo, detrás o en --config</translation>
    </message>
    <message>
        <source>%1: no problems found</source>
        <translation>%1: no se encontraron problemas</translation>
    </message>
    <message>
        <source>Only --check-config takes a file: %1</source>
        <translation>Solo --check-config admite un archivo: %1</translation>
    </message>
    <message>
        <source>--control takes system, user or none, not %1</source>
        <translation>--control admite system, user o none, no %1</translation>
    </message>
    <message>
        <source>--heartbeat-interval takes %1 to %2 milliseconds, not %3</source>
        <translation>--heartbeat-interval admite de %1 a %2 milisegundos, no %3</translation>
    </message>
</context>
</TS>
