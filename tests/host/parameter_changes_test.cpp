#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/parameter_changes.h"

namespace {

using Points = std::vector<std::pair<vst::int32, double>>;

Points points_of(vst::IParamValueQueue* q) {
    Points points;
    for (vst::int32 k = 0; k < q->getPointCount(); ++k) {
        vst::int32 offset = 0;
        double value = 0.0;
        EXPECT_EQ(q->getPoint(k, offset, value), vst::kResultOk);
        points.emplace_back(offset, value);
    }
    return points;
}

TEST(ParameterChanges, QueuesKeepPointsInSampleOrderAndArrivalOrderAtOneOffset) {
    auto changes = vst::Ptr<jsfx::host::ParameterChanges>::adopt(new jsfx::host::ParameterChanges);
    vst::int32 index = -1;
    vst::IParamValueQueue* q2 = changes->addParameterData(2, index);
    EXPECT_EQ(index, 0);
    vst::IParamValueQueue* q7 = changes->addParameterData(7, index);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(changes->addParameterData(2, index), q2);
    EXPECT_EQ(index, 0);

    for (auto [offset, value] : Points{{100, 0.1}, {0, 0.2}, {100, 0.3}, {50, 0.4}})
        q2->addPoint(offset, value, index);
    EXPECT_EQ(points_of(q2), (Points{{0, 0.2}, {50, 0.4}, {100, 0.1}, {100, 0.3}}));
    EXPECT_EQ(q7->getPointCount(), 0);
    vst::int32 offset = 0;
    double value = 0.0;
    EXPECT_EQ(q2->getPoint(4, offset, value), vst::kInvalidArgument);
    EXPECT_EQ(changes->getParameterCount(), 2);
    EXPECT_EQ(changes->getParameterData(2), nullptr);

    // A cleared list hands out emptied queues under their new ids.
    changes->clear();
    EXPECT_EQ(changes->getParameterCount(), 0);
    vst::IParamValueQueue* reused = changes->addParameterData(9, index);
    EXPECT_EQ(reused->getParameterId(), 9u);
    EXPECT_EQ(reused->getPointCount(), 0);
}

}  // namespace
