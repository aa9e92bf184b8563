// Start-up, reset and the main loop of the EPROM programmer.
#pragma once

#include <cstdint>
#include <string>
#include <functional>

#include "platform/dos/disk.h"

namespace promcore {

// The program's entry: start-up, the main loop, the exit. Returns the exit code (0).
int ProgramEntry(int argc, const char* const* argv);
void RunProgram();
void InitProgram();
void ResetProgram();

void ReadSerialSettings();  // "serial.384": BaudRate, ComPort; defaults on any error
void ReadCardSettings();    // "mondo.384": CardPortBase; default on any error
std::uint8_t* AllocImageBuffer();
void SelectWorkDrive();
std::uint32_t FreeDiskKBytes();  // free space of the work drive (or the default drive) in KB
// The DOS free-space service FreeDiskKBytes asks (dos::getDiskFree unless a test replaced it).
extern std::function<int(int, dos::DosDiskFree&)> DiskFreeService;

void ShowStartupBanner();
// "dd/mm/yyyy" with day and month right-aligned in two places.
std::string FormatBannerDate(int day, int month, int year);


}  // namespace promcore
