/*
 * Puts a simulated card behind the driver's port accesses for the length of one test and gives the
 * tests access to the image buffer and the work window. The driver and the promcore globals
 * outlive a test, so SetUp sets them to known values after the base fixture has started. TearDown
 * resets the driver and takes the bus away before the base fixture ends. The driver does not get
 * the image buffer until a test calls HandOverBuffer.
 */
#include "tests/promcard/card_fixture.h"

#include <algorithm>

#include "mps1/card_driver.h"
#include "platform/screen/screen.h"
#include "promcore/globals.h"

namespace promcard_test {

void CardFixture::SetUp() {
  PromserFixture::SetUp();
  mps1::ResetCardDriver();
  scoped_ = std::make_unique<ioport::ScopedBus>(bus_);
  promcore::ImageSourceMode = 0;
  promcore::ProgramTargetMode = 0;
  promcore::RadioType = 0;
  promcore::CardPortBase = 0x300;
}

void CardFixture::TearDown() {
  mps1::ResetCardDriver();
  scoped_.reset();
  PromserFixture::TearDown();
}

void CardFixture::HandOverBuffer() {
  const std::uint16_t segment =
      mps1::CardBufferSegment(promcore::ImageBuffer, promcore::kImageBufferSize);
  // A fatal failure here ends this helper, not the test that called it.
  ASSERT_NE(segment, 0);
  ASSERT_EQ(mps1::CardDriver(0, 0, segment, mps1::CardFnSetBuffer), 0);
}

std::string CardFixture::WindowRowUtf8(int row) {
  return scr::cp437ToUtf8(WindowRow(row));
}

Bytes CardFixture::Buffer(std::size_t n) {
  return Bytes(promcore::ImageBuffer, promcore::ImageBuffer + n);
}

void CardFixture::FillBuffer(const Bytes& bytes) {
  std::copy(bytes.begin(), bytes.end(), promcore::ImageBuffer);
}

bool CardFixture::WindowEmptyFrom(int row) {
  // Row 23 is the last one looked at. Characters alone count, so coloured blanks pass as empty.
  for (int r = row; r <= 23; ++r)
    if (WindowRow(r).find_first_not_of(' ') != std::string::npos) return false;
  return true;
}

bool CardFixture::SpanHasAttr(int column, int row, int length, std::uint8_t attr) {
  for (int i = 0; i < length; ++i)
    if (WindowAttr(column + i, row) != attr) return false;
  return true;
}

}  // namespace promcard_test
