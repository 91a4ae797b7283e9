// The chart's value-to-row map, axis labels and capacity.

#include "controls/ChartRules.h"

#include <gtest/gtest.h>

using namespace zr750;

namespace {

TEST(ChartRules, ValueToRow) {
    const struct {
        double v;
        int top, bottom;
        int y;
    } cases[] = {
        {400, 400, 0, 0},      {400.1, 400, 0, 1},   {5000, 400, 0, 1},     {399, 400, 0, 10},
        {398, 400, 0, 19},     {397, 400, 0, 28},    {200, 400, 0, 1900},   {1, 400, 0, 3790},
        {0, 400, 0, 3800},     {-0.1, 400, 0, 3800}, {75, 350, -200, 1900}, {-1999, 2000, -200, 3800},
        {2000, 2000, -200, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(chartY(c.v, c.top, c.bottom), std::optional<int16_t>(c.y)) << c.v;
    // A span of zero, or a top below the bottom, gives no row at all.
    EXPECT_EQ(chartY(100, 300, 300), std::nullopt);
    EXPECT_EQ(chartY(100, 100, 300), std::nullopt);
}

// Short-mode labels step by the period and long-mode labels by 15 periods, so 5 s gives 75 and 60
// s gives 900. The Y labels are top, truncated midpoint and bottom, so 401 and 0 give 200.
TEST(ChartRules, AxisLabels) {
    EXPECT_EQ(xScaleLabels(false, 5), QStringList({"0", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50"}));
    EXPECT_EQ(xScaleLabels(true, 5),
              QStringList({"0", "75", "150", "225", "300", "375", "450", "525", "600", "675", "750"}));
    EXPECT_EQ(xScaleLabels(true, 60).back(), "9000");
    EXPECT_EQ(xScaleLabels(true, 60)[1], "900");
    EXPECT_EQ(xScaleLabels(false, 1), QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(yScaleLabels(400, 0), QStringList({"400", "200", "0"}));
    EXPECT_EQ(yScaleLabels(2000, -150), QStringList({"2000", "925", "-150"}));
    EXPECT_EQ(yScaleLabels(50, -200), QStringList({"50", "-75", "-200"}));
    EXPECT_EQ(yScaleLabels(401, 0), QStringList({"401", "200", "0"}));
}

TEST(ChartRules, RunCapacityAndPixels) {
    ChartSamples s;
    // next() is counted until it refuses, which gives the run's capacity: 599 samples short and
    // 8999 long. The first x is 15 in short mode and 1 in long mode.
    for (bool longMode : {false, true}) {
        s.reset(longMode);
        int n = 0;
        while (s.next()) ++n;
        EXPECT_EQ(n, longMode ? 8999 : 599);
        EXPECT_LT(s.x(n - 1), kCanvasWidth);
        EXPECT_EQ(s.x(0), longMode ? 1 : 15);
    }
    // After the last reset, in long mode, the storage is 8999 × 64 × 2 bytes.
    EXPECT_EQ(s.bytes(), size_t(8999) * 64 * 2);
    EXPECT_EQ(chartColumn(8999, 600), 599);
    EXPECT_EQ(chartColumn(15, 600), 1);
    // Rows are scaled into 0..252, so a y of 3800 on 253 rows is held at the last row instead of
    // running past it.
    EXPECT_EQ(chartRow(3800, 253), 252);  // below the bottom: the last row
    EXPECT_EQ(chartRow(0, 253), 0);
}

}  // namespace
