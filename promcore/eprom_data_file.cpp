#include "promcore/eprom_data_file.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "promcore/file_error.h"
#include "promcore/globals.h"
#include "promcore/radio_types.h"

namespace promcore {

namespace {

constexpr const char* kImageWorkFile = "tmpedata.$$$";
constexpr const char* kFinalWorkFile = "final.$$$";

// Reads exactly bytes.size() bytes; a shorter file is 100, read past the end.
int readExactly(dos::File& f, std::span<std::uint8_t> bytes) {
  std::size_t got = 0;
  const int e = f.read(bytes.data(), bytes.size(), got);
  if (e != 0) return dos::ioResultFromDosError(e);
  // A read at the end of the file can succeed with fewer bytes than asked for, so the count has to
  // be compared as well as the code.
  return got == bytes.size() ? 0 : dos::kIoDiskRead;
}

// The size of a file in 128-byte records, as the record files count it.
int recordCount(const std::string& name, std::uint64_t& records) {
  dos::File f;
  int e = f.open(name, dos::OpenMode::Read);
  std::uint64_t size = 0;
  if (e == 0) e = f.size(size);
  const int c = f.isOpen() ? f.close() : 0;
  if (e == 0) e = c;
  // The division drops a partial last record: 32,895 bytes count as 256 records, 32,896 as 257.
  records = size / kDataFileRecord;
  return dos::ioResultFromDosError(e);
}

}  // namespace

int WriteFileBytes(dos::File& file, std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  const int e = file.write(bytes.data(), bytes.size(), written);
  if (e != 0) return dos::ioResultFromDosError(e);
  // A full disk shows up as a short count without an error code, hence the second test.
  return written == bytes.size() ? 0 : dos::kIoDiskWrite;
}

DataFileWriterFn DataFileWriter = WriteFileBytes;

std::string WorkFilePath(const std::string& dataFile, const std::string& workName) {
  const std::size_t cut = dataFile.find_last_of("\\/:");
  // The cut keeps the separator: "C:\DATA\A.BIN" gives "C:\DATA\" and "C:A.BIN" gives "C:". A bare
  // name yields the work name alone, which lies in the current directory.
  return (cut == std::string::npos ? std::string() : dataFile.substr(0, cut + 1)) + workName;
}

std::string ReplaceTarget(const std::string& dataFile) {
  const std::string host = dos::hostPath(dataFile);
  std::string target;
  // The DOS form of the host path has every link resolved.
  if (host.empty() || dos::dosPathFromHost(host, target) != 0) return {};
  return dos::hostPath(target) == host ? dataFile : target;
}

bool CheckIoResult(const std::string& name, int code) {
  if (code == 0) return true;
  {
    dos::IoCheckingScope unchecked(false);
    // Callers hand over raw DOS codes as well as converted ones, so some codes pass through this
    // conversion twice; an I/O result such as 100 must map to itself.
    dos::raiseIoError(dos::ioResultFromDosError(code));
  }
  std::uint16_t shown = 0;
  ReportFileError(name, shown);
  return false;
}

void LoadImageFromFile(bool& Ok) {
  Ok = false;
  std::vector<std::uint8_t> image(kImageSize);
  dos::File f;
  int e = dos::ioResultFromDosError(f.open(ImageFileName, dos::OpenMode::Read));
  if (!CheckIoResult(ImageFileName, e)) return;
  std::uint64_t size = 0;
  e = dos::ioResultFromDosError(f.size(size));
  // A 64 KB file has 512 records and is read from offset 32768. A file of 40,000 bytes (312
  // records) is also read from there, finds only 7,232 bytes and ends as error 100.
  if (e == 0 && size / kDataFileRecord > kImageRecords)
    e = dos::ioResultFromDosError(f.seek(kImageSize));
  if (e == 0) e = readExactly(f, image);
  const int c = dos::ioResultFromDosError(f.close());
  // The close always runs, but its code counts only when nothing failed before it, so the first
  // error is the one shown.
  if (e == 0) e = c;
  if (!CheckIoResult(ImageFileName, e)) return;
  std::copy(image.begin(), image.end(), ImageBuffer);
  Ok = true;
}

bool ReadImageFile(const std::string& name) {
  std::vector<std::uint8_t> records(kImageSize);
  dos::File f;
  int e = dos::ioResultFromDosError(f.open(name, dos::OpenMode::Read));
  if (e == 0) e = readExactly(f, records);
  const int c = f.isOpen() ? dos::ioResultFromDosError(f.close()) : 0;
  if (e == 0) e = c;
  if (!CheckIoResult(name, e)) return false;
  std::copy(records.begin(), records.end(), ImageBuffer);
  return true;
}

bool WriteImageRecords(dos::File& file, const std::string& name, bool create, bool close,
                       dos::TemporaryFileMark& mark) {
  int e = create ? dos::ioResultFromDosError(file.createTemporary(name, mark)) : 0;
  if (e == 0) e = DataFileWriter(file, std::span<const std::uint8_t>(ImageBuffer, kImageSize));
  if (e == 0 && close) e = dos::ioResultFromDosError(file.close());
  return CheckIoResult(name, e);
}

bool DeleteNamedFile(const std::string& name) { return CheckIoResult(name, dos::deleteFile(name)); }

bool RenameNamedFile(const std::string& oldName, const std::string& newName) {
  return CheckIoResult(oldName, dos::renameFile(oldName, newName));
}

void MergeImageIntoFile(bool& Failed) {
  // The image stays here as well: whatever happens below, ImageBuffer gets it back.
  const std::vector<std::uint8_t> image(ImageBuffer, ImageBuffer + kImageSize);
  // The work files lie beside the file that is replaced, so that the rename stays within
  // its directory.
  const std::string target = ReplaceTarget(DataFileName);
  const std::string imageWork = WorkFilePath(target, kImageWorkFile);
  const std::string finalWork = WorkFilePath(target, kFinalWorkFile);

  std::uint64_t records = 0;
  bool ok = CheckIoResult(ImageFileName, recordCount(ImageFileName, records)) &&
            (!target.empty() || CheckIoResult(DataFileName, dos::kErrPathNotFound));
  bool madeImageWork = false;
  bool madeFinalWork = false;
  // Both work files are marked while they exist: a signal that ends the program removes them.
  dos::TemporaryFileMark imageWorkMark;
  dos::TemporaryFileMark finalWorkMark;
  if (ok && records <= kImageRecords) {
    // The 32 KB image is the whole file.
    dos::File out;
    madeFinalWork = true;
    ok = WriteImageRecords(out, finalWork, true, true, finalWorkMark) &&
         RenameNamedFile(finalWork, target);
  } else if (ok) {
    // A 64 KB file: its lower half, then the image.
    dos::File saved;
    dos::File out;
    madeImageWork = true;
    ok = WriteImageRecords(saved, imageWork, true, true, imageWorkMark) &&
         ReadImageFile(ImageFileName);
    if (ok) {
      madeFinalWork = true;
      ok = WriteImageRecords(out, finalWork, true, false, finalWorkMark) &&
           ReadImageFile(imageWork) && WriteImageRecords(out, finalWork, false, true, finalWorkMark);
    }
    ok = ok && DeleteNamedFile(imageWork) && RenameNamedFile(finalWork, target);
    if (out.isOpen()) out.close();
  }
  if (!ok) {
    // The data file was not touched; the work files go.
    if (madeImageWork) dos::deleteFile(imageWork);
    if (madeFinalWork) dos::deleteFile(finalWork);
  }
  std::copy(image.begin(), image.end(), ImageBuffer);
  Failed = !ok;
}

void DeviceHookStub() {}

}  // namespace promcore
