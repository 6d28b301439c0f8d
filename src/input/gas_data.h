#pragma once
// Built-in constants of the real-gas property correlations: component
// critical constants, the Dranchuk-Purvis-Robinson coefficients of the
// Standing-Katz z-factor, the gas viscosity-ratio chart and the coefficients
// of the one-atmosphere gas viscosity, the pseudo-critical gravity
// correlation and the sour-gas correction.
#include <cstdint>

#include "state/units.h"

namespace quarling::gasdata {

// Components of a gas composition, in deck order.
inline constexpr int32_t ComponentCount = 12;
inline constexpr int32_t H2S = 1, CO2 = 2, N2 = 3, C1 = 4, C7PLUS = 12;

// Critical temperature (deg R) and pressure (psia) of components 1..12
// (H2S, CO2, N2, C1, C2, C3, IC4, NC4, IC5, NC5, C6, C7+); index 0 unused.
extern const float ComponentTC[ComponentCount + 1];
extern const float ComponentPC[ComponentCount + 1];

// Pseudo-critical properties from gas gravity:
// TPC = TpcSlope * GASGRAV + TpcIntercept, PPC = PpcIntercept - PpcSlope * GASGRAV.
inline constexpr float TpcSlope = 307.344f;
inline constexpr float TpcIntercept = 170.491f;
inline constexpr float PpcIntercept = 709.604f;
inline constexpr float PpcSlope = 58.718f;

// Wichert-Aziz correction: eps = WaCoefA * (A^WaExpA1 - A^WaExpA2)
//                                + WaCoefB * (B^WaExpB1 - B^WaExpB2).
inline constexpr float WaCoefA = 120.0f;
inline constexpr float WaExpA1 = 0.9f;
inline constexpr float WaExpA2 = 1.6f;
inline constexpr float WaCoefB = 15.0f;
inline constexpr float WaExpB1 = 0.5f;
inline constexpr float WaExpB2 = 4.0f;

// Dranchuk-Purvis-Robinson coefficients A1..A8; index 0 unused.
inline constexpr int32_t DprCoefficientCount = 8;
extern const float DprA[DprCoefficientCount + 1];
// Z = DprZc * PPR / (rho * TPR): the critical z-factor of the reduced density.
inline constexpr float DprZc = 0.27f;
// Newton iteration for the reduced density.
inline constexpr float DprRhoStart = 1.0f;
inline constexpr float DprRhoLimit = 2.2f;
inline constexpr float DprRhoTolerance = 1.0e-5f;
inline constexpr int32_t DprMaxIterations = 10;

// Valid ranges of the z-factor correlation.
inline constexpr float ZTprMin = 1.05f, ZTprMax = 3.0f;
inline constexpr float ZPprMin = 0.0f, ZPprMax = 15.0f;
inline constexpr float ZAcidMin = 0.0f, ZAcidMax = 0.85f;

// Viscosity-ratio chart: ratio of the viscosity at pressure to the viscosity
// at one atmosphere, R(k, j) at pseudo-reduced temperature ChartTpr(k) and
// pseudo-reduced pressure ChartPpr(j); index 0 unused.
inline constexpr int32_t ChartTprCount = 13;
inline constexpr int32_t ChartPprCount = 22;
extern const float ChartTpr[ChartTprCount + 1];
extern const float ChartPpr[ChartPprCount + 1];
extern const float ChartRatio[ChartTprCount + 1][ChartPprCount + 1];

// Valid ranges of the viscosity correlation (TEMP in deg F).
inline constexpr float VTprMin = 1.05f, VTprMax = 3.0f;
inline constexpr float VPprMin = 0.01f, VPprMax = 20.0f;
inline constexpr float VGravMin = 0.55f, VGravMax = 1.5f;
inline constexpr float VTempMin = 40.0f, VTempMax = 400.0f;

// One-atmosphere viscosity (cp), G = GASGRAV, T = TEMP (deg F):
// mu = V1*G^2 - V2*G^2*T - V3*G*T - V4*G + V5*T + V6.
inline constexpr float Visc1 = 0.00164574f;
inline constexpr float Visc2 = 6.09046e-7f;
inline constexpr float Visc3 = 7.19221e-7f;
inline constexpr float Visc4 = 0.00611823f;
inline constexpr float Visc5 = 1.64574e-5f;
inline constexpr float Visc6 = 0.0126585f;
// Corrections for H2S, CO2 and N2 (mole percent Y):
// dH2S = (H1*Y*G - H2*Y + H3)/(G + 1) + H4
// dCO2 = (C1*Y*G - C2*Y + C3*G)/(G + 1) - C4
// dN2  = (N1*Y*G + N2*Y + N3*G)/(G + 1) - N4
inline constexpr float ViscH2S1 = 0.000113f, ViscH2S2 = 3.8e-5f, ViscH2S3 = 1.0e-6f,
                       ViscH2S4 = 1.0e-6f;
inline constexpr float ViscCO21 = 0.000134f, ViscCO22 = 4.0e-6f, ViscCO23 = 4.0e-6f,
                       ViscCO24 = 3.0e-6f;
inline constexpr float ViscN21 = 0.00017f, ViscN22 = 2.1e-5f, ViscN23 = 1.0e-5f,
                       ViscN24 = 6.0e-6f;

// Gas table generation.
inline constexpr float StandardPressure = 14.7f;   // psia, first table pressure
inline constexpr float RankineOffset = 460.0f;     // deg F to deg R
inline constexpr float BgFactor = 0.004675f;       // BG (RB/SCF) = BgFactor * Z * T(R) / P
inline constexpr float CubicFeetPerBarrel = units::GasTableCubicFeetPerBarrel;  // BG RB to ft3

}  // namespace quarling::gasdata
