<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>BoardOwner</name>
    <message>
        <source>This owner cannot change its checks.</source>
        <translation>Ce propriétaire ne peut pas modifier ses vérifications.</translation>
    </message>
</context>
<context>
    <name>BoardRequest</name>
    <message>
        <source>heartbeat</source>
        <translation>battement</translation>
    </message>
    <message>
        <source>period of %1 min</source>
        <translation>période de %1 min</translation>
    </message>
    <message>
        <source>channel %1 set</source>
        <translation>canal %1 activé</translation>
    </message>
    <message>
        <source>channel %1 released</source>
        <translation>canal %1 relâché</translation>
    </message>
    <message>
        <source>self test reset</source>
        <translation>autotest reset</translation>
    </message>
    <message>
        <source>self test power</source>
        <translation>autotest power</translation>
    </message>
    <message>
        <source>board timer paused</source>
        <translation>minuterie de la carte en pause</translation>
    </message>
    <message>
        <source>board timer resumed</source>
        <translation>minuterie de la carte reprise</translation>
    </message>
    <message>
        <source>firmware version asked</source>
        <translation>version du micrologiciel demandée</translation>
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
        <translation> vers %1</translation>
    </message>
    <message>
        <source>after heartbeats were withheld for %1</source>
        <translation>après que les battements ont été retenus pendant %1</translation>
    </message>
    <message>
        <source>after heartbeats were withheld</source>
        <translation>après que les battements ont été retenus</translation>
    </message>
    <message>
        <source>The board reset this computer%1, %2%3</source>
        <translation>La carte a réinitialisé cet ordinateur%1, %2%3</translation>
    </message>
    <message>
        <source>The board may have reset this computer%1, %2%3; uncertain (power loss?): it started again sooner than the %4 period allows</source>
        <translation>La carte a peut-être réinitialisé cet ordinateur%1, %2%3 ; incertain (coupure de courant ?) : il a redémarré plus tôt que la période de %4 ne le permet</translation>
    </message>
</context>
<context>
    <name>Check</name>
    <message>
        <source>no result within %1 s</source>
        <translation>aucun résultat en %1 s</translation>
    </message>
    <message>
        <source>the previous run is still under way</source>
        <translation>l&apos;exécution précédente est toujours en cours</translation>
    </message>
    <message>
        <source> for %1 of %2 runs</source>
        <translation> pour %1 des %2 exécutions</translation>
    </message>
    <message>
        <source> since %1</source>
        <translation> depuis %1</translation>
    </message>
</context>
<context>
    <name>CheckConfig</name>
    <message>
        <source>check %1: </source>
        <translation>vérification %1 : </translation>
    </message>
    <message>
        <source>the name &quot;%1&quot; is not 1 to 40 letters, digits, - or _</source>
        <translation>le nom « %1 » n&apos;est pas fait de 1 à 40 lettres, chiffres, - ou _</translation>
    </message>
    <message>
        <source>the name ping is the Ping_mode keys&apos; check</source>
        <translation>le nom ping est la vérification des clés Ping_mode</translation>
    </message>
    <message>
        <source>is required (%1)</source>
        <translation>est requis (%1)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not one of %2</source>
        <translation>« %1 » n&apos;est pas l&apos;une des valeurs %2</translation>
    </message>
    <message>
        <source>%1 checks are not available on this system</source>
        <translation>les vérifications %1 ne sont pas disponibles sur ce système</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not withhold or report</source>
        <translation>« %1 » n&apos;est ni withhold ni report</translation>
    </message>
    <message>
        <source>withhold is refused for a %1 check: a reset cures neither a full disk nor heat, and one that halts or resets a remote machine strands it; use Action=report</source>
        <translation>withhold est refusé pour une vérification %1 : un reset ne guérit ni un disque plein ni la chaleur, et celui qui arrête ou réinitialise une machine distante la laisse hors d&apos;atteinte ; utilisez Action=report</translation>
    </message>
    <message>
        <source>%1 is more than Runs=%2</source>
        <translation>%1 est supérieur à Runs=%2</translation>
    </message>
    <message>
        <source>%1= is not a key of a %2 check</source>
        <translation>%1= n&apos;est pas une clé d&apos;une vérification %2</translation>
    </message>
</context>
<context>
    <name>CheckDialog</name>
    <message>
        <source>Test once</source>
        <translation>Tester une fois</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Vérification</translation>
    </message>
    <message>
        <source>withhold heartbeats</source>
        <translation>retenir les battements</translation>
    </message>
    <message>
        <source>report only</source>
        <translation>signaler seulement</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>check %1: a check of that name exists; edit it instead</source>
        <translation>vérification %1 : une vérification de ce nom existe ; modifiez-la plutôt</translation>
    </message>
</context>
<context>
    <name>CheckKeys</name>
    <message>
        <source>is required</source>
        <translation>est requis</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number from %2 to %3</source>
        <translation>« %1 » n&apos;est pas un nombre de %2 à %3</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a whole number from %2 to %3</source>
        <translation>« %1 » n&apos;est pas un nombre entier de %2 à %3</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not yes or no</source>
        <translation>« %1 » n&apos;est ni yes ni no</translation>
    </message>
</context>
<context>
    <name>CheckSet</name>
    <message>
        <source>the check ping runs at every heartbeat; the Ping tab shows what its hosts answer</source>
        <translation>la vérification ping tourne à chaque battement ; l&apos;onglet Ping montre ce que répondent ses hôtes</translation>
    </message>
    <message>
        <source>no check is called %1</source>
        <translation>aucune vérification ne s&apos;appelle %1</translation>
    </message>
</context>
<context>
    <name>CheckTrial</name>
    <message>
        <source>no such kind</source>
        <translation>pas de tel type</translation>
    </message>
</context>
<context>
    <name>ChecksView</name>
    <message>
        <source>Test once</source>
        <translation>Tester une fois</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Vérification</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>Since</source>
        <translation>Depuis</translation>
    </message>
    <message>
        <source>Last seen</source>
        <translation>Dernier constat</translation>
    </message>
    <message>
        <source>Add…</source>
        <translation>Ajouter…</translation>
    </message>
    <message>
        <source>Edit…</source>
        <translation>Modifier…</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Removing %1…</source>
        <translation>Suppression de %1…</translation>
    </message>
    <message>
        <source>Testing %1…</source>
        <translation>Test de %1…</translation>
    </message>
    <message>
        <source>Storing %1…</source>
        <translation>Enregistrement de %1…</translation>
    </message>
    <message>
        <source>%1: %2 in %3 ms: %4 (a test: its verdict is unchanged)</source>
        <translation>%1 : %2 en %3 ms : %4 (un test : son verdict est inchangé)</translation>
    </message>
    <message>
        <source>Refused: %1</source>
        <translation>Refusé : %1</translation>
    </message>
    <message>
        <source>No checks run. Ping mode&apos;s hosts are the check &quot;ping&quot; (the Ping tab); Add makes another.</source>
        <translation>Aucune vérification ne tourne. Les hôtes du mode ping sont la vérification « ping » (l&apos;onglet Ping) ; Ajouter en crée une autre.</translation>
    </message>
    <message>
        <source>A failing check withholds heartbeats unless its action is report. Test once runs a check one time; its verdict is unchanged.</source>
        <translation>Une vérification en échec retient les battements, sauf si son action est report. Tester une fois lance une vérification une fois ; son verdict est inchangé.</translation>
    </message>
</context>
<context>
    <name>CommandCheck</name>
    <message>
        <source>is required</source>
        <translation>est requis</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an absolute path</source>
        <translation>« %1 » n&apos;est pas un chemin absolu</translation>
    </message>
    <message>
        <source>could not be started: %1</source>
        <translation>n&apos;a pas pu être démarré : %1</translation>
    </message>
    <message>
        <source>ran past its %1 s limit and was killed</source>
        <translation>a dépassé sa limite de %1 s et a été tué</translation>
    </message>
    <message>
        <source>crashed</source>
        <translation>a planté</translation>
    </message>
    <message>
        <source>exit 0</source>
        <translation>sortie 0</translation>
    </message>
    <message>
        <source>exit 1</source>
        <translation>sortie 1</translation>
    </message>
    <message>
        <source>exit %1</source>
        <translation>sortie %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Show this help.</source>
        <translation>Afficher cette aide.</translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation>Afficher la version.</translation>
    </message>
    <message>
        <source>Start with the window hidden in the system tray (shown anyway when there is no tray).</source>
        <translation>Démarrer avec la fenêtre cachée dans la zone de notification (affichée malgré tout sans zone de notification).</translation>
    </message>
    <message>
        <source>Heartbeat source for the Tarvelle USB watchdog board.</source>
        <translation>Source de battements pour la carte chien de garde USB Tarvelle.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argument inattendu « %1 ».</translation>
    </message>
    <message>
        <source>Try &apos;tarvelle-monitor --help&apos;.</source>
        <translation>Essayez « tarvelle-monitor --help ».</translation>
    </message>
</context>
<context>
    <name>ConfigCheck</name>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 n&apos;existe pas</translation>
    </message>
    <message>
        <source>%1 is a folder, not a settings file</source>
        <translation>%1 est un dossier, pas un fichier de réglages</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Impossible de lire %1 : %2</translation>
    </message>
    <message>
        <source>%1= is not a setting; it is ignored (line %2)</source>
        <translation>%1= n&apos;est pas un réglage ; il est ignoré (ligne %2)</translation>
    </message>
    <message>
        <source>%1= is not a setting; did you mean %3=? (line %2)</source>
        <translation>%1= n&apos;est pas un réglage ; vouliez-vous dire %3= ? (ligne %2)</translation>
    </message>
    <message>
        <source>%1= is set on line %2 and again on line %3; the last one applies</source>
        <translation>%1= est défini à la ligne %2 puis à la ligne %3 ; la dernière s&apos;applique</translation>
    </message>
    <message>
        <source>Port= is empty in %1</source>
        <translation>Port= est vide dans %1</translation>
    </message>
    <message>
        <source>%1 sets no Port= (%2)</source>
        <translation>%1 ne définit pas Port= (%2)</translation>
    </message>
    <message>
        <source>%1 sets no Port=</source>
        <translation>%1 ne définit pas Port=</translation>
    </message>
    <message>
        <source>%1; the settings in effect stay</source>
        <translation>%1 ; les réglages en vigueur restent</translation>
    </message>
    <message>
        <source>%1: that would stop feeding the board on %2, so the settings in effect stay (to stop feeding it, stop the service)</source>
        <translation>%1 : cela cesserait d&apos;alimenter la carte sur %2, donc les réglages en vigueur restent (pour cesser de l&apos;alimenter, arrêtez le service)</translation>
    </message>
    <message>
        <source>%1: the service feeds no board</source>
        <translation>%1 : le service n&apos;alimente aucune carte</translation>
    </message>
</context>
<context>
    <name>ConsoleStopWatcher</name>
    <message>
        <source>the console&apos;s closing</source>
        <translation>la fermeture de la console</translation>
    </message>
