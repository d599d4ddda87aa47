#pragma once

#include <vector>

// The arithmetic of the painted charts, apart from any painting.
namespace kelto::kit {

// Round value-axis marks from 0 up to the first mark at or above `max`, about `count` of them,
// stepping by 1, 2 or 5 times a power of ten ({0, 1} for an empty or invalid axis).
std::vector<double> axisTicks(double max, int count = 4);

// One sector of a donut, in degrees clockwise from twelve o'clock.
struct DonutSlice {
    double start = 0;
    double span = 0;
    bool operator==(const DonutSlice&) const = default;
};
// The sectors of `values` in order; together they make 360 degrees. A value that is negative or
// not a number counts as 0; with no positive value every span is 0.
std::vector<DonutSlice> donutSlices(const std::vector<double>& values);

// The width of a share bar's capsule in `width`: the fraction clamped to 0...1 (not a number:
// 0), never narrower than a 3-point stub.
double shareBarWidth(double fraction, double width);
inline constexpr double kShareBarStub = 3;

}  // namespace kelto::kit
