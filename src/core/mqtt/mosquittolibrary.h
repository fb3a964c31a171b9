#pragma once

#include <QLibrary>
#include <QString>

#include <mosquitto.h>

// libmosquitto, loaded when a publisher is made rather than when the program
// starts: a program that publishes nothing (no broker configured) maps
// neither it nor the TLS libraries behind it, about 2 MiB of peak memory.
// Each entry point has the type of its declaration in mosquitto.h.
class MosquittoLibrary
{
public:
    MosquittoLibrary();

    // Whether the library and every entry point below were found; if not,
    // errorString() says why and no entry point may be called.
    bool isLoaded() const { return loaded; }
    QString errorString() const { return error; }

    decltype(&::mosquitto_lib_init) libInit = nullptr;
    decltype(&::mosquitto_lib_cleanup) libCleanup = nullptr;
    decltype(&::mosquitto_new) newClient = nullptr;
    decltype(&::mosquitto_destroy) destroy = nullptr;
    decltype(&::mosquitto_connect_callback_set) connectCallbackSet = nullptr;
    decltype(&::mosquitto_disconnect_callback_set) disconnectCallbackSet = nullptr;
    decltype(&::mosquitto_message_callback_set) messageCallbackSet = nullptr;
    decltype(&::mosquitto_reconnect_delay_set) reconnectDelaySet = nullptr;
    decltype(&::mosquitto_will_set) willSet = nullptr;
    decltype(&::mosquitto_username_pw_set) usernamePwSet = nullptr;
    decltype(&::mosquitto_tls_set) tlsSet = nullptr;
    decltype(&::mosquitto_connect_async) connectAsync = nullptr;
    decltype(&::mosquitto_loop_start) loopStart = nullptr;
    decltype(&::mosquitto_loop_stop) loopStop = nullptr;
    decltype(&::mosquitto_disconnect) disconnect = nullptr;
    decltype(&::mosquitto_subscribe) subscribe = nullptr;
    decltype(&::mosquitto_publish) publish = nullptr;
    decltype(&::mosquitto_strerror) strerror = nullptr;
    decltype(&::mosquitto_connack_string) connackString = nullptr;

private:
    template <typename Function> void resolve(Function &entry, const char *name);

    QLibrary library;
    bool loaded = false;
    QString error;
};
