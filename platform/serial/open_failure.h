// Why a serial port did not open, in words for the operator.
#pragma once

namespace serialkit {

// What is wrong with the port's device for an open status of the kit (serial.h): "the device
// does not exist", ...; null for a status that says nothing about the device.
const char* openFailureReason(int status);

}  // namespace serialkit