</context>
<context>
    <name>ControlOwner</name>
    <message>
        <source>Command from %1 through the control endpoint: %2</source>
        <translation>Commande de %1 par le point de contrôle : %2</translation>
    </message>
    <message>
        <source>Command refused to %1 at the control endpoint: %2 (%3)</source>
        <translation>Commande refusée à %1 au point de contrôle : %2 (%3)</translation>
    </message>
    <message>
        <source>… and %1 more refused requests from %2</source>
        <translation>… et %1 autres requêtes refusées de %2</translation>
    </message>
    <message>
        <source>Control client dropped: %1</source>
        <translation>Client de contrôle déconnecté : %1</translation>
    </message>
    <message>
        <source>Control endpoint not served: %1</source>
        <translation>Point de contrôle non servi : %1</translation>
    </message>
    <message>
        <source>a client</source>
        <translation>un client</translation>
    </message>
    <message>
        <source>no port is chosen</source>
        <translation>aucun port n&apos;est choisi</translation>
    </message>
</context>
<context>
    <name>DiskCheck</name>
    <message>
        <source>&quot;%1&quot; is not an absolute path</source>
        <translation>« %1 » n&apos;est pas un chemin absolu</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>%1 has no size</source>
        <translation>%1 n&apos;a pas de taille</translation>
    </message>
    <message>
        <source>%1: %2 % free (%3 MiB)</source>
        <translation>%1 : %2 % libres (%3 Mio)</translation>
    </message>
    <message>
        <source>, under %1 %</source>
        <translation>, sous %1 %</translation>
    </message>
    <message>
        <source>; %1 % of inodes free</source>
        <translation> ; %1 % des inodes libres</translation>
    </message>
</context>
<context>
    <name>DnsCheck</name>
    <message>
        <source>&quot;%1&quot; is an address, not a name</source>
        <translation>« %1 » est une adresse, pas un nom</translation>
    </message>
    <message>
        <source>%1 does not resolve: %2</source>
        <translation>%1 ne se résout pas : %2</translation>
    </message>
    <message>
        <source>%1 resolved in %2 ms, over %3 ms</source>
        <translation>%1 résolu en %2 ms, au-delà de %3 ms</translation>
    </message>
    <message>
        <source>%1 is %2 (%3 ms)</source>
        <translation>%1 est %2 (%3 ms)</translation>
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
        <translation>la carte était alimentée normalement</translation>
    </message>
    <message>
        <source>heartbeats were being withheld</source>
        <translation>les battements étaient retenus</translation>
    </message>
    <message>
        <source>the board was not answering</source>
        <translation>la carte ne répondait pas</translation>
    </message>
    <message>
        <source>the port was unavailable</source>
        <translation>le port était indisponible</translation>
    </message>
    <message>
        <source>the board timer was paused</source>
        <translation>la minuterie de la carte était en pause</translation>
    </message>
    <message>
        <source>the board had not answered yet</source>
        <translation>la carte n&apos;avait pas encore répondu</translation>
    </message>
    <message>
        <source>no port was chosen</source>
        <translation>aucun port n&apos;était choisi</translation>
    </message>
    <message>
        <source>cannot move %1 aside; no more is written until it can be</source>
        <translation>impossible de mettre %1 de côté ; plus rien n&apos;est écrit tant que ce n&apos;est pas possible</translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation>impossible de créer le dossier %1</translation>
    </message>
    <message>
        <source>The event journal cannot be written: %1</source>
        <translation>Le journal des événements ne peut pas être écrit : %1</translation>
    </message>
    <message>
        <source>no port chosen</source>
        <translation>aucun port choisi</translation>
    </message>
    <message>
        <source>port %1</source>
        <translation>port %1</translation>
    </message>
    <message>
        <source>Started Tarvelle Monitor %1, %2</source>
        <translation>Tarvelle Monitor %1 démarré, %2</translation>
    </message>
    <message>
        <source>Stopped in order</source>
        <translation>Arrêté proprement</translation>
    </message>
    <message>
        <source>Menu: %1</source>
        <translation>Menu : %1</translation>
    </message>
    <message>
        <source>Command from %1: %2</source>
        <translation>Commande de %1 : %2</translation>
    </message>
    <message>
        <source>%1 (channel %2 pulse of %3 ms)</source>
        <translation>%1 (impulsion de %3 ms sur le canal %2)</translation>
    </message>
    <message>
        <source>Channel %1 was left set by the previous run&apos;s end during a pulse of %2 ms; released</source>
        <translation>Le canal %1 est resté activé par la fin du lancement précédent pendant une impulsion de %2 ms ; relâché</translation>
    </message>
    <message>
        <source>Channel %1 was left set by the previous run&apos;s end during a %2 pulse; released</source>
        <translation>Le canal %1 est resté activé par la fin du lancement précédent pendant une impulsion %2 ; relâché</translation>
    </message>
    <message>
        <source>Period set to %1 min</source>
        <translation>Période réglée sur %1 min</translation>
    </message>
    <message>
        <source>Ping mode on, targets %1</source>
        <translation>Mode ping activé, cibles %1</translation>
    </message>
    <message>
        <source>Ping mode off</source>
        <translation>Mode ping désactivé</translation>
    </message>
    <message>
        <source>Last heartbeat written at %1</source>
        <translation>Dernier battement écrit à %1</translation>
    </message>
    <message>
        <source>The previous run ended unexpectedly</source>
        <translation>Le lancement précédent s&apos;est terminé de façon inattendue</translation>
    </message>
    <message>
        <source>The previous run ended unexpectedly after %1 (its last record)</source>
        <translation>Le lancement précédent s&apos;est terminé de façon inattendue après %1 (sa dernière entrée)</translation>
    </message>
    <message>
        <source>Recovery: %1</source>
        <translation>Récupération : %1</translation>
    </message>
</context>
<context>
    <name>EventLogDialog</name>
    <message>
        <source>No events recorded yet in %1</source>
        <translation>Aucun événement enregistré pour l&apos;instant dans %1</translation>
    </message>
    <message>
        <source>Event log</source>
        <translation>Journal des événements</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Recharger</translation>
    </message>
</context>
<context>
    <name>FileCheck</name>
    <message>
        <source>&quot;%1&quot; is not an absolute path</source>
        <translation>« %1 » n&apos;est pas un chemin absolu</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>%1 est absent</translation>
    </message>
    <message>
        <source>%1 modified %2 s ago, over %3 s</source>
        <translation>%1 modifié il y a %2 s, au-delà de %3 s</translation>
    </message>
    <message>
        <source>%1 modified %2 s ago</source>
        <translation>%1 modifié il y a %2 s</translation>
    </message>
</context>
<context>
    <name>HostCheck</name>
    <message>
        <source>%1 ping targets given; only the first %2 are checked</source>
        <translation>%1 cibles ping indiquées ; seules les %2 premières sont vérifiées</translation>
    </message>
</context>
<context>
    <name>HostProbeRunner</name>
    <message>
        <source>%1 is set</source>
        <translation>%1 est défini</translation>
    </message>
    <message>
        <source>Ping mode sends its %1 echo requests itself</source>
        <translation>Le mode ping envoie lui-même ses requêtes d&apos;écho %1</translation>
    </message>
    <message>
        <source>Ping mode runs the ping command for %1 targets: %2</source>
        <translation>Le mode ping lance la commande ping pour les cibles %1 : %2</translation>
    </message>
</context>
<context>
    <name>HttpCheck</name>
    <message>
        <source>&quot;%1&quot; is not an http or https URL</source>
        <translation>« %1 » n&apos;est pas une URL http ou https</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a status or a range like 200-399</source>
        <translation>« %1 » n&apos;est ni un statut ni une plage comme 200-399</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds no certificate that can be read</source>
        <translation>« %1 » ne contient aucun certificat lisible</translation>
    </message>
    <message>
        <source>no answer within %1 s</source>
        <translation>aucune réponse en %1 s</translation>
    </message>
    <message>
        <source>no HTTP answer: %1</source>
        <translation>aucune réponse HTTP : %1</translation>
    </message>
    <message>
        <source>returned %1</source>
        <translation>a renvoyé %1</translation>
    </message>
    <message>
        <source>returned %1 without &quot;%2&quot;</source>
        <translation>a renvoyé %1 sans « %2 »</translation>
    </message>
    <message>
        <source>returned %1 in %2 ms</source>
        <translation>a renvoyé %1 en %2 ms</translation>
    </message>
    <message>
        <source>https is not available in this build: its Qt has no TLS</source>
        <translation>https n&apos;est pas disponible dans cette version : son Qt n&apos;a pas de TLS</translation>
    </message>
</context>
<context>
    <name>JournalTimeline</name>
    <message>
        <source>Protected</source>
        <translation>Protégé</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Unprotected</source>
        <translation>Non protégé</translation>
    </message>
    <message>
        <source>Asleep</source>
        <translation>En veille</translation>
    </message>
    <message>
        <source>Not running</source>
        <translation>Arrêté</translation>
    </message>
    <message>
        <source>No record</source>
        <translation>Aucune entrée</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 à %2</translation>
    </message>
</context>
<context>
    <name>LinkState</name>
    <message>
        <source>Join the dialout group (sudo usermod -aG dialout $USER), then log in again</source>
        <translation>Rejoignez le groupe dialout (sudo usermod -aG dialout $USER), puis reconnectez-vous</translation>
    </message>
    <message>
        <source>Ping mode has no target: heartbeats go on unchecked</source>
        <translation>Le mode ping n&apos;a pas de cible : les battements continuent sans vérification</translation>
    </message>
    <message>
        <source>No port chosen</source>
        <translation>Aucun port choisi</translation>
    </message>
    <message>
        <source>Waiting for the board&apos;s first answer on %1</source>
        <translation>En attente de la première réponse de la carte sur %1</translation>
    </message>
    <message>
        <source>Board answering on %1, last answer %2</source>
        <translation>La carte répond sur %1, dernière réponse %2</translation>
    </message>
    <message>
        <source>Board not answering on %1, last answer %2</source>
        <translation>La carte ne répond pas sur %1, dernière réponse %2</translation>
    </message>
    <message>
        <source>Board not answering on %1</source>
        <translation>La carte ne répond pas sur %1</translation>
    </message>
    <message>
        <source>Port %1 refused by the service&apos;s device policy (%2)</source>
        <translation>Port %1 refusé par la politique de périphériques du service (%2)</translation>
    </message>
    <message>
        <source>Port busy: %1</source>
        <translation>Port occupé : %1</translation>
    </message>
    <message>
        <source>Port %1 unavailable</source>
        <translation>Port %1 indisponible</translation>
    </message>
    <message>
        <source>Heartbeats withheld</source>
        <translation>Battements retenus</translation>
    </message>
    <message>
        <source>Heartbeats withheld: %1</source>
        <translation>Battements retenus : %1</translation>
    </message>
    <message>
        <source>Board timer paused: computer sleeping</source>
        <translation>Minuterie de la carte en pause : ordinateur en veille</translation>
    </message>
    <message>
        <source>Board timer paused</source>
        <translation>Minuterie de la carte en pause</translation>
    </message>
    <message>
        <source>Allow it with DeviceAllow= in the unit, or look at its DevicePolicy= (systemctl cat tarvelle-monitord)</source>
        <translation>Autorisez-le avec DeviceAllow= dans l&apos;unité, ou examinez son DevicePolicy= (systemctl cat tarvelle-monitord)</translation>
    </message>
    <message>
        <source>Start tarvelle-monitord with --control user, and the tray program becomes its front end instead of opening the port</source>
        <translation>Démarrez tarvelle-monitord avec --control user : le programme de la zone de notification devient alors son interface au lieu d&apos;ouvrir le port</translation>
    </message>
    <message>
        <source>Tarvelle Monitor: %1</source>
        <translation>Tarvelle Monitor : %1</translation>
    </message>
    <message>
        <source>, period %1 min</source>
        <translation>, période %1 min</translation>
    </message>
