/*
 * Gives every test a fresh headless screen, drive C: on its own temporary directory and known
 * device globals, and takes them down again afterwards. A test first queues keys and callbacks
 * through Type and At, then calls the program, which works through that script as it reads the
 * keyboard. The file helpers reach the same directory from the host side, and the screen helpers
 * read what the program has drawn.
 */
#include "tests/ma1000/support/promser_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "platform/crt/crt.h"
#include "platform/dos/drives.h"
#include "platform/dos/files.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "promcore/eprom_data_file.h"
#include "promcore/globals.h"
#include "promcore/intel_hex.h"
#include "promcore/radio_types.h"
#include "promcore/screen_routines.h"
#include "promcore/startup.h"

namespace promser_test {

void PromserFixture::SetUp() {
  auto backend = std::make_unique<scr::HeadlessBackend>();
  // The raw pointer has to be taken before the move below hands the backend over; the fixture
  // scripts the keyboard through it but does not own it.
  keys_ = backend.get();
  keys_->setExhaustLimit(200);
  // Throwing turns an endless wait for a missing key into a failed test.
  keys_->setExhaustedHandler([] { throw ScriptExhausted(); });
  scr::setBackend(std::move(backend));
  crt::init();
  promcore::InitScreen();

  char buf[PATH_MAX];
  // If getcwd fails, savedCwd_ stays empty and TearDown skips the way back.
  if (::getcwd(buf, sizeof buf) != nullptr) savedCwd_ = buf;
  std::string templ = (std::filesystem::temp_directory_path() / "promser-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs the writable string, and dir_ is set
  // only after it succeeded.
  if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = templ;
  dos::mapDrive('C', dir_);
  dos::setCurrentDrive(3);
  dos::changeDirectory("C:\\");

  using namespace promcore;
  ImageBuffer = AllocImageBuffer();
  // Filled with 5Ah rather than FFh, so bytes a load never touched can be told from blank EPROM
  // bytes.
  std::fill(ImageBuffer, ImageBuffer + kImageBufferSize, 0x5A);
  ImageLoaded = ImageVerified = ReadOk = ProgramFailed = false;
  DataFileIsHex = 0;
  ImageSourceMode = 2;
  ProgramTargetMode = 2;
  HexSourceName.clear();
  BinaryTargetName.clear();
  DataFileWriter = WriteFileBytes;
  dos::ioResult();
  CommandLine({});
}

void PromserFixture::TearDown() {
  promcore::DataFileWriter = promcore::WriteFileBytes;
  promcore::DataFileIsHex = 0;
  // Goes back before the temporary directory is removed, so the process does not stay in a deleted
  // directory.
  if (!savedCwd_.empty() && ::chdir(savedCwd_.c_str()) != 0) {
    // The directory of the test run went away; nothing sensible is left to do.
  }
  dos::resetDrivesFromEnvironment();
  // With an error_code remove_all does not throw for file system errors, so a failed clean-up does
  // not fail the test.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
  // The new backend replaces the one keys_ points to, hence the null pointer afterwards.
  scr::setBackend(std::make_unique<scr::HeadlessBackend>());
  keys_ = nullptr;
}

void PromserFixture::CommandLine(std::vector<std::string> args) {
  // argv holds pointers into args, which lives through both calls below and no longer.
  std::vector<const char*> argv{"promser"};
  for (const auto& a : args) argv.push_back(a.c_str());
  promcore::SetCommandLine(static_cast<int>(argv.size()), argv.data());
  promcore::SetImageFileNames();
}

void PromserFixture::WriteFile(const std::string& name, const Bytes& bytes) const {
  std::ofstream f(Host(name), std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PromserFixture::WriteText(const std::string& name, std::string_view text) const {
  WriteFile(name, Bytes(text.begin(), text.end()));
}

Bytes PromserFixture::ReadFile(const std::string& name) const {
  std::ifstream f(Host(name), std::ios::binary);
  // A file that cannot be opened reads as empty; Exists tells the two cases apart.
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string PromserFixture::ReadText(const std::string& name) const {
  const Bytes b = ReadFile(name);
  return std::string(b.begin(), b.end());
}

bool PromserFixture::Exists(const std::string& name) const {
  return std::filesystem::exists(Host(name));
}

std::vector<std::string> PromserFixture::Files(const std::string& sub) const {
  std::vector<std::string> names;
  // The iterator's order is unspecified, so the names are sorted before they can be compared with
  // a fixed list. A missing directory throws.
  for (const auto& e : std::filesystem::directory_iterator(sub.empty() ? dir_ : Host(sub)))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void PromserFixture::Type(std::uint16_t keyWord) {
  // The wait ahead of the key makes one typed key two script entries, which is what pending()
  // counts.
  keys_->pushWait(1);
  keys_->pushKey(keyWord);
}

void PromserFixture::TypeText(std::string_view text) {
  for (char c : text) Type(scr::keyWordOf(static_cast<std::uint8_t>(c)));
}

void PromserFixture::At(std::function<void()> fn) {
  keys_->pushWait(1);
  keys_->pushCall(std::move(fn));
}

// The result is shorter than length when the row ends first, and a column beyond the row throws.
std::string PromserFixture::WindowText(int column, int row, std::size_t length) {
  // Window column c, row r lie at screen cell (c + 1, r + 1), counted from 1: index (c, r).
  return scr::screen().rowBytes(row).substr(static_cast<std::size_t>(column), length);
}

std::uint8_t PromserFixture::WindowAttr(int column, int row) {
  return scr::screen().attrAt(column, row);
}

std::string PromserFixture::ScreenDump() {
  std::string s;
  for (int y = 0; y < scr::kRows; ++y) s += scr::screen().rowText(y) + "\n";
  return s;
}

// Searches row by row, so a text that runs over a row end is not found.
bool PromserFixture::OnScreen(std::string_view text) {
  for (int y = 0; y < scr::kRows; ++y)
    if (scr::screen().rowBytes(y).find(text) != std::string::npos) return true;
  return false;
}

}  // namespace promser_test
