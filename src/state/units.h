#pragma once
// Unit conversion constants. The deck and the listing use field units; oil and
// water rates are held internally in ft3 of stock-tank liquid per day, solution
// ratios in ft3 of gas per ft3 of stock-tank liquid and the gas formation
// volume factor in ft3/SCF.
//
// The barrel is 5.615 ft3 (5.614583 exactly). Three roundings of it are in use
// and each is kept as it is, because the listing's figures depend on them:
// rates and volumes use 5.615 and its single-precision reciprocal, the table
// input converts solution ratios with the five-digit reciprocal 0.17809, and
// the generated gas table converts its volume factor with 5.6146.
namespace quarling::units {

// ft3 per barrel (STB/D to ft3/D of stock-tank liquid for rates and limits).
inline constexpr float CubicFeetPerBarrel = 5.615f;

// Barrels per ft3: the single-precision value of 1 / 5.615 (volumes in place,
// layer rates in the reports and results files).
inline constexpr float BarrelsPerCubicFoot = 0.1780944f;

// SCF/STB to ft3 of gas per ft3 of stock-tank liquid for the RSO and RSW
// columns of the PVT tables: 1 / 5.615 rounded to five digits, so it differs
// from BarrelsPerCubicFoot in the sixth digit.
inline constexpr float SolutionRatioPerScfPerStb = 0.17809f;

// ft3 per barrel for the generated gas table's BG (RB/SCF to ft3/SCF): a
// closer rounding of the barrel than CubicFeetPerBarrel.
inline constexpr float GasTableCubicFeetPerBarrel = 5.6146f;

}  // namespace quarling::units