</context>
<context>
    <name>LinuxPlatform</name>
    <message>
        <source>no system bus: %1</source>
        <translation>pas de bus système : %1</translation>
    </message>
</context>
<context>
    <name>LoadCheck</name>
    <message>
        <source>is required: a load check is off until set</source>
        <translation>est requis : une vérification load est inactive tant qu&apos;il n&apos;est pas défini</translation>
    </message>
    <message>
        <source>is below %1</source>
        <translation>est inférieur à %1</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 ne peut pas être lu</translation>
    </message>
    <message>
        <source>%1 is not a load average</source>
        <translation>%1 n&apos;est pas une charge moyenne</translation>
    </message>
    <message>
        <source>load %1 %2 %3 on %4 cores: %5 per core</source>
        <translation>charge %1 %2 %3 sur %4 cœurs : %5 par cœur</translation>
    </message>
    <message>
        <source>, over %1</source>
        <translation>, au-delà de %1</translation>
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
        <translation>Réglages : %1</translation>
    </message>
    <message>
        <source>Mqtt_host is set, but this build publishes nothing over MQTT</source>
        <translation>Mqtt_host est défini, mais cette version ne publie rien par MQTT</translation>
    </message>
    <message>
        <source>No events recorded yet in %1</source>
        <translation>Aucun événement enregistré pour l&apos;instant dans %1</translation>
    </message>
    <message>
        <source>Settings changed through the control endpoint: %1, but not kept: %2</source>
        <translation>Réglages modifiés par le point de contrôle : %1, mais non conservés : %2</translation>
    </message>
    <message>
        <source>the board on %1 did not answer the period of %2 min; it may count down another period</source>
        <translation>la carte sur %1 n&apos;a pas répondu à la période de %2 min ; elle décompte peut-être une autre période</translation>
    </message>
    <message>
        <source>the owner is stopping</source>
        <translation>le propriétaire s&apos;arrête</translation>
    </message>
    <message>
        <source>the check ping is ping mode&apos;s: the Ping tab sets it</source>
        <translation>la vérification ping est celle du mode ping : l&apos;onglet Ping la règle</translation>
    </message>
    <message>
        <source>no check is called %1</source>
        <translation>aucune vérification ne s&apos;appelle %1</translation>
    </message>
    <message>
        <source>Check %1 (%2) set</source>
        <translation>Vérification %1 (%2) définie</translation>
    </message>
    <message>
        <source>Check %1 (%2) removed</source>
        <translation>Vérification %1 (%2) supprimée</translation>
    </message>
    <message>
        <source>%1, kept in %2</source>
        <translation>%1, conservé dans %2</translation>
    </message>
    <message>
        <source>%1, but not kept: %2</source>
        <translation>%1, mais non conservé : %2</translation>
    </message>
    <message>
        <source>in effect until the owner stops, but not kept: %1</source>
        <translation>en vigueur jusqu&apos;à l&apos;arrêt du propriétaire, mais non conservé : %1</translation>
    </message>
</context>
<context>
    <name>LogindSleepWatcher</name>
    <message>
        <source>Sleep not watched: no system bus (%1)</source>
        <translation>Veille non surveillée : pas de bus système (%1)</translation>
    </message>
    <message>
        <source>Sleep not watched: the system bus cannot pass the inhibitor lock</source>
        <translation>Veille non surveillée : le bus système ne peut pas transmettre le verrou d&apos;inhibition</translation>
    </message>
    <message>
        <source>Sleep not watched: cannot follow logind (%1)</source>
        <translation>Veille non surveillée : impossible de suivre logind (%1)</translation>
    </message>
    <message>
        <source>Sleep not held back: logind gave no inhibitor lock (%1)</source>
        <translation>Veille non retardée : logind n&apos;a donné aucun verrou d&apos;inhibition (%1)</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>tray program</source>
        <translation>programme de la zone de notification</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Some stored settings could not be used:

%1</source>
        <translation>Certains réglages enregistrés n&apos;ont pas pu être utilisés :

%1</translation>
    </message>
    <message>
        <source>%1 (not present)</source>
        <translation>%1 (absent)</translation>
    </message>
    <message>
        <source>Device fw version: </source>
        <translation>Version du micrologiciel de l&apos;appareil : </translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Metrics folder...</source>
        <translation>Dossier des métriques…</translation>
    </message>
    <message>
        <source>Folder of node_exporter&apos;s textfile collector</source>
        <translation>Dossier du collecteur textfile de node_exporter</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message numerus="yes">
        <source>Quit Tarvelle Monitor? Heartbeats stop, and the board resets this computer within %n min.</source>
        <translation>
            <numerusform>Quitter Tarvelle Monitor ? Les battements cessent, et la carte réinitialise cet ordinateur dans %n minute.</numerusform>
            <numerusform>Quitter Tarvelle Monitor ? Les battements cessent, et la carte réinitialise cet ordinateur dans %n minutes.</numerusform>
        </translation>
    </message>
    <message>
        <source>Tarvelle Monitor %1
Heartbeat source for the Tarvelle USB watchdog board.
Copyright 2026 Brumholt. Free software under the GNU GPL, version 2 or later.</source>
        <translation>Tarvelle Monitor %1
Source de battements pour la carte chien de garde USB Tarvelle.
Copyright 2026 Brumholt. Logiciel libre sous la GNU GPL, version 2 ou ultérieure.</translation>
    </message>
    <message>
        <source>Tarvelle Monitor</source>
        <translation>Tarvelle Monitor</translation>
    </message>
    <message>
        <source>Device info</source>
        <translation>Infos sur l&apos;appareil</translation>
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
        <translation>Activer (1)</translation>
    </message>
    <message>
        <source>Set 0</source>
        <translation>Relâcher (0)</translation>
    </message>
    <message>
        <source>Autostart</source>
        <translation>Démarrage automatique</translation>
    </message>
    <message>
        <source>Ping mode</source>
        <translation>Mode ping</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
    <message>
        <source>Event log…</source>
        <translation>Journal des événements…</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Série</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;Enter remote address here:&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;Saisissez l&apos;adresse distante ici :&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Any target answers</source>
        <translation>Une cible répond</translation>
    </message>
    <message>
        <source>All targets answer</source>
        <translation>Toutes les cibles répondent</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;Ping TimeOut&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot;&gt;Délai du ping&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>Délai après le démarrage</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucun</translation>
    </message>
    <message>
        <source>Reset budget</source>
        <translation>Budget de réinitialisations</translation>
    </message>
    <message>
        <source> resets</source>
        <translation> réinitialisations</translation>
    </message>
    <message>
        <source>Report only: never withhold heartbeats</source>
        <translation>Signaler seulement : ne jamais retenir les battements</translation>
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
        <translation>Menu</translation>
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
        <translation>Autotest</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>Minuterie</translation>
    </message>
    <message>
        <source>Checks</source>
        <translation>Vérifications</translation>
    </message>
    <message>
        <source>%1 (your board, moved from %2)</source>
        <translation>%1 (votre carte, déplacée depuis %2)</translation>
    </message>
</context>
<context>
    <name>MemoryCheck</name>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 ne peut pas être lu</translation>
    </message>
    <message>
        <source>no MemAvailable in %1</source>
        <translation>pas de MemAvailable dans %1</translation>
    </message>
    <message>
        <source>%1 % available (%2 MiB)%3</source>
        <translation>%1 % disponibles (%2 Mio)%3</translation>
    </message>
    <message>
        <source>, under %1 %</source>
        <translation>, sous %1 %</translation>
    </message>
    <message>
        <source>no memory pressure here (%1)</source>
        <translation>pas de pression mémoire ici (%1)</translation>
    </message>
    <message>
        <source>no full avg60 in %1</source>
        <translation>pas de full avg60 dans %1</translation>
    </message>
    <message>
        <source>pressure %1 %</source>
        <translation>pression %1 %</translation>
    </message>
    <message>
        <source>, over %1 %</source>
        <translation>, au-delà de %1 %</translation>
    </message>
    <message>
        <source>the system told no available memory</source>
        <translation>le système n&apos;a indiqué aucune mémoire disponible</translation>
    </message>
    <message>
        <source>no memory pressure on this system</source>
        <translation>pas de pression mémoire sur ce système</translation>
    </message>
</context>
<context>
    <name>Monitor</name>
    <message>
        <source>Computer going to sleep: board timer paused</source>
        <translation>L&apos;ordinateur se met en veille : minuterie de la carte en pause</translation>
    </message>
    <message>
        <source>Computer woke up: board timer stays paused from the menu</source>
        <translation>L&apos;ordinateur s&apos;est réveillé : la minuterie de la carte reste en pause depuis le menu</translation>
    </message>
    <message>
        <source>Computer woke up: board timer resumed</source>
        <translation>L&apos;ordinateur s&apos;est réveillé : minuterie de la carte reprise</translation>
    </message>
    <message>
        <source>Metrics file: %1</source>
        <translation>Fichier de métriques : %1</translation>
    </message>
    <message>
        <source>Port %1 is given up once the pulse under way on it has ended</source>
        <translation>Le port %1 est abandonné une fois terminée l&apos;impulsion en cours sur lui</translation>
    </message>
    <message>
        <source>The port moves from %1 to %2 once the pulse under way has ended on %1</source>
        <translation>Le port passe de %1 à %2 une fois terminée l&apos;impulsion en cours sur %1</translation>
    </message>
    <message>
        <source>Board timer paused for the stop</source>
        <translation>Minuterie de la carte en pause pour l&apos;arrêt</translation>
    </message>
    <message>
        <source>Board timer still paused from the menu, as the previous run left it</source>
        <translation>Minuterie de la carte toujours en pause depuis le menu, comme le lancement précédent l&apos;a laissée</translation>
    </message>
    <message>
        <source>Board timer resumed: the previous run left it paused (%1)</source>
        <translation>Minuterie de la carte reprise : le lancement précédent l&apos;avait laissée en pause (%1)</translation>
    </message>
    <message>
        <source>The system is shutting down: the board&apos;s period is %1 min until it is up again</source>
        <translation>Le système s&apos;arrête : la période de la carte est de %1 min jusqu&apos;à ce qu&apos;il soit de nouveau en marche</translation>
    </message>
    <message>
        <source>The shutdown was called off: the board&apos;s period is %1 min again</source>
        <translation>L&apos;arrêt a été annulé : la période de la carte est de nouveau de %1 min</translation>
    </message>
    <message>
        <source>The board moved from %1 to %2</source>
        <translation>La carte est passée de %1 à %2</translation>
    </message>
    <message>
        <source>Check %1 (%2, %3): %4: %5</source>
        <translation>Vérification %1 (%2, %3) : %4 : %5</translation>
    </message>
