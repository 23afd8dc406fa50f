#include "os/desktop_option.h"

#include <gtest/gtest.h>

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

namespace velto {
namespace {

int answerOn(unsigned, unsigned, void* pvParam, unsigned) {
  *static_cast<std::int32_t*>(pvParam) = 1;
  return 1;
}

TEST(DesktopOptionTest, AFakeServesUntilTheSystemRequestIsPutBack) {
  std::int32_t value = 7;
  setSystemParametersRequest(&answerOn);
  EXPECT_EQ(SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &value, 0), 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(setSystemParametersRequest(nullptr), &answerOn);

  value = 7;
  const int answer = SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &value, 0);
#ifndef _WIN32
  // No such option here: the request fails and leaves the value alone.
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(value, 7);
  std::int32_t unused = 0;
  EXPECT_EQ(SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, 0, &unused,
                                  SPIF_UPDATEINIFILE | SPIF_SENDCHANGE),
            0);
#else
  // The system's own request: it answers, with what the system itself gives.
  EXPECT_EQ(answer, 1);
  BOOL own = 7;
  ASSERT_TRUE(::SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &own, 0));
  EXPECT_EQ(value, own);
  EXPECT_TRUE(value == 0 || value == 1) << value;
#endif
}

}  // namespace
}  // namespace velto
