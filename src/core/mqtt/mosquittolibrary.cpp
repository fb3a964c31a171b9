/*
 * Fills a table of function pointers from the libmosquitto shared library at run time and records
 * whether the table is complete. MqttPublisher tests isLoaded() first, then calls through the
 * pointers.
 */
#include "core/mqtt/mosquittolibrary.h"

// libmosquitto.so.1: versions 1.x and 2.x share this name, and the entry
// points used here.
MosquittoLibrary::MosquittoLibrary() : library(QStringLiteral("mosquitto"), 1)
{
    if (!library.load()) {
        error = library.errorString();
        return;
    }
    // Set before the lookups because resolve() clears it: the flag stays true if no name is
    // missing.
    loaded = true;
    resolve(libInit, "mosquitto_lib_init");
    resolve(libCleanup, "mosquitto_lib_cleanup");
    resolve(newClient, "mosquitto_new");
    resolve(destroy, "mosquitto_destroy");
    resolve(connectCallbackSet, "mosquitto_connect_callback_set");
    resolve(disconnectCallbackSet, "mosquitto_disconnect_callback_set");
    resolve(messageCallbackSet, "mosquitto_message_callback_set");
    resolve(reconnectDelaySet, "mosquitto_reconnect_delay_set");
    resolve(willSet, "mosquitto_will_set");
    resolve(usernamePwSet, "mosquitto_username_pw_set");
    resolve(tlsSet, "mosquitto_tls_set");
    resolve(connectAsync, "mosquitto_connect_async");
    resolve(loopStart, "mosquitto_loop_start");
    resolve(loopStop, "mosquitto_loop_stop");
    resolve(disconnect, "mosquitto_disconnect");
    resolve(subscribe, "mosquitto_subscribe");
    resolve(publish, "mosquitto_publish");
    resolve(strerror, "mosquitto_strerror");
    resolve(connackString, "mosquitto_connack_string");
}

template <typename Function> void MosquittoLibrary::resolve(Function &entry, const char *name)
{
    entry = reinterpret_cast<Function>(library.resolve(name));
    // With the flag already cleared a further miss is skipped, so errorString() keeps the first
    // missing name's message, though the remaining pointers are still looked up.
    if (!entry && loaded) {
        loaded = false;
        error = library.errorString();
    }
}
