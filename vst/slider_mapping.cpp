#include "vst/slider_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace jsfx::vst3 {

namespace {

int32_t step_count(const SliderInfo& s) {
    const double range = s.max_value - s.min_value;
    if (!(s.step >= 1.0) || !(range > 0.0)) return 0;
    const double d = range / s.step;
    const double r = round_half_away(d);
    if (std::fabs(d - r) < 1e-6 && d <= 100000.0) return static_cast<int32_t>(r);
    return 0;
}

std::vector<std::string> split_items(const char* items) {
    std::vector<std::string> out;
    if (!items || !*items) return out;
    const char* start = items;
    for (;;) {
        const char* tab = std::strchr(start, '\t');
        if (!tab) {
            out.emplace_back(start);
            return out;
        }
        out.emplace_back(start, static_cast<size_t>(tab - start));
        start = tab + 1;
    }
}

// NaN counts as the low end: a host value that is not a number never reaches a slider.
double clamp_unit(double v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }

}  // namespace

double round_half_away(double x) { return std::round(x); }

double SliderMapping::to_plain(double normalized) const {
    const double lo = slider->min_value;
    const double hi = slider->max_value;
    const double t = clamp_unit(normalized);
    if (!(lo < hi)) return lo;
    double x;
    if (steps > 0) {
        x = lo + round_half_away(steps * t) * (hi - lo) / steps;
    } else {
        x = logarithmic ? lo * std::pow(hi / lo, t) : lo + (hi - lo) * t;
        const double step = slider->step;
        if (step > 0.0) {
            const double k = round_half_away(1.0 / step);
            // Decimal steps (0.1, 0.001) snap through their reciprocal so the result is
            // the nearest double to the decimal, not a multiple of an inexact step.
            if (k >= 1.0 && std::fabs(k * step - 1.0) < 1e-9)
                x = round_half_away(k * x) / k;
            else
                x = round_half_away(x / step) * step;
        }
    }
    x += 0.0;
    return std::clamp(x, lo, hi);
}

double SliderMapping::to_normalized(double plain) const {
    const double lo = slider->min_value;
    const double hi = slider->max_value;
    if (!(lo < hi)) return 0.0;
    double n;
    if (logarithmic)
        n = std::log(std::max(plain, lo) / lo) / std::log(hi / lo);
    else
        n = (plain - lo) / (hi - lo);
    return clamp_unit(n);
}

std::vector<SliderMapping> build_slider_mappings(const ProgramInfo& info) {
    std::vector<SliderMapping> mappings;
    mappings.reserve(static_cast<size_t>(std::max(info.slider_count, 0)));
    for (int32_t i = 0; i < info.slider_count; ++i) {
        const SliderInfo& s = info.sliders[i];
        SliderMapping m;
        m.slider = &s;
        m.logarithmic = s.shape && std::strncmp(s.shape, "log", 3) == 0 && 0.0 < s.min_value &&
                        s.min_value < s.max_value;
        m.steps = step_count(s);
        m.items = split_items(s.items);
        mappings.push_back(std::move(m));
    }
    return mappings;
}

const SliderMapping* find_mapping(const std::vector<SliderMapping>& mappings, int32_t number) {
    for (const SliderMapping& m : mappings)
        if (m.slider->index == number) return &m;
    return nullptr;
}

}  // namespace jsfx::vst3