</context>
<context>
    <name>MonitorCtl</name>
    <message>
        <source>status: every field, as JSON.</source>
        <translation>status : tous les champs, en JSON.</translation>
    </message>
    <message>
        <source>events: how many lines.</source>
        <translation>events : combien de lignes.</translation>
    </message>
    <message>
        <source>events: go on printing new events until the owner stops.</source>
        <translation>events : continuer d&apos;afficher les nouveaux événements jusqu&apos;à l&apos;arrêt du propriétaire.</translation>
    </message>
    <message>
        <source>Ask the owner at this socket (or pipe) instead of the system&apos;s, then the user&apos;s; may be given more than once.</source>
        <translation>Interroger le propriétaire sur ce socket (ou ce tube) au lieu de celui du système, puis de l&apos;utilisateur ; peut être donné plusieurs fois.</translation>
    </message>
    <message>
        <source>Seconds to wait for an answer (5).</source>
        <translation>Secondes d&apos;attente d&apos;une réponse (5).</translation>
    </message>
    <message>
        <source>What to do.</source>
        <translation>Que faire.</translation>
    </message>
    <message>
        <source>-n takes a number of lines, 1 or more</source>
        <translation>-n attend un nombre de lignes, 1 ou plus</translation>
    </message>
    <message>
        <source>--timeout takes a number of seconds</source>
        <translation>--timeout attend un nombre de secondes</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>aucune commande donnée</translation>
    </message>
    <message>
        <source>no command is called &quot;%1&quot;</source>
        <translation>aucune commande ne s&apos;appelle « %1 »</translation>
    </message>
    <message>
        <source>%1 takes %2 argument(s)</source>
        <translation>%1 attend %2 argument(s)</translation>
    </message>
    <message>
        <source>period takes %1 to %2 minutes</source>
        <translation>period attend de %1 à %2 minutes</translation>
    </message>
    <message>
        <source>pulse takes %1 or %2, then reset or power</source>
        <translation>pulse attend %1 ou %2, puis reset ou power</translation>
    </message>
    <message>
        <source>%1 takes channel %2 or %3</source>
        <translation>%1 attend le canal %2 ou %3</translation>
    </message>
    <message>
        <source>test takes %1 (reset) or %2 (power)</source>
        <translation>test attend %1 (reset) ou %2 (power)</translation>
    </message>
    <message>
        <source>--json is for status</source>
        <translation>--json est pour status</translation>
    </message>
    <message>
        <source>--follow is for events</source>
        <translation>--follow est pour events</translation>
    </message>
    <message>
        <source>unknown state &quot;%1&quot;: %2</source>
        <translation>état inconnu « %1 » : %2</translation>
    </message>
    <message>
        <source>the owner closed the connection</source>
        <translation>le propriétaire a fermé la connexion</translation>
    </message>
    <message>
        <source>%1: done by the %2</source>
        <translation>%1 : fait par %2</translation>
    </message>
    <message>
        <source>Firmware %1</source>
        <translation>Micrologiciel %1</translation>
    </message>
    <message>
        <source>%1 (period %2 min, fed by the %3)</source>
        <translation>%1 (période %2 min, alimentée par %3)</translation>
    </message>
    <message>
        <source>no Tarvelle Monitor answers (%1)</source>
        <translation>aucun Tarvelle Monitor ne répond (%1)</translation>
    </message>
    <message>
        <source>no Tarvelle Monitor answers: %1</source>
        <translation>aucun Tarvelle Monitor ne répond : %1</translation>
    </message>
    <message>
        <source>the board did not tell its firmware version within %1 s</source>
        <translation>la carte n&apos;a pas donné sa version du micrologiciel en %1 s</translation>
    </message>
    <message>
        <source>no answer within %1 s</source>
        <translation>pas de réponse en %1 s</translation>
    </message>
    <message>
        <source>owner</source>
        <translation>propriétaire</translation>
    </message>
    <message>
        <source>; the board reset this computer at %1</source>
        <translation> ; la carte a réinitialisé cet ordinateur à %1</translation>
    </message>
    <message>
        <source>; Tarvelle Monitor rebooted this computer in order at %1</source>
        <translation> ; Tarvelle Monitor a redémarré cet ordinateur en bon ordre à %1</translation>
    </message>
    <message>
        <source>app kick: a short note, e.g. what was done.</source>
        <translation>app kick : une courte note, p. ex. ce qui a été fait.</translation>
    </message>
    <message>
        <source>app exec: what a miss does, report (default) or withhold.</source>
        <translation>app exec : ce que fait une échéance manquée, report (par défaut) ou withhold.</translation>
    </message>
    <message>
        <source>; failing: </source>
        <translation> ; en échec : </translation>
    </message>
    <message>
        <source>no check is called &quot;%1&quot;</source>
        <translation>aucune vérification ne s&apos;appelle « %1 »</translation>
    </message>
    <message>
        <source>No checks configured</source>
        <translation>Aucune vérification configurée</translation>
    </message>
    <message>
        <source>This owner lists no checks (an older version)</source>
        <translation>Ce propriétaire ne liste aucune vérification (une version plus ancienne)</translation>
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
        <translation>Affiche l&apos;état du programme qui alimente la carte chien de garde Tarvelle, ou lui envoie une commande.

Commandes:
  status [--json]          l&apos;état de la liaison, comme la ligne d&apos;état l&apos;affiche
  check                    vérification de supervision : 0 OK, 1 WARNING, 2 CRITICAL,
                           3 UNKNOWN ; nomme les vérifications en échec
  checks [NAME]            chaque vérification (ou une) : type, action, verdict, depuis quand,
                           constat
  check-set NAME KEY=VALUE...  enregistre les clés d&apos;une vérification (Kind=file Path=...) entières
  check-remove NAME        retire une vérification des réglages du propriétaire
  check-test NAME [KEY=VALUE...]  lance une vérification une fois (ou celle donnée),
                           sans compter pour aucun verdict
  events [-n N] [--follow] les N dernières lignes du journal (10), puis les nouvelles
  period N                 la période du chien de garde, 1 à 9 minutes
  pulse 3|4 reset|power    active un canal et le relâche après la durée
  set 3|4, release 3|4     active ou relâche un canal
  test 1|2                 l&apos;autotest de la carte : 1 reset, 2 power
  pause, resume            met en pause ou reprend la minuterie de la carte
  firmware                 la version du micrologiciel de la carte
  reload                   le propriétaire relit ses réglages
  app kick NAME [--note TEXT]           une application signale qu&apos;elle est en vie
  app register NAME TIMEOUT [report|withhold]
  app extend NAME SECONDS, app fail NAME [REASON], app unregister NAME
  app list                 les applications et leurs échéances
  app exec NAME [--timeout S] [--action A] -- COMMAND...
                           lance COMMAND en envoyant des kicks pendant son exécution ;
                           transmet son code de sortie et fait échouer NAME s&apos;il n&apos;est pas nul
  doctor [PORT] [--json]   ce qui se trouve entre le programme et la carte, avec
                           les remèdes : 0 rien, 1 un avertissement, 2 critique
  pin [PORT] [--yes]       (root) une règle udev pour la carte : ModemManager la laisse
                           tranquille, /dev/tarvelle-board la nomme ; --remove

Code de sortie : 0 fait, 1 refusé ou échoué, 2 erreur d&apos;utilisation, 3 aucun propriétaire ne répond ;
check : les codes ci-dessus, et 3 pour une erreur d&apos;utilisation.</translation>
    </message>
    <message>
        <source>%1 takes a check&apos;s name, then its keys as KEY=VALUE</source>
        <translation>%1 prend le nom d&apos;une vérification, puis ses clés en KEY=VALUE</translation>
    </message>
    <message>
        <source>the %1 cannot change its checks (it speaks control protocol %2)</source>
        <translation>le %1 ne peut pas modifier ses vérifications (il parle le protocole de contrôle %2)</translation>
    </message>
    <message>
        <source>%1: %2 in %3 ms: %4</source>
        <translation>%1 : %2 en %3 ms : %4</translation>
    </message>
</context>
<context>
    <name>MonitorPublishing</name>
    <message>
        <source>MQTT: %1</source>
        <translation>MQTT : %1</translation>
    </message>
    <message>
        <source>MQTT: publishing to %1:%2 as %3</source>
        <translation>MQTT : publication vers %1:%2 en tant que %3</translation>
    </message>
</context>
<context>
    <name>MonitorService</name>
    <message>
        <source>ping mode off</source>
        <translation>mode ping désactivé</translation>
    </message>
    <message>
        <source>ping mode on %1 (%2 ms)</source>
        <translation>mode ping activé %1 (%2 ms)</translation>
    </message>
    <message>
        <source>no address</source>
        <translation>aucune adresse</translation>
    </message>
    <message>
        <source>system service</source>
        <translation>service système</translation>
    </message>
    <message>
        <source>user service</source>
        <translation>service utilisateur</translation>
    </message>
    <message>
        <source>No answer yet from the board on %1, %2 s after the first request</source>
        <translation>Toujours pas de réponse de la carte sur %1, %2 s après la première requête</translation>
    </message>
    <message>
        <source>Reloading the settings</source>
        <translation>Rechargement des réglages</translation>
    </message>
    <message>
        <source>Reload refused: %1</source>
        <translation>Rechargement refusé : %1</translation>
    </message>
    <message>
        <source>Settings reloaded, but %1</source>
        <translation>Réglages rechargés, mais %1</translation>
    </message>
    <message>
        <source>Command from %1: %2</source>
        <translation>Commande de %1 : %2</translation>
    </message>
    <message>
        <source>Command refused to %1: %2 (%3)</source>
        <translation>Commande refusée à %1 : %2 (%3)</translation>
    </message>
    <message>
        <source>… and %1 more refused requests from %2</source>
        <translation>… et %1 autres requêtes refusées de %2</translation>
    </message>
    <message>
        <source>%1 overrides %2 of %3</source>
        <translation>%1 remplace %2 de %3</translation>
    </message>
    <message>
        <source>, a heartbeat every %1 ms</source>
        <translation>, un battement toutes les %1 ms</translation>
    </message>
    <message>
        <source>Started Tarvelle Monitor %1 without a port: idle, nothing is sent. %2 (journal %3%4)</source>
        <translation>Tarvelle Monitor %1 démarré sans port : inactif, rien n&apos;est envoyé. %2 (journal %3%4)</translation>
    </message>
    <message>
        <source>Started Tarvelle Monitor %1: settings %2, journal %3, port %4, period %5 min, %6%7</source>
        <translation>Tarvelle Monitor %1 démarré : réglages %2, journal %3, port %4, période %5 min, %6%7</translation>
    </message>
    <message>
        <source>Control endpoint not served: %1</source>
        <translation>Point de contrôle non servi : %1</translation>
    </message>
    <message>
        <source>Set Port= in %1, then reload the service</source>
        <translation>Définissez Port= dans %1, puis rechargez le service</translation>
    </message>
    <message>
        <source>No configuration file %1; the defaults apply</source>
        <translation>Pas de fichier de configuration %1 ; les valeurs par défaut s&apos;appliquent</translation>
    </message>
    <message>
        <source>PingTimeOut=%1 is not shorter than the heartbeat interval of %2 ms: a reply that takes longer than the interval counts as none</source>
        <translation>PingTimeOut=%1 n&apos;est pas plus court que l&apos;intervalle des battements de %2 ms : une réponse plus longue que l&apos;intervalle compte comme absente</translation>
    </message>
    <message>
        <source>Settings reloaded: port %1, period %2 min, %3</source>
        <translation>Réglages rechargés : port %1, période %2 min, %3</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucun</translation>
    </message>
    <message>
        <source>Settings changed through the control endpoint: %1, kept in %2</source>
        <translation>Réglages modifiés par le point de contrôle : %1, conservés dans %2</translation>
    </message>
    <message>
        <source>Settings changed through the control endpoint: %1, but not kept: %2</source>
        <translation>Réglages modifiés par le point de contrôle : %1, mais non conservés : %2</translation>
    </message>
    <message>
        <source>Stopping on %1</source>
        <translation>Arrêt sur %1</translation>
    </message>
    <message>
        <source>Stop_action=pause, but %1. %2</source>
        <translation>Stop_action=pause, mais %1. %2</translation>
    </message>
    <message>
        <source>Stopped in order</source>
        <translation>Arrêté proprement</translation>
    </message>
