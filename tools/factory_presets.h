// The effect's seven factory presets as plain parameter values (ids 1..10 in slider
// order). The renderer speaks only VST3, so it sets these as parameter values instead of
// asking the effect for its preset rows; this table is the one copy it keeps.
#pragma once

#include <array>
#include <string_view>

namespace ts {

inline constexpr int kParameterCount = 10;

struct FactoryPreset {
    std::string_view name;
    // Release Mode, Attack, Decay, Sustain, Release Sustain, Release Scale, Release Time,
    // Output Gain, Theme, Input Gain.
    std::array<double, kParameterCount> values;
};

// Loading a preset leaves the Theme (id 9) alone.
inline constexpr int kThemeParameter = 9;

inline constexpr std::array<FactoryPreset, 7> kFactoryPresets{{
    {"Default", {1, 0, 1, 0, 0, 1, 300, 0, 0, 0}},
    {"Tight Kick", {1, 30, 1, 0, 0, 0.5, 300, 0, 0, 0}},
    {"Short Snare", {1, 0, 0.7, 0, 0, 0.6, 300, 0, 0, 0}},
    {"Long Tom", {1, 0, 1, 3, 0, 2, 300, 0, 0, 0}},
    {"Punch", {1, 50, 1, 0, 0, 1, 300, 0, 0, 0}},
    {"Soft Attack", {1, -40, 1, 0, 0, 1, 300, 0, 0, 0}},
    {"Gate 120 ms", {2, 0, 1, 0, 0, 1, 120, 0, 0, 0}},
}};

}  // namespace ts
