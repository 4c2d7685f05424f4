// The maker is named the same way wherever the desktop names it: the manual's header, the
// wait notice and the screen blanker's banner.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "format/waitple.h"
#include "manual/manual_text.h"
#include "notepad/blankp.h"

namespace {

TEST(ProductNames, TheMakerIsTheOneTheManualsHeaderNames) {
    const std::string_view manual = manual::manualText();
    const std::string_view header = manual.substr(0, manual.find('\n'));
    // "ZEL Desktop Version 1.10  -  MAKER  -  address"
    const auto first = header.find("  -  ") + 5;
    const std::string maker(header.substr(first, header.find("  -  ", first) - first));
    ASSERT_FALSE(maker.empty()) << header;

    bool inNotice = false;
    for (const engine::ControlDesign& row : format::Waitple::design().controls)
        inNotice |= row.caption.find(maker) != std::string::npos;
    EXPECT_TRUE(inNotice) << "the wait notice does not name " << maker;
    EXPECT_NE(notepad::ProductBanner.find(maker), std::string_view::npos)
        << "the blanker's banner does not name " << maker;
}

}  // namespace
