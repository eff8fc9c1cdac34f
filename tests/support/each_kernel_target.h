#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hwy/targets.h"

namespace cobble::test {

// The kernels are built for several instruction sets and one is picked at run
// time. A test of this kind runs its checks once on each that this processor
// can run, after hwy::SetSupportedTargetsForTest(target), and leaves the
// choice to the processor again when it ends.
class EachKernelTarget : public ::testing::Test {
protected:
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }

    static std::vector<std::int64_t> targets() { return hwy::SupportedAndGeneratedTargets(); }
};

}  // namespace cobble::test
