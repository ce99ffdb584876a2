#pragma once

#include <QString>

// A listening socket on an ephemeral port of 127.0.0.1, close-on-exec, for a test
// server that takes it over; -1 with a message in *error on failure.
int loopbackListener(int *port, QString *error);
// Closes fd if open and sets it to -1.
void closeSocket(int *fd);
