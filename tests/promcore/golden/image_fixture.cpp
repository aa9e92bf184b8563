/*
 * Puts promcore's globals into one known state before a test and gives the tests short helpers
 * over them. SetUp has to run first, since it allocates the buffer that Load fills and Current
 * copies out. A test may call it again halfway to start afresh, then pick a model and load another
 * image.
 */
#include "tests/promcore/golden/image_fixture.h"

#include <algorithm>

#include "platform/screen/keys.h"
#include "promcore/eprom_image.h"
#include "promcore/globals.h"
#include "promcore/image_decode.h"
#include "promcore/program_eprom.h"
#include "promcore/radio_types.h"
#include "promcore/startup.h"

namespace promcore_test {

void ImageFixture::SetUp() {
  CoreFixture::SetUp();
  using namespace promcore;
  ImageBuffer = AllocImageBuffer();
  std::fill(ImageBuffer, ImageBuffer + kImageBufferSize, 0xFF);
  ClearRecordDescriptors();
  ImageWriteAddress = LastRecordHeader = ImageSum = 0;
  ResetEpromState();
  SetDefaultConfig();
  OverwriteFlag = false;
  EpromVersion = "      ";
  ChannelFileName = " ";
  OrderNumber = std::string(20, '-');
  SerialNumber = std::string(10, '-');
  EpromIdText.clear();
  ChooseGlobalConfigFile = nullptr;
  ReadGlobalConfig = nullptr;
  UseModel(golden::k4633);
  ClearChangeFlags();
}

void ImageFixture::UseModel(golden::Model m) {
  promcore::RadioType = m;
  promcore::OptionH = false;
  // The limits call takes no argument, so the radio type and option must be set before it.
  promcore::SetRadioLimits();
}

void ImageFixture::Load(const golden::Image& img) {
  std::copy(img.begin(), img.end(), promcore::ImageBuffer);
}

golden::Image ImageFixture::Current() {
  return golden::Image(promcore::ImageBuffer, promcore::ImageBuffer + golden::kImageSize);
}

promcore::ChannelNode* ImageFixture::Find(promcore::ChannelNode* head, std::uint16_t number) {
  // The head node holds no channel, so the walk starts behind it and an empty list gives nullptr.
  for (auto* p = head->Next; p != nullptr; p = p->Next)
    if (p->Record.ChannelNumber == number) return p;
  return nullptr;
}

std::vector<std::uint16_t> ImageFixture::Numbers(promcore::ChannelNode* head) {
  std::vector<std::uint16_t> v;
  for (auto* p = head->Next; p != nullptr; p = p->Next) v.push_back(p->Record.ChannelNumber);
  return v;
}

void ImageFixture::AnyKey() { Type(scr::keyWordOf(' ')); }

}  // namespace promcore_test