</context>
<context>
    <name>MonitorSettings</name>
    <message>
        <source>%1 is a folder, not a settings file; the defaults apply</source>
        <translation>%1 est un dossier, pas un fichier de réglages ; les valeurs par défaut s&apos;appliquent</translation>
    </message>
    <message>
        <source>Cannot read the settings in %1; the defaults apply</source>
        <translation>Impossible de lire les réglages de %1 ; les valeurs par défaut s&apos;appliquent</translation>
    </message>
    <message>
        <source>%1 is not in INI form; what could be read applies</source>
        <translation>%1 n&apos;est pas au format INI ; ce qui a pu être lu s&apos;applique</translation>
    </message>
    <message>
        <source>%1=%2 is not a whole number; using the default, %3</source>
        <translation>%1=%2 n&apos;est pas un nombre entier ; la valeur par défaut, %3, s&apos;applique</translation>
    </message>
    <message>
        <source>%1=%2 is not usable; using %3</source>
        <translation>%1=%2 n&apos;est pas utilisable ; %3 s&apos;applique</translation>
    </message>
    <message>
        <source>%1=%2 is not a yes/no value (yes/no, on/off, true/false, 1/0); using %3%4</source>
        <translation>%1=%2 n&apos;est pas une valeur oui/non (yes/no, on/off, true/false, 1/0) ; %3 s&apos;applique%4</translation>
    </message>
    <message>
        <source>, which keeps feeding the board</source>
        <translation>, ce qui continue d&apos;alimenter la carte</translation>
    </message>
    <message>
        <source>%1=%2 is not pause or count; using count</source>
        <translation>%1=%2 n&apos;est ni pause ni count ; count s&apos;applique</translation>
    </message>
    <message>
        <source>%1=%2 is not %3 or %4; using %3</source>
        <translation>%1=%2 n&apos;est ni %3 ni %4 ; %3 s&apos;applique</translation>
    </message>
    <message>
        <source>%1 lists %2 targets; only the first %3 are checked</source>
        <translation>%1 indique %2 cibles ; seules les %3 premières sont vérifiées</translation>
    </message>
    <message>
        <source>Ping mode is on, but %1=%2 names no usable target: no heartbeat is sent</source>
        <translation>Le mode ping est activé, mais %1=%2 ne nomme aucune cible utilisable : aucun battement n&apos;est envoyé</translation>
    </message>
    <message>
        <source>%1=%2 is not a whole number from 0 to %3; using %4</source>
        <translation>%1=%2 n&apos;est pas un nombre entier de 0 à %3 ; %4 s&apos;applique</translation>
    </message>
    <message>
        <source>%1=%2 is not a yes/no value (yes/no, on/off, true/false, 1/0); using %3, which keeps feeding the board</source>
        <translation>%1=%2 n&apos;est pas une valeur oui/non (yes/no, on/off, true/false, 1/0) ; %3 s&apos;applique, ce qui continue d&apos;alimenter la carte</translation>
    </message>
    <message>
        <source>%1=%2 is not usable (%3); no repair command is run</source>
        <translation>%1=%2 n&apos;est pas utilisable (%3) ; aucune commande de réparation n&apos;est lancée</translation>
    </message>
    <message>
        <source>%1=%2 is not a whole number from %3 to %4; using %5</source>
        <translation>%1=%2 n&apos;est pas un nombre entier de %3 à %4 ; %5 s&apos;applique</translation>
    </message>
    <message>
        <source>%1=%2 is not 0, 3 or 4 (the channels a peripheral may be wired to); no power-cycle</source>
        <translation>%1=%2 n&apos;est pas 0, 3 ou 4 (les canaux auxquels un périphérique peut être câblé) ; pas de coupure d&apos;alimentation</translation>
    </message>
    <message>
        <source>%1=%2 is not a yes/no value (yes/no, on/off, true/false, 1/0); using %3</source>
        <translation>%1=%2 n&apos;est pas une valeur oui/non (yes/no, on/off, true/false, 1/0) ; %3 s&apos;applique</translation>
    </message>
    <message>
        <source>Apps: %1</source>
        <translation>Apps : %1</translation>
    </message>
</context>
<context>
    <name>OrderlyReboot</name>
    <message>
        <source>the intent record could not be written (%1): nothing was asked, since the next start could not count the reboot</source>
        <translation>l&apos;enregistrement d&apos;intention n&apos;a pas pu être écrit (%1) : rien n&apos;a été demandé, car le prochain démarrage ne pourrait pas compter le redémarrage</translation>
    </message>
    <message>
        <source>Orderly reboot: intent recorded; the board&apos;s period goes to %1 min first</source>
        <translation>Redémarrage en bon ordre : intention enregistrée ; la période de la carte passe d&apos;abord à %1 min</translation>
    </message>
    <message>
        <source>Orderly reboot: the board did not take the %1 min period; the reboot is asked all the same</source>
        <translation>Redémarrage en bon ordre : la carte n&apos;a pas pris la période de %1 min ; le redémarrage est demandé malgré tout</translation>
    </message>
    <message>
        <source>the system accepted the reboot; if it hangs, the board resets the computer %1 min after the last heartbeat</source>
        <translation>le système a accepté le redémarrage ; s&apos;il se bloque, la carte réinitialise l&apos;ordinateur %1 min après le dernier battement</translation>
    </message>
    <message>
        <source>the system refused the reboot (%1); the board has its period again</source>
        <translation>le système a refusé le redémarrage (%1) ; la carte a de nouveau sa période</translation>
    </message>
</context>
<context>
    <name>PauseMark</name>
    <message>
        <source>paused from the menu</source>
        <translation>mise en pause depuis le menu</translation>
    </message>
    <message>
        <source>computer sleeping</source>
        <translation>ordinateur en veille</translation>
    </message>
    <message>
        <source>the service stopped</source>
        <translation>le service s&apos;est arrêté</translation>
    </message>
</context>
<context>
    <name>PingCheck</name>
    <message>
        <source>run by the heartbeat</source>
        <translation>exécutée par le battement</translation>
    </message>
