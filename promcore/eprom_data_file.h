// The EPROM data file in binary form: a copy of a whole 27C256 (32 KB, which is the image) or
// 27C512 (64 KB: the lower half belongs to the transceiver and stays as it is, the upper half
// is the image), counted in records of 128 bytes as the file routines always did.
//
// Every file operation here is checked; a failure is shown by ReportFileError and the routine
// stops there. The data file is only ever replaced by renaming a complete new file over it, so
// a failure leaves it as it was; the work files are made in the data file's own directory and
// are removed again when anything failed.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/dos/files.h"

namespace promcore {

inline constexpr std::size_t kDataFileRecord = 128;
inline constexpr std::uint64_t kImageRecords = 256;  // 32 KB

// Writes bytes at the file's position: 0 or a run-time I/O error number (101 when the disk is
// full). Every write of the binary data file routines and of the work file of an Intel HEX
// data file goes through it; tests put a failing writer in its place.
using DataFileWriterFn = std::function<int(dos::File& file, std::span<const std::uint8_t> bytes)>;
extern DataFileWriterFn DataFileWriter;
// The writer above as it is at start-up.
int WriteFileBytes(dos::File& file, std::span<const std::uint8_t> bytes);

// The path of a work file beside the data file: its drive and directory part, then workName.
std::string WorkFilePath(const std::string& dataFile, const std::string& workName);
// The file that a rewrite of the data file replaces: the file it names when it is a symbolic
// link (its DOS path), else the data file itself; empty when a link leads off every drive.
std::string ReplaceTarget(const std::string& dataFile);

// The 32 KB image from ImageFileName into the first 32 KB of ImageBuffer (the upper half of a
// file of more than 256 records). Ok false after the shown error, ImageBuffer unchanged; a
// file too short for the image is the run-time error 100, read past the end.
void LoadImageFromFile(bool& Ok);
// The image from ImageBuffer into DataFileName (into the file it names when it is a symbolic
// link): a file of at most 256 records becomes the 32 KB image, a larger one keeps its first
// 32 KB and gets the image as its upper half.
// Failed after the shown error, with the data file as it was. ImageBuffer holds the image
// afterwards in every case.
void MergeImageIntoFile(bool& Failed);

// The steps of the merge; each shows its own error and returns false.
// The first 256 records of the file into the first 32 KB of ImageBuffer.
bool ReadImageFile(const std::string& name);
// The first 32 KB of ImageBuffer into the work file: created (or emptied) first when create,
// and then marked by mark until the caller clears it (dos/temporary_files.h), closed
// afterwards when close.
bool WriteImageRecords(dos::File& file, const std::string& name, bool create, bool close,
                       dos::TemporaryFileMark& mark);
bool DeleteNamedFile(const std::string& name);
// Renames over an existing file of the new name.
bool RenameNamedFile(const std::string& oldName, const std::string& newName);

// Shows the error for a run-time I/O error number (a DOS error number is taken as its I/O
// result) on the file through ReportFileError; true when there was none.
bool CheckIoResult(const std::string& name, int code);

// Called by the device's read and program operations; it does nothing.
void DeviceHookStub();

}  // namespace promcore
