#pragma once
// Divide or zero: a / b, or 0 where b is 0.
//
// Property quotients divide by a formation volume factor, a viscosity or a
// product or sum of them, which the tables allow to be 0 (a block of a region
// without tables, a phase without a table). Such a term has no defined value;
// it is taken as 0, so the phase contributes nothing instead of an infinite
// rate, mobility, density or volume.
namespace quarling {

inline float DivideOrZero(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

}  // namespace quarling