</context>
<context>
    <name>PortDoctor</name>
    <message>
        <source>No port is chosen</source>
        <translation>Aucun port n&apos;est choisi</translation>
    </message>
    <message>
        <source>Name the board&apos;s port: tarvelle-monitorctl doctor PORT, then sudo tarvelle-monitorctl pin PORT (or Port= in %1)</source>
        <translation>Indiquez le port de la carte : tarvelle-monitorctl doctor PORT, puis sudo tarvelle-monitorctl pin PORT (ou Port= dans %1)</translation>
    </message>
    <message>
        <source>%1 is not there</source>
        <translation>%1 n&apos;est pas là</translation>
    </message>
    <message>
        <source>Plug the board in; no serial device has a name in %1</source>
        <translation>Branchez la carte ; aucun périphérique série n&apos;a de nom dans %1</translation>
    </message>
    <message>
        <source>Plug the board in, or choose one of: %1</source>
        <translation>Branchez la carte, ou choisissez l&apos;un de : %1</translation>
    </message>
    <message>
        <source>%1 (%2) is no USB device%3</source>
        <translation>%1 (%2) n&apos;est pas un périphérique USB%3</translation>
    </message>
    <message>
        <source>, driver %1</source>
        <translation>, pilote %1</translation>
    </message>
    <message>
        <source>The board is a USB device: choose its port (ls -l %1)</source>
        <translation>La carte est un périphérique USB : choisissez son port (ls -l %1)</translation>
    </message>
    <message>
        <source>USB %1</source>
        <translation>USB %1</translation>
    </message>
    <message>
        <source>no serial number</source>
        <translation>pas de numéro de série</translation>
    </message>
    <message>
        <source>serial %1</source>
        <translation>numéro de série %1</translation>
    </message>
    <message>
        <source>at %1</source>
        <translation>sur %1</translation>
    </message>
    <message>
        <source>driver %1</source>
        <translation>pilote %1</translation>
    </message>
    <message>
        <source>%1 is %2: %3</source>
        <translation>%1 est %2 : %3</translation>
    </message>
    <message>
        <source>%1 may open it (group %2, mode %3)</source>
        <translation>%1 peut l&apos;ouvrir (groupe %2, mode %3)</translation>
    </message>
    <message>
        <source>%1 is not in the group %2, which the port belongs to (mode %3)</source>
        <translation>%1 n&apos;est pas dans le groupe %2, auquel appartient le port (mode %3)</translation>
    </message>
    <message>
        <source>sudo usermod -aG %1 %2, then log in again</source>
        <translation>sudo usermod -aG %1 %2, puis reconnectez-vous</translation>
    </message>
    <message>
        <source>The service&apos;s device policy admits ttyS, ttyACM and ttyUSB only, not %1</source>
        <translation>La politique de périphériques du service n&apos;admet que ttyS, ttyACM et ttyUSB, pas %1</translation>
    </message>
    <message>
        <source>systemctl edit tarvelle-monitord: a DeviceAllow= line for its driver</source>
        <translation>systemctl edit tarvelle-monitord : une ligne DeviceAllow= pour son pilote</translation>
    </message>
    <message>
        <source>The service joins the group %1 only; the port belongs to %2</source>
        <translation>Le service ne rejoint que le groupe %1 ; le port appartient à %2</translation>
    </message>
    <message>
        <source>sudo tarvelle-monitorctl pin, whose rule gives the port the group %1</source>
        <translation>sudo tarvelle-monitorctl pin, dont la règle donne au port le groupe %1</translation>
    </message>
    <message>
        <source>No system bus here: ModemManager was not asked</source>
        <translation>Pas de bus système ici : ModemManager n&apos;a pas été interrogé</translation>
    </message>
    <message>
        <source>ModemManager is not running</source>
        <translation>ModemManager ne tourne pas</translation>
    </message>
    <message>
        <source>ModemManager is running and ignores this device</source>
        <translation>ModemManager tourne et ignore ce périphérique</translation>
    </message>
    <message>
        <source>ModemManager is running and does not ignore this device: it probes a new serial port with AT commands and holds it for about 10 s</source>
        <translation>ModemManager tourne et n&apos;ignore pas ce périphérique : il sonde tout nouveau port série avec des commandes AT et le retient environ 10 s</translation>
    </message>
    <message>
        <source>sudo tarvelle-monitorctl pin (a udev rule with ID_MM_DEVICE_IGNORE=1)</source>
        <translation>sudo tarvelle-monitorctl pin (une règle udev avec ID_MM_DEVICE_IGNORE=1)</translation>
    </message>
    <message>
        <source>The kernel log is not readable here (%1): brltty&apos;s claims not looked for</source>
        <translation>Le journal du noyau n&apos;est pas lisible ici (%1) : les prises de brltty n&apos;ont pas été recherchées</translation>
    </message>
    <message>
        <source>brltty claimed a USB serial adapter (kernel log: %1)</source>
        <translation>brltty a pris un adaptateur série USB (journal du noyau : %1)</translation>
    </message>
    <message>
        <source>sudo apt purge brltty, or sudo systemctl mask brltty-udev.service, then plug the board in again</source>
        <translation>sudo apt purge brltty, ou sudo systemctl mask brltty-udev.service, puis rebranchez la carte</translation>
    </message>
    <message>
        <source>%1 stable names lead to %2: %3</source>
        <translation>%1 noms stables mènent à %2 : %3</translation>
    </message>
    <message>
        <source>Keep one name in Port=, or sudo tarvelle-monitorctl pin for a name of its own</source>
        <translation>Gardez un seul nom dans Port=, ou sudo tarvelle-monitorctl pin pour un nom à elle</translation>
    </message>
    <message>
        <source>%1 is an adapter like %2 (USB %3) without a serial number: both go by one by-id name, which leads to whichever came last</source>
        <translation>%1 est un adaptateur comme %2 (USB %3) sans numéro de série : les deux portent un même nom by-id, qui mène au dernier branché</translation>
    </message>
    <message>
        <source>sudo tarvelle-monitorctl pin %1, whose rule names the board by its place on the bus (%2)</source>
        <translation>sudo tarvelle-monitorctl pin %1, dont la règle nomme la carte par sa place sur le bus (%2)</translation>
    </message>
    <message>
        <source>No Tarvelle Monitor feeds the board</source>
        <translation>Aucun Tarvelle Monitor n&apos;alimente la carte</translation>
    </message>
    <message>
        <source>sudo systemctl enable --now tarvelle-monitord, or start tarvelle-monitor</source>
        <translation>sudo systemctl enable --now tarvelle-monitord, ou démarrez tarvelle-monitor</translation>
    </message>
    <message>
        <source>The %1 feeds it: %2</source>
        <translation>Le propriétaire (%1) l&apos;alimente : %2</translation>
    </message>
    <message>
        <source>The %1 feeds %2, not %3</source>
        <translation>Le propriétaire (%1) alimente %2, pas %3</translation>
    </message>
    <message>
        <source>Point its Port= at %1 (tarvelle-monitorctl pin %1)</source>
        <translation>Dirigez son Port= vers %1 (tarvelle-monitorctl pin %1)</translation>
    </message>
    <message>
        <source>%1 (pid %2)</source>
        <translation>%1 (pid %2)</translation>
    </message>
    <message>
        <source>Held by its owner, %1</source>
        <translation>Tenu par son propriétaire, %1</translation>
    </message>
    <message>
        <source>Held by %1: while it holds the port no Tarvelle Monitor can feed the board</source>
        <translation>Tenu par %1 : tant qu&apos;il tient le port, aucun Tarvelle Monitor ne peut alimenter la carte</translation>
    </message>
    <message>
        <source>Stop %1, or choose the board&apos;s own port</source>
        <translation>Arrêtez %1, ou choisissez le port propre à la carte</translation>
    </message>
    <message>
        <source>Not asked: the owner refused the firmware query (%1)</source>
        <translation>Pas interrogée : le propriétaire a refusé la demande de micrologiciel (%1)</translation>
    </message>
    <message>
        <source>Not asked: another program holds the port</source>
        <translation>Pas interrogée : un autre programme tient le port</translation>
    </message>
    <message>
        <source>The port would not open: %1</source>
        <translation>Le port n&apos;a pas voulu s&apos;ouvrir : %1</translation>
    </message>
    <message>
        <source>The board answers its owner: firmware %1</source>
        <translation>La carte répond à son propriétaire : micrologiciel %1</translation>
    </message>
    <message>
        <source>The board answers: firmware %1</source>
        <translation>La carte répond : micrologiciel %1</translation>
    </message>
    <message>
        <source>Something answers, but told no firmware version</source>
        <translation>Quelque chose répond, mais n&apos;a donné aucune version de micrologiciel</translation>
    </message>
    <message>
        <source>The board is silent: no answer to the firmware query</source>
        <translation>La carte est muette : aucune réponse à la demande de micrologiciel</translation>
    </message>
    <message>
        <source>Another program has %1 open: while it holds the port no Tarvelle Monitor can feed the board</source>
        <translation>Un autre programme a ouvert %1 : tant qu&apos;il tient le port, aucun Tarvelle Monitor ne peut alimenter la carte</translation>
    </message>
    <message>
        <source>Close the program that holds it (a terminal program, another user&apos;s Tarvelle Monitor), or choose the board&apos;s own port</source>
        <translation>Fermez le programme qui le tient (un programme de terminal, le Tarvelle Monitor d&apos;un autre utilisateur), ou choisissez le port propre de la carte</translation>
    </message>
    <message>
        <source>Is it the board? Check which device this is (%1)</source>
        <translation>Est-ce la carte ? Vérifiez de quel appareil il s&apos;agit (%1)</translation>
    </message>
    <message>
        <source>Check the cable and that this port is the board&apos;s (%1)</source>
        <translation>Vérifiez le câble et que ce port est celui de la carte (%1)</translation>
    </message>
    <message>
        <source>Name the board&apos;s port: tarvelle-monitorctl doctor COM5 (Device Manager, Ports (COM &amp; LPT) lists them), then set Port in %1</source>
        <translation>Indiquez le port de la carte : tarvelle-monitorctl doctor COM5 (le Gestionnaire de périphériques les liste sous Ports (COM et LPT)), puis définissez Port dans %1</translation>
    </message>
    <message>
        <source>Plug the board in; Windows lists no COM port</source>
        <translation>Branchez la carte ; Windows ne liste aucun port COM</translation>
    </message>
    <message>
        <source>The board is a USB device: choose its port (%1)</source>
        <translation>La carte est un périphérique USB : choisissez son port (%1)</translation>
    </message>
    <message>
        <source>no device node</source>
        <translation>pas de nœud de périphérique</translation>
    </message>
    <message>
        <source>Set Port=%1 in %2, then restart the service</source>
        <translation>Définissez Port=%1 dans %2, puis redémarrez le service</translation>
    </message>
    <message>
        <source>As an administrator: reg add &quot;%1&quot; /v Port /d %2 /f, then sc stop %3 and sc start %3</source>
        <translation>En administrateur : reg add &quot;%1&quot; /v Port /d %2 /f, puis sc stop %3 et sc start %3</translation>
    </message>
    <message>
        <source>No Tarvelle Monitor service is installed</source>
        <translation>Aucun service Tarvelle Monitor n&apos;est installé</translation>
    </message>
    <message>
        <source>The service %1 is installed (%2), but no port is set for it</source>
        <translation>Le service %1 est installé (%2), mais aucun port ne lui est défini</translation>
    </message>
    <message>
        <source>The service %1 (%2) is set to feed %3, not %4</source>
        <translation>Le service %1 (%2) est réglé pour alimenter %3, pas %4</translation>
    </message>
    <message>
        <source>Two programs try to feed %1: the service %2 (%3) is set to, and %4 feeds it now</source>
        <translation>Deux programmes tentent d&apos;alimenter %1 : le service %2 (%3) est réglé pour cela, et %4 l&apos;alimente maintenant</translation>
    </message>
    <message>
        <source>Leave the port to the service: end %1, then sc start %2</source>
        <translation>Laissez le port au service : arrêtez %1, puis sc start %2</translation>
    </message>
    <message>
        <source>The service %1 (%2) is set to feed %3</source>
        <translation>Le service %1 (%2) est réglé pour alimenter %3</translation>
    </message>
    <message>
        <source>Device Manager, Ports (COM &amp; LPT)</source>
        <translation>Gestionnaire de périphériques, Ports (COM et LPT)</translation>
    </message>
    <message>
        <source>Start the service (sc start %1), or start the tray program</source>
        <translation>Démarrez le service (sc start %1), ou le programme de la zone de notification</translation>
    </message>
    <message>
        <source>Held by %1, which does not answer here: the port is left to it</source>
        <translation>Tenu par %1, qui ne répond pas ici : le port lui est laissé</translation>
    </message>
    <message>
        <source>Ask it where it answers: tarvelle-monitorctl status (or --endpoint its pipe)</source>
        <translation>Interrogez-le là où il répond : tarvelle-monitorctl status (ou --endpoint son tube)</translation>
    </message>
    <message>
        <source>the service %1</source>
        <translation>le service %1</translation>
    </message>
</context>
<context>
    <name>PowerBroadcastWatcher</name>
    <message>
        <source>Sleep not watched: no window class (error %1)</source>
        <translation>Veille non surveillée : pas de classe de fenêtre (erreur %1)</translation>
    </message>
    <message>
        <source>Sleep not watched: no window (error %1)</source>
        <translation>Veille non surveillée : pas de fenêtre (erreur %1)</translation>
    </message>
</context>
<context>
    <name>ProcessCheck</name>
    <message>
        <source>give either Pid_file= or Executable=</source>
        <translation>indiquez soit Pid_file=, soit Executable=</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>%1 est absent</translation>
    </message>
    <message>
        <source>%1 holds no process id</source>
        <translation>%1 ne contient aucun identifiant de processus</translation>
    </message>
    <message>
        <source>process %1 is gone</source>
        <translation>le processus %1 a disparu</translation>
    </message>
    <message>
        <source>process %1 is a zombie</source>
        <translation>le processus %1 est un zombie</translation>
    </message>
    <message>
        <source>process %1 is alive (%2)</source>
        <translation>le processus %1 est en vie (%2)</translation>
    </message>
    <message>
        <source>%1 runs as process %2</source>
        <translation>%1 tourne en tant que processus %2</translation>
    </message>
    <message>
        <source>%1 is only a zombie</source>
        <translation>%1 n&apos;est plus qu&apos;un zombie</translation>
    </message>
    <message>
        <source>no process of %1</source>
        <translation>aucun processus de %1</translation>
    </message>
    <message>
        <source>process %1: %2</source>
        <translation>processus %1 : %2</translation>
    </message>
</context>
<context>
    <name>ProtectionNotifier</name>
    <message>
        <source>Protection lost</source>
        <translation>Protection perdue</translation>
    </message>
    <message>
        <source>Protection restored</source>
        <translation>Protection rétablie</translation>
    </message>
</context>
<context>
    <name>QSerialPort</name>
    <message>
        <source>Permission error while locking the device</source>
        <translation>Erreur de permission lors du verrouillage du périphérique</translation>
    </message>
    <message>
        <source>Permission error while creating lock file</source>
        <translation>Erreur de permission lors de la création du fichier de verrou</translation>
    </message>
    <message>
        <source>Operation timed out</source>
        <translation>Délai d&apos;attente de l&apos;opération dépassé</translation>
    </message>
    <message>
        <source>Device is not open</source>
        <translation>Le périphérique n&apos;est pas ouvert</translation>
    </message>
