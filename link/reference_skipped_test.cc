// Stands for the conformance tests when the reference libraries are not
// there, so that a run says what it left out.
#include <gtest/gtest.h>

TEST(Reference, NeedsTheReferenceLibraries) {
  GTEST_SKIP() << "libticalcs-dev, libticables-dev, libtifiles-dev, libticonv-dev and libusb-1.0-0-dev are not "
                  "installed (or the kit is built with VEXEL_TICABLES=OFF): the link's conformance tests against "
                  "the reference library are left out";
}
