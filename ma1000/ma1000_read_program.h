// Reading and programming an EPROM through the MA1000: the image travels by XMODEM between
// the EPROM data file (or the transfer file "tempy") and the programmer's buffer.
#pragma once

#include <cstdint>
#include <string>

#include "ma1000/xmodem.h"

namespace ma1000 {

// The EPROM is read by the programmer and arrives as the EPROM data file.
void ReadEpromViaProgrammer(bool& Ok);
// The MA1000 part of PROGRAM EPROM, after the image was written into the data file.
void ProgramEpromThroughMA1000(bool& Failed);

// Steps of the programming, each passing Ok along.
void BlankCheck(bool& Ok, bool& Blank);
void SendFullImage(bool& Ok, std::string& Reply, XmodemParams& Params, const std::string& DataFile);
void SendHalfImage(bool& Ok, std::string& Reply, XmodemParams& Params);
// True when the data file holds a whole 64 KB EPROM (the road of a blank 64 KB EPROM).
bool DataFileHoldsWholeEprom(const std::string& DataFile);
void ProgramFromBuffer(bool& Ok, std::string& Reply);

// The transfers as the programming and the read use them.
void XmodemReceiveSetup(XmodemParams& Params);
void XmodemSendSetup(XmodemParams& Params);
void XmodemReceiveFile(bool& Ok, XmodemParams& Params, const std::string& FileName, int SizeCode);
void XmodemSendFile(bool& Ok, XmodemParams& Params, const std::string& FileName, int SizeCode);

inline constexpr const char* kTransferFile = "tempy";

}  // namespace ma1000