</context>
<context>
    <name>RecoveryLadder</name>
    <message>
        <source>Power-cycle: channel %1 released after %2</source>
        <translation>Coupure d&apos;alimentation : canal %1 relâché après %2</translation>
    </message>
    <message>
        <source>Repair command %1 %2</source>
        <translation>Commande de réparation %1 %2</translation>
    </message>
    <message>
        <source>Orderly reboot: %1</source>
        <translation>Redémarrage en bon ordre : %1</translation>
    </message>
    <message>
        <source>Report only: would reapply %1: %2</source>
        <translation>Signaler seulement : réappliquerait %1 : %2</translation>
    </message>
    <message>
        <source>Report only: would reapply the network, but %1</source>
        <translation>Signaler seulement : réappliquerait le réseau, mais %1</translation>
    </message>
    <message>
        <source>Network reapply: %1</source>
        <translation>Réapplication du réseau : %1</translation>
    </message>
    <message>
        <source>Checks fail (%1): running the repair command %2 (time limit %3)</source>
        <translation>Les vérifications échouent (%1) : lancement de la commande de réparation %2 (limite de temps %3)</translation>
    </message>
    <message>
        <source>Checks fail (%1): reapplying the connection of the default route</source>
        <translation>Les vérifications échouent (%1) : réapplication de la connexion de la route par défaut</translation>
    </message>
    <message>
        <source>Checks fail (%1): power-cycling channel %2: set, held %3, released, then %4 to come back</source>
        <translation>Les vérifications échouent (%1) : coupure d&apos;alimentation du canal %2 : activé, tenu %3, relâché, puis %4 pour revenir</translation>
    </message>
    <message>
        <source>Checks fail (%1): rebooting in order%2</source>
        <translation>Les vérifications échouent (%1) : redémarrage en bon ordre%2</translation>
    </message>
    <message>
        <source>Report only: would run the repair command %1: %2</source>
        <translation>Signaler seulement : lancerait la commande de réparation %1 : %2</translation>
    </message>
    <message>
        <source>Report only: would power-cycle channel %1 (held %2): %3</source>
        <translation>Signaler seulement : couperait l&apos;alimentation du canal %1 (tenu %2) : %3</translation>
    </message>
    <message>
        <source>Report only: would reboot in order, the board&apos;s period at %1 min first: %2</source>
        <translation>Signaler seulement : redémarrerait en bon ordre, la période de la carte d&apos;abord à %1 min : %2</translation>
    </message>
    <message>
        <source>%1 did not help</source>
        <translation>%1 n&apos;a pas aidé</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 a échoué</translation>
    </message>
    <message>
        <source>%1; checks have until %2 to pass</source>
        <translation>%1 ; les vérifications ont jusqu&apos;à %2 pour réussir</translation>
    </message>
    <message>
        <source>Recovered by %1 at %2</source>
        <translation>Rétabli par %1 à %2</translation>
    </message>
    <message>
        <source>the repair command</source>
        <translation>la commande de réparation</translation>
    </message>
    <message>
        <source>network reapply</source>
        <translation>la réapplication du réseau</translation>
    </message>
    <message>
        <source>network reapply of %1</source>
        <translation>la réapplication du réseau de %1</translation>
    </message>
    <message>
        <source>power-cycling channel %1</source>
        <translation>la coupure d&apos;alimentation du canal %1</translation>
    </message>
    <message>
        <source>the orderly reboot</source>
        <translation>le redémarrage en bon ordre</translation>
    </message>
    <message>
        <source>withholding heartbeats</source>
        <translation>la retenue des battements</translation>
    </message>
    <message>
        <source>Report only: finding what %1 would do: %2</source>
        <translation>Signaler seulement : recherche de ce que ferait %1 : %2</translation>
    </message>
    <message>
        <source>Running the repair command; heartbeats continue until it ends: %1</source>
        <translation>Commande de réparation en cours ; les battements continuent jusqu&apos;à sa fin : %1</translation>
    </message>
    <message>
        <source>Reapplying the network connection; heartbeats continue: %1</source>
        <translation>Réapplication de la connexion réseau ; les battements continuent : %1</translation>
    </message>
    <message>
        <source>Power-cycling channel %1; heartbeats continue: %2</source>
        <translation>Coupure d&apos;alimentation du canal %1 ; les battements continuent : %2</translation>
    </message>
    <message>
        <source>Rebooting in order; heartbeats continue: %1</source>
        <translation>Redémarrage en bon ordre ; les battements continuent : %1</translation>
    </message>
    <message>
        <source>Report only: after %1 (not taken), checks have until %2 to pass: %3</source>
        <translation>Signaler seulement : après %1 (non effectué), les vérifications ont jusqu&apos;à %2 pour réussir : %3</translation>
    </message>
    <message>
        <source>After %1, checks have until %2 to pass; heartbeats continue: %3</source>
        <translation>Après %1, les vérifications ont jusqu&apos;à %2 pour réussir ; les battements continuent : %3</translation>
    </message>
    <message>
        <source>Report only: after %1 (not taken), the next failing check would take the next step: %2</source>
        <translation>Signaler seulement : après %1 (non effectué), la prochaine vérification en échec passerait à l&apos;étape suivante : %2</translation>
    </message>
    <message>
        <source>Repair command ended (%1); heartbeats continue until the next check: %2</source>
        <translation>Commande de réparation terminée (%1) ; les battements continuent jusqu&apos;à la prochaine vérification : %2</translation>
    </message>
    <message>
        <source>After %1, the next failing check takes the next step: %2</source>
        <translation>Après %1, la prochaine vérification en échec passe à l&apos;étape suivante : %2</translation>
    </message>
</context>
<context>
    <name>RemoteOwner</name>
    <message>
        <source>Not fed: no program answers for the board</source>
        <translation>Non alimentée : aucun programme ne répond pour la carte</translation>
    </message>
    <message>
        <source>Fed by the %1</source>
        <translation>Alimentée par le %1</translation>
    </message>
    <message>
        <source>No events from the program that feeds the board</source>
        <translation>Aucun événement du programme qui alimente la carte</translation>
    </message>
    <message>
        <source>No program that feeds the board can be reached: %1</source>
        <translation>Aucun programme qui alimente la carte n&apos;est joignable : %1</translation>
    </message>
    <message>
        <source>The %1 stopped at %2: nothing feeds the board</source>
        <translation>Le %1 s&apos;est arrêté à %2 : rien n&apos;alimente la carte</translation>
    </message>
    <message>
        <source>owner</source>
        <translation>propriétaire</translation>
    </message>
    <message>
        <source>Protection lost</source>
        <translation>Protection perdue</translation>
    </message>
    <message>
        <source>Protection restored</source>
        <translation>Protection rétablie</translation>
    </message>
    <message>
        <source>Not sent: no program answers for the board</source>
        <translation>Non envoyé : aucun programme ne répond pour la carte</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>The owner&apos;s version cannot change its checks.</source>
        <translation>La version du propriétaire ne peut pas modifier ses vérifications.</translation>
    </message>
    <message>
        <source>No owner answers.</source>
        <translation>Aucun propriétaire ne répond.</translation>
    </message>
</context>
<context>
    <name>RepairCommand</name>
    <message>
        <source>no program named</source>
        <translation>aucun programme indiqué</translation>
    </message>
    <message>
        <source>the program %1 looks like an option</source>
        <translation>le programme %1 ressemble à une option</translation>
    </message>
    <message>
        <source>exited with %1 after %2</source>
        <translation>s&apos;est terminé avec %1 après %2</translation>
    </message>
    <message>
        <source>crashed after %1</source>
        <translation>a planté après %1</translation>
    </message>
    <message>
        <source>was stopped at its time limit of %1</source>
        <translation>a été arrêté à sa limite de temps de %1</translation>
    </message>
    <message>
        <source>could not be started: %1</source>
        <translation>n&apos;a pas pu être démarré : %1</translation>
    </message>
    <message>
        <source>; output: %1</source>
        <translation> ; sortie : %1</translation>
    </message>
</context>
<context>
    <name>ResetGuard</name>
    <message>
        <source>1 reset</source>
        <translation>1 réinitialisation</translation>
    </message>
    <message>
        <source>%1 resets</source>
        <translation>%1 réinitialisations</translation>
    </message>
    <message>
        <source>An unreadable withholding record was removed and counted as an uncertain reset: %1</source>
        <translation>Un enregistrement de retenue illisible a été supprimé et compté comme une réinitialisation incertaine : %1</translation>
    </message>
    <message>
        <source>; kept as %1</source>
        <translation> ; conservé sous %1</translation>
    </message>
    <message>
        <source>The reset ledger could not be read and starts empty: %1%2</source>
        <translation>Le registre des réinitialisations n&apos;a pas pu être lu et repart vide : %1%2</translation>
    </message>
    <message>
        <source>The reset ledger could not be read: %1</source>
        <translation>Le registre des réinitialisations n&apos;a pas pu être lu : %1</translation>
    </message>
    <message>
        <source>The reset ledger could not be read: %1%2; the reset budget counts as spent (%3 assumed), so failing checks do not withhold heartbeats until it re-arms</source>
        <translation>Le registre des réinitialisations n&apos;a pas pu être lu : %1%2 ; le budget de réinitialisations compte comme épuisé (%3 supposées), donc les vérifications en échec ne retiennent pas les battements jusqu&apos;à son réarmement</translation>
    </message>
    <message>
        <source>Checks fail during the hold-off after boot (%1); they count from %2, heartbeats continue until then</source>
        <translation>Les vérifications échouent pendant le délai après le démarrage (%1) ; elles comptent à partir de %2, les battements continuent jusque-là</translation>
    </message>
    <message>
        <source>Report only: would withhold heartbeats: %1</source>
        <translation>Signaler seulement : retiendrait les battements : %1</translation>
    </message>
    <message>
        <source>Report only: checks pass again; heartbeats would resume</source>
        <translation>Signaler seulement : les vérifications réussissent de nouveau ; les battements reprendraient</translation>
    </message>
    <message>
        <source>Reset budget re-armed after %1 of passing checks (%2 forgotten)</source>
        <translation>Budget de réinitialisations réarmé après %1 de vérifications réussies (%2 oubliées)</translation>
    </message>
    <message>
        <source>The withholding record could not be written: %1</source>
        <translation>L&apos;enregistrement de retenue n&apos;a pas pu être écrit : %1</translation>
    </message>
    <message>
        <source>The withholding record could not be removed: %1</source>
        <translation>L&apos;enregistrement de retenue n&apos;a pas pu être supprimé : %1</translation>
    </message>
    <message>
        <source>The reset ledger could not be written: %1</source>
        <translation>Le registre des réinitialisations n&apos;a pas pu être écrit : %1</translation>
    </message>
    <message>
        <source>Checks count from %1 (%2 after boot)</source>
        <translation>Les vérifications comptent à partir de %1 (%2 après le démarrage)</translation>
    </message>
    <message>
        <source> since %1</source>
        <translation> depuis %1</translation>
    </message>
    <message>
        <source>Reset budget counted as spent: the reset ledger could not be read</source>
        <translation>Budget de réinitialisations compté comme épuisé : le registre des réinitialisations n&apos;a pas pu être lu</translation>
    </message>
    <message>
        <source>Reset budget spent: %1%2</source>
        <translation>Budget de réinitialisations épuisé : %1%2</translation>
    </message>
    <message>
        <source>; re-armed after %1 of passing checks</source>
        <translation> ; réarmé après %1 de vérifications réussies</translation>
    </message>
    <message>
        <source>; heartbeats continue until then: %1</source>
        <translation> ; les battements continuent jusque-là : %1</translation>
    </message>
    <message>
        <source>; heartbeats continue</source>
        <translation> ; les battements continuent</translation>
    </message>
    <message>
        <source>Withholding heartbeats: %1</source>
        <translation>Battements retenus : %1</translation>
    </message>
    <message>
        <source>No resets counted</source>
        <translation>Aucune réinitialisation comptée</translation>
    </message>
    <message>
        <source>%1 counted%2</source>
        <translation>%1 comptée(s)%2</translation>
    </message>
    <message>
        <source>%1, %2 left</source>
        <translation>%1, %2 restante(s)</translation>
    </message>
    <message>
        <source>Disks synced in %1 s before the board&apos;s reset</source>
        <translation>Disques synchronisés en %1 s avant la réinitialisation par la carte</translation>
    </message>
    <message>
        <source>Disks still syncing after %1 s</source>
        <translation>Disques encore en synchronisation après %1 s</translation>
    </message>
    <message>
        <source>The reboot&apos;s intent record could not be removed: %1</source>
        <translation>L&apos;enregistrement d&apos;intention du redémarrage n&apos;a pas pu être supprimé : %1</translation>
    </message>
    <message>
        <source>Tarvelle Monitor rebooted this computer in order at %1: %2</source>
        <translation>Tarvelle Monitor a redémarré cet ordinateur en bon ordre à %1 : %2</translation>
    </message>
    <message>
        <source>Heartbeats continue until %1 is judged again</source>
        <translation>Les battements continuent jusqu&apos;à ce que %1 soit de nouveau jugé</translation>
    </message>
