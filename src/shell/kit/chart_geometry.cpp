/*
 * Computes chart arithmetic: rounded axis ticks, donut sectors from values, and a share bar's
 * width, each guarding against non-finite or non-positive input.
 */
#include "shell/kit/chart_geometry.h"

#include <algorithm>
#include <cmath>

namespace kelto::kit {

std::vector<double> axisTicks(double max, int count) {
    if (!(max > 0) || !std::isfinite(max) || count < 1) return {0, 1};
    const double rough = max / count;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude * 10;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        // Takes the smallest of 1, 2, 5 or 10 times the power of ten that covers rough. Example:
        // max 730, count 4 gives rough 182.5, magnitude 100 and step 200, so the ticks are 0, 200,
        // 400, 600, 800.
        if (rough <= m * magnitude) {
            step = m * magnitude;
            break;
        }
    }
    std::vector<double> ticks;
    for (int i = 0;; ++i) {
        const double tick = i * step;
        ticks.push_back(tick);
        // The small tolerance stops a tick a hair below max from adding one more step.
        if (tick >= max * (1 - 1e-9)) break;
    }
    return ticks;
}

std::vector<DonutSlice> donutSlices(const std::vector<double>& values) {
    auto usable = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    double total = 0;
    for (double v : values) total += usable(v);
    std::vector<DonutSlice> slices;
    slices.reserve(values.size());
    double start = 0;
    for (double v : values) {
        const double span = total > 0 ? usable(v) / total * 360 : 0;
        slices.push_back({start, span});
        start += span;
    }
    return slices;
}

double shareBarWidth(double fraction, double width) {
    const double f = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    return std::max(kShareBarStub, width * f);
}

}  // namespace kelto::kit
