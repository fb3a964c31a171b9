#pragma once

#include <QString>

// The system endpoint's named pipe with rights of its own. Qt's socket options
// grant all or nothing: everyone would get full control of the pipe, including
// the right to serve further instances of it in the owner's stead and to
// change its rights. This makes the pipe's first instance with a descriptor
// that gives full control to SYSTEM and Administrators and lets interactive
// users connect, read and write, nothing more; who may command is then the
// owner's decision, from the client's token (ControlPeer).
//
// A named pipe's descriptor belongs to the pipe, not to an instance: the
// instances QLocalServer makes while this one is held share it, and it lasts
// as long as any instance is open. So hold an object of this class while
// QLocalServer::listen() runs, and let it go right after.
class ControlPipeSecurity
{
public:
    // Makes the first instance of \\.\pipe\<name>. Fails when the pipe exists
    // already: then someone else made it, with rights of their choosing.
    explicit ControlPipeSecurity(const QString &name);
    ~ControlPipeSecurity();
    ControlPipeSecurity(const ControlPipeSecurity &) = delete;
    ControlPipeSecurity &operator=(const ControlPipeSecurity &) = delete;

    bool isValid() const { return pipe != nullptr; }
    QString errorString() const { return error; }

    // The rights of interactive users: connect, read and write, but neither
    // create an instance (FILE_CREATE_PIPE_INSTANCE, the same bit as
    // FILE_APPEND_DATA) nor change the pipe's rights.
    static unsigned long interactiveRights();

private:
    void *pipe = nullptr;
    QString error;
};