</context>
<context>
    <name>SerialPortLock</name>
    <message>
        <source>held by pid %1</source>
        <translation>tenu par le pid %1</translation>
    </message>
    <message>
        <source>held by %1 (pid %2)</source>
        <translation>tenu par %1 (pid %2)</translation>
    </message>
</context>
<context>
    <name>SerialThread</name>
    <message>
        <source>No such file or directory</source>
        <translation>Aucun fichier ou dossier de ce nom</translation>
    </message>
    <message>
        <source>Can&apos;t open %1, error code %2</source>
        <translation>Impossible d&apos;ouvrir %1, code d&apos;erreur %2</translation>
    </message>
    <message>
        <source>Wait write request timeout %1</source>
        <translation>Délai dépassé pour l&apos;écriture de la requête %1</translation>
    </message>
    <message>
        <source>Wait read response timeout %1</source>
        <translation>Délai dépassé pour la lecture de la réponse %1</translation>
    </message>
</context>
<context>
    <name>ServiceHandover</name>
    <message>
        <source>Waiting for the system service, which feeds the board</source>
        <translation>En attente du service système, qui alimente la carte</translation>
    </message>
    <message>
        <source>Waiting for the system service, which feeds the board on %1</source>
        <translation>En attente du service système, qui alimente la carte sur %1</translation>
    </message>
</context>
<context>
    <name>StopAction</name>
    <message>
        <source>the system is shutting down</source>
        <translation>le système s&apos;arrête</translation>
    </message>
    <message>
        <source>whether the system is shutting down is not known (%1)</source>
        <translation>on ne sait pas si le système s&apos;arrête (%1)</translation>
    </message>
    <message>
        <source>a shutdown cannot be told apart on this system</source>
        <translation>un arrêt du système ne peut pas être distingué sur ce système</translation>
    </message>
    <message>
        <source>The board will reset this computer at %1 unless heartbeats resume</source>
        <translation>La carte réinitialisera cet ordinateur à %1 si les battements ne reprennent pas</translation>
    </message>
    <message>
        <source>The board&apos;s timer is paused: the board will not reset this computer until the service starts again and resumes it</source>
        <translation>La minuterie de la carte est en pause : la carte ne réinitialisera pas cet ordinateur avant que le service redémarre et la reprenne</translation>
    </message>
</context>
<context>
    <name>SystemShutdownProbe</name>
    <message>
        <source>no system bus: %1</source>
        <translation>pas de bus système : %1</translation>
    </message>
</context>
<context>
    <name>TemperatureCheck</name>
    <message>
        <source>&quot;%1&quot; is not a hwmon input or thermal zone under /sys</source>
        <translation>« %1 » n&apos;est ni une entrée hwmon ni une zone thermique sous /sys</translation>
    </message>
    <message>
        <source>is required</source>
        <translation>est requis</translation>
    </message>
    <message>
        <source>no thermal zone here</source>
        <translation>pas de zone thermique ici</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 ne peut pas être lu</translation>
    </message>
    <message>
        <source>%1 °C at %2</source>
        <translation>%1 °C sur %2</translation>
    </message>
    <message>
        <source>, over %1 °C</source>
        <translation>, au-delà de %1 °C</translation>
    </message>
</context>
<context>
    <name>UnitCheck</name>
    <message>
        <source>&quot;%1&quot; is not a unit&apos;s name</source>
        <translation>« %1 » n&apos;est pas un nom d&apos;unité</translation>
    </message>
    <message>
        <source>no service manager</source>
        <translation>aucun gestionnaire de services</translation>
    </message>
    <message>
        <source>%1 is %2</source>
        <translation>%1 est %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
</context>
<context>
    <name>WindowsPlatform</name>
    <message>
        <source>the service manager refused: %1</source>
        <translation>le gestionnaire de services a refusé : %1</translation>
    </message>
    <message>
        <source>not installed</source>
        <translation>non installé</translation>
    </message>
    <message>
        <source>running (process %1)</source>
        <translation>en cours d&apos;exécution (processus %1)</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>arrêté</translation>
    </message>
    <message>
        <source>stopped (exit code %1)</source>
        <translation>arrêté (code de sortie %1)</translation>
    </message>
    <message>
        <source>starting</source>
        <translation>en démarrage</translation>
    </message>
    <message>
        <source>stopping</source>
        <translation>en arrêt</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>en pause</translation>
    </message>
    <message>
        <source>resuming</source>
        <translation>en reprise</translation>
    </message>
    <message>
        <source>in state %1</source>
        <translation>dans l&apos;état %1</translation>
    </message>
</context>
<context>
    <name>WindowsProcesses</name>
    <message>
        <source>not ours to query</source>
        <translation>pas interrogeable par nous</translation>
    </message>
    <message>
        <source>running</source>
        <translation>en cours d&apos;exécution</translation>
    </message>
    <message>
        <source>ended with exit code %1</source>
        <translation>terminé avec le code de sortie %1</translation>
    </message>
</context>
<context>
    <name>WindowsService</name>
    <message>
        <source>Register this program as the Windows service TarvelleMonitor, with its recovery actions and event source, and start it.</source>
        <translation>Enregistrer ce programme comme service Windows TarvelleMonitor, avec ses actions de récupération et sa source d&apos;événements, et le démarrer.</translation>
    </message>
    <message>
        <source>Stop the service TarvelleMonitor and remove it and its event source; settings and journal stay.</source>
        <translation>Arrêter le service TarvelleMonitor et le supprimer avec sa source d&apos;événements ; les réglages et le journal restent.</translation>
    </message>
    <message>
        <source>Set the service&apos;s recovery actions: restart on failure.</source>
        <translation>Définir les actions de récupération du service : redémarrer en cas d&apos;échec.</translation>
    </message>
    <message>
        <source>Service TarvelleMonitor installed and started</source>
        <translation>Service TarvelleMonitor installé et démarré</translation>
    </message>
    <message>
        <source>Service TarvelleMonitor removed</source>
        <translation>Service TarvelleMonitor supprimé</translation>
    </message>
    <message>
        <source>Recovery actions set</source>
        <translation>Actions de récupération définies</translation>
    </message>
    <message>
        <source>Tarvelle Monitor %1 started: journal %2</source>
        <translation>Tarvelle Monitor %1 démarré : journal %2</translation>
    </message>
    <message>
        <source>Tarvelle Monitor stopped in order</source>
        <translation>Tarvelle Monitor arrêté proprement</translation>
    </message>
    <message>
        <source>Remove this user&apos;s start of the tray program at log-on when it starts the one in this program&apos;s folder (uninstalling).</source>
        <translation>Supprimer le démarrage du programme de la zone de notification à l&apos;ouverture de session de cet utilisateur lorsqu&apos;il lance celui du dossier de ce programme (désinstallation).</translation>
    </message>
    <message>
        <source>Start at log-on checked</source>
        <translation>Démarrage à l&apos;ouverture de session vérifié</translation>
    </message>
    <message>
        <source>Control endpoint not served, the tray programs cannot reach the service: %1</source>
        <translation>Point de contrôle non servi, les programmes de la zone de notification ne peuvent pas joindre le service : %1</translation>
    </message>
</context>
<context>
    <name>WindowsServiceHost</name>
    <message>
        <source>the service manager&apos;s stop</source>
        <translation>l&apos;arrêt demandé par le gestionnaire de services</translation>
    </message>
    <message>
        <source>the system&apos;s shutdown</source>
        <translation>l&apos;arrêt du système</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Feeds the Tarvelle USB watchdog board without a desktop: the service of Tarvelle Monitor.</source>
        <translation>Alimente la carte chien de garde USB Tarvelle sans bureau : le service de Tarvelle Monitor.</translation>
    </message>
    <message>
        <source>Read the settings from this INI file instead of the user&apos;s own settings.</source>
        <translation>Lire les réglages dans ce fichier INI au lieu des réglages propres de l&apos;utilisateur.</translation>
    </message>
    <message>
        <source>Serve the control endpoint as the system&apos;s service (&quot;system&quot;: under $RUNTIME_DIRECTORY or /run/tarvelle-monitor) or as this user&apos;s (&quot;user&quot;: under $XDG_RUNTIME_DIR/tarvelle-monitor), or not at all (&quot;none&quot;, the default; on Windows the service started by the service manager serves the system pipe unless told otherwise).</source>
        <translation>Servir le point de contrôle comme service du système (« system » : sous $RUNTIME_DIRECTORY ou /run/tarvelle-monitor), comme celui de cet utilisateur (« user » : sous $XDG_RUNTIME_DIR/tarvelle-monitor), ou pas du tout (« none », par défaut ; sous Windows, le service démarré par le gestionnaire de services sert le tube du système sauf indication contraire).</translation>
    </message>
    <message>
        <source>Keep the metrics for node_exporter&apos;s textfile collector in this folder (over Metrics_dir).</source>
        <translation>Placer les métriques pour le collecteur textfile de node_exporter dans ce dossier (au lieu de Metrics_dir).</translation>
    </message>
    <message>
        <source>Send a heartbeat every this many milliseconds, %1 to %2 (default %2). A shorter interval only feeds the board more often: for tests and diagnostics.</source>
        <translation>Envoyer un battement toutes les tant de millisecondes, de %1 à %2 (%2 par défaut). Un intervalle plus court ne fait qu&apos;alimenter la carte plus souvent : pour les tests et le diagnostic.</translation>
    </message>
    <message>
        <source>Check the configuration file (the one --config names, or the FILE given after it) without starting: every problem on a line of its own, exit status 1 if there is any.</source>
        <translation>Vérifier le fichier de configuration (celui que nomme --config, ou le FICHIER donné après) sans démarrer : chaque problème sur sa propre ligne, code de sortie 1 s&apos;il y en a.</translation>
    </message>
    <message>
        <source>With --check-config: the file to check.</source>
        <translation>Avec --check-config : le fichier à vérifier.</translation>
    </message>
    <message>
        <source>--check-config needs a file, after it or in --config</source>
        <translation>--check-config demande un fichier, après lui ou dans --config</translation>
    </message>
    <message>
        <source>%1: no problems found</source>
        <translation>%1 : aucun problème trouvé</translation>
    </message>
    <message>
        <source>Only --check-config takes a file: %1</source>
        <translation>Seul --check-config accepte un fichier : %1</translation>
    </message>
    <message>
        <source>--control takes system, user or none, not %1</source>
        <translation>--control accepte system, user ou none, pas %1</translation>
    </message>
    <message>
        <source>--heartbeat-interval takes %1 to %2 milliseconds, not %3</source>
        <translation>--heartbeat-interval accepte de %1 à %2 millisecondes, pas %3</translation>
    </message>
</context>
</TS>
