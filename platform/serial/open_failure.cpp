/*
 * Maps the open statuses that concern the port or its device to fixed phrases; success, bad queue
 * sizes and lack of memory give null, so callers test before printing.
 */
#include "platform/serial/open_failure.h"

#include "platform/serial/serial.h"

namespace serialkit {

const char* openFailureReason(int status) {
  switch (status) {
    case kBadPort:
      return "there is no such port";
    case kNoDevice:
      return "the device does not exist";
    case kDeviceBusy:
      return "the device is in use by another program";
    case kNoPermission:
      return "this user may not use the device";
    case kDeviceFailure:
      return "the device is not a serial line";
    default:
      return nullptr;
  }
}

}  // namespace serialkit
