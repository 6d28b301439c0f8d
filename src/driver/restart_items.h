#pragma once
// The items of a restart record, block by block in record order: each a
// member of the state with the name the record checks give it. The codec
// writes, reads and checks exactly these lists, and the block sizes follow
// from them at compile time.
//
// Sizes in the record: an integer or real 4 bytes; an array of them at its
// full capacity (first index fastest); a list of names the name length per
// name (5 bytes for a well name); the step history its seventeen arrays, the
// first as integers.
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "state/state.h"
#include "state/table_order.h"

namespace quarling::restart_items {

// A member of the state and its name.
template <typename Group, typename T>
struct Item {
  T Group::*member;
  const char* name;
};
template <typename Group, typename T>
Item(T Group::*, const char*) -> Item<Group, T>;

// The step history arrays in their storage order, the step numbers first
// (written as integers; they are whole numbers).
struct StepHistoryArrays {};

// A real the record holds but this program does not keep (written as 0).
struct UnkeptReal {};

inline constexpr int32_t kWord = 4;

// Bytes of a member in the record.
template <typename T>
struct RecordBytes {
  static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, float>);
  static constexpr int32_t value = kWord;
};
template <typename T, int32_t N1, int32_t N2, int32_t N3>
struct RecordBytes<Array<T, N1, N2, N3>> {
  static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, float>);
  static constexpr int32_t value = Array<T, N1, N2, N3>::kSize * kWord;
};
template <int32_t N, int32_t M>
struct RecordBytes<FixedName<N>[M]> {
  static constexpr int32_t value = N * M;
};

template <typename Group, typename T>
constexpr int32_t BytesOf(const Item<Group, T>&) { return RecordBytes<T>::value; }
constexpr int32_t BytesOf(const StepHistoryArrays&) {
  return HistoryQuantities * HistoryArray::kSize * kWord;
}
constexpr int32_t BytesOf(const UnkeptReal&) { return kWord; }

// Items as the record's tables count them: each step history array is one.
template <typename Group, typename T>
constexpr int32_t CountOf(const Item<Group, T>&) { return 1; }
constexpr int32_t CountOf(const StepHistoryArrays&) { return HistoryQuantities; }
constexpr int32_t CountOf(const UnkeptReal&) { return 1; }

template <typename... Items>
constexpr int32_t BlockBytes(const std::tuple<Items...>& items) {
  return std::apply([](const auto&... item) { return (0 + ... + BytesOf(item)); }, items);
}
template <typename... Items>
constexpr int32_t BlockItemCount(const std::tuple<Items...>& items) {
  return std::apply([](const auto&... item) { return (0 + ... + CountOf(item)); }, items);
}

using S = ReservoirState;

// PBOTOLD equals PBOT whenever a record is written (at the start of a step,
// after the roll-over). With REPRS 2 its place carries VOID instead, the
// re-dissolution term that the assemblies of the step still need; the reader
// restores PBOTOLD from PBOT (FinishDecodedRecord).
struct OldBubblePointsOrVoid {};
constexpr int32_t BytesOf(const OldBubblePointsOrVoid&) { return RecordBytes<BlockArray>::value; }
constexpr int32_t CountOf(const OldBubblePointsOrVoid&) { return 1; }

// Block 1: aquifer block arrays, block state, layer cumulatives, connections,
// well-layer arrays, evaluated block properties, depths and bubble points.
inline constexpr std::tuple kBlock1{
    Item{&S::AQPAR1, "AQPAR1"}, Item{&S::AQPAR2, "AQPAR2"}, Item{&S::AQCOEF, "AQCOEF"},
    Item{&S::AQCONST, "AQCONST"},
    Item{&S::AQRATE, "AQRATE"}, Item{&S::AQCUMSTB, "AQCUMSTB"}, Item{&S::AQRATESTB, "AQRATESTB"},
    Item{&S::AQCUM, "AQCUM"},
    Item{&S::AQCODE, "AQCODE"},
    Item{&S::AQPREF, "AQPREF"}, Item{&S::AQPINIT, "AQPINIT"},
    Item{&S::P, "P"}, Item{&S::SO, "SO"}, Item{&S::SW, "SW"}, Item{&S::SG, "SG"},
    Item{&S::POLD, "POLD"}, Item{&S::SOOLD, "SOOLD"}, Item{&S::SWOLD, "SWOLD"},
    Item{&S::SGOLD, "SGOLD"},
    Item{&S::LayerCumOil, "LAYER CUM OIL"}, Item{&S::LayerCumWater, "LAYER CUM WATER"},
    Item{&S::LayerCumGas, "LAYER CUM GAS"},
    Item{&S::TX, "TX"}, Item{&S::TY, "TY"}, Item{&S::TZ, "TZ"},
    Item{&S::QOLAYER, "QOLAYER"}, Item{&S::QWLAYER, "QWLAYER"}, Item{&S::QGLAYER, "QGLAYER"},
    Item{&S::PID, "PID"}, Item{&S::BHFP, "BHFP"}, Item{&S::BHFPCALC, "BHFPCALC"},
    Item{&S::MOBO, "MOBO"}, Item{&S::MOBW, "MOBW"}, Item{&S::MOBG, "MOBG"},
    Item{&S::BOBLOCK, "BOBLOCK"}, Item{&S::BWBLOCK, "BWBLOCK"}, Item{&S::BGBLOCK, "BGBLOCK"},
    Item{&S::PV, "PV"},
    Item{&S::CT, "CT"},
    Item{&S::DEPTH, "DEPTH"},
    Item{&S::PBOT, "PBOT"}, OldBubblePointsOrVoid{}
};

// Block 2: aquifer region sums, the step history, the well table and the
// region tables.
inline constexpr std::tuple kBlock2{
    Item{&S::AQREGRATE, "AQREGRATE"}, Item{&S::AQREGCUM, "AQREGCUM"},
    StepHistoryArrays{},
    Item{&S::GORLIMIT, "GORLIMIT"}, Item{&S::WORLIMIT, "WORLIMIT"}, Item{&S::LAYERGOR, "LAYERGOR"},
    Item{&S::LAYERWOR, "LAYERWOR"},
    Item{&S::LIMITCHECK, "LIMITCHECK"},
    Item{&S::WELLKIND, "WELLKIND"},
    Item{&S::WELLNAME, "WELLNAME"},
    Item{&S::NUMLAYERS, "NUMLAYERS"}, Item{&S::WELLNUM, "WELLNUM"},
    Item{&S::QOSPEC, "QOSPEC"}, Item{&S::QGSPEC, "QGSPEC"}, Item{&S::QWSPEC, "QWSPEC"},
    Item{&S::QTSPEC, "QTSPEC"},
    Item{&S::WELLI, "WELLI"}, Item{&S::WELLJ, "WELLJ"}, Item{&S::TOPLAYER, "TOPLAYER"},
    Item{&S::NSAT, "NSAT"}, Item{&S::NOIL, "NOIL"}, Item{&S::NWAT, "NWAT"}, Item{&S::NGAS, "NGAS"},
    Item{&S::RHOSCO, "RHOSCO"}, Item{&S::RHOSCW, "RHOSCW"}, Item{&S::RHOSCG, "RHOSCG"},
    Item{&S::VSLOPE, "VSLOPE"}, Item{&S::BSLOPE, "BSLOPE"}, Item{&S::RSLOPE, "RSLOPE"},
    Item{&S::SAT, "SAT"}, Item{&S::KROW, "KROW"}, Item{&S::KRW, "KRW"}, Item{&S::KRG, "KRG"},
    Item{&S::KROG, "KROG"},
    Item{&S::PCOW, "PCOW"}, Item{&S::PCGO, "PCGO"},
    Item{&S::POT, "POT"}, Item{&S::MUO, "MUO"}, Item{&S::BO, "BO"}, Item{&S::DBODP, "DBODP"},
    Item{&S::RSO, "RSO"},
    Item{&S::DRSODP, "DRSODP"},
    Item{&S::PWT, "PWT"}, Item{&S::MUW, "MUW"}, Item{&S::BW, "BW"}, Item{&S::DBWDP, "DBWDP"},
    Item{&S::RSW, "RSW"},
    Item{&S::DRSWDP, "DRSWDP"}, Item{&S::PGT, "PGT"}, Item{&S::PSP, "PSP"}, Item{&S::MUG, "MUG"},
    Item{&S::BG, "BG"},
    Item{&S::DBGDP, "DBGDP"}, Item{&S::PRT, "PRT"}, Item{&S::CR, "CR"}
};

// Block 3: dimensions, run control, balances and the region maps.
inline constexpr std::tuple kBlock3{
    Item{&S::NX, "NX"}, Item{&S::NY, "NY"}, Item{&S::NZ, "NZ"},
    Item{&S::DEBUGSOLN, "DEBUGSOLN"}, Item{&S::DEBUGLSOR, "DEBUGLSOR"},
    Item{&S::DEBUGCOMP, "DEBUGCOMP"},
    Item{&S::KSOL, "KSOL"}, Item{&S::MITER, "MITER"},
    Item{&S::UPSTREAMOPTION, "UPSTREAMOPTION"}, Item{&S::FORMULATIONOPTION, "FORMULATIONOPTION"},
    Item{&S::THRUIN, "THRUIN"},
    Item{&S::FACT1, "FACT1"}, Item{&S::FACT2, "FACT2"}, Item{&S::OMEGA, "OMEGA"},
    Item{&S::TOL, "TOL"}, Item{&S::TOL1, "TOL1"},
    Item{&S::WORMAX, "WORMAX"}, Item{&S::GORMAX, "GORMAX"}, Item{&S::PAMIN, "PAMIN"},
    Item{&S::PAMAX, "PAMAX"},
    Item{&S::NWELLMAX, "NWELLMAX"},
    Item{&S::CumWaterInjected, "CUM WATER INJECTED"}, Item{&S::CumGasInjected, "CUM GAS INJECTED"},
    Item{&S::ETI, "ETI"},
    // The oil bubble-point pressure of the tables section is used there only to
    // set PBOT and is not kept; PBOT itself is in block 1.
    UnkeptReal{},
    Item{&S::PMAX, "PMAX"},
    Item{&S::OilInPlace, "OIL IN PLACE"}, Item{&S::OilInPlacePrev, "PREVIOUS OIL IN PLACE"},
    Item{&S::WaterInPlace, "WATER IN PLACE"}, Item{&S::WaterInPlacePrev, "PREVIOUS WATER IN PLACE"},
    Item{&S::FreeGasInPlace, "FREE GAS IN PLACE"},
    Item{&S::GasInPlacePrev, "PREVIOUS GAS IN PLACE"},
    Item{&S::OilBalance, "OIL BALANCE"}, Item{&S::WaterBalance, "WATER BALANCE"},
    Item{&S::GasBalance, "GAS BALANCE"},
    Item{&S::CumOilBalance, "CUM OIL BALANCE"}, Item{&S::CumWaterBalance, "CUM WATER BALANCE"},
    Item{&S::CumGasBalance, "CUM GAS BALANCE"},
    Item{&S::InitialOil, "INITIAL OIL"}, Item{&S::InitialWater, "INITIAL WATER"},
    Item{&S::InitialGas, "INITIAL GAS"},
    Item{&S::InitialSolutionGas, "INITIAL SOLUTION GAS"},
    Item{&S::InitialFreeGas, "INITIAL FREE GAS"},
    Item{&S::PrevDelt, "PREVIOUS DELT"}, Item{&S::TotalPoreVolume, "TOTAL PORE VOLUME"},
    Item{&S::StepOilProduced, "STEP OIL PRODUCED"},
    Item{&S::StepWaterProduced, "STEP WATER PRODUCED"},
    Item{&S::StepGasProduced, "STEP GAS PRODUCED"},
    Item{&S::StepWaterInjected, "STEP WATER INJECTED"},
    Item{&S::StepGasInjected, "STEP GAS INJECTED"},
    Item{&S::PrevAveragePressure, "PREVIOUS AVERAGE PRESSURE"},
    Item{&S::AveragePressure, "AVERAGE PRESSURE"},
    Item{&S::OilRate, "OIL RATE"}, Item{&S::WaterRate, "WATER RATE"}, Item{&S::GasRate, "GAS RATE"},
    Item{&S::WaterInjectionRate, "WATER INJECTION RATE"},
    Item{&S::GasInjectionRate, "GAS INJECTION RATE"},
    Item{&S::CumOil, "CUM OIL"}, Item{&S::CumWater, "CUM WATER"}, Item{&S::CumGas, "CUM GAS"},
    Item{&S::SolutionGasInPlace, "SOLUTION GAS IN PLACE"}, Item{&S::GasInPlace, "GAS IN PLACE"},
    Item{&S::CumWOR, "CUM WOR"}, Item{&S::ProducingWOR, "PRODUCING WOR"},
    Item{&S::CumGOR, "CUM GOR"},
    Item{&S::ProducingGOR, "PRODUCING GOR"},
    Item{&S::DSMAX, "DSMAX"}, Item{&S::DPMAX, "DPMAX"},
    Item{&S::DEBUGDENSAT, "DEBUGDENSAT"}, Item{&S::NextLsorDebugStep, "NEXT LSOR DEBUG STEP"},
    Item{&S::NextSolnDebugStep, "NEXT SOLN DEBUG STEP"},
    Item{&S::NextCompDebugStep, "NEXT COMP DEBUG STEP"},
    Item{&S::SWR, "SWR"},
    Item{&S::DATUMDEPTH, "DATUMDEPTH"}, Item{&S::DATUMGRAD, "DATUMGRAD"},
    Item{&S::MaxSatChange, "MAX SAT CHANGE"}, Item{&S::MaxPresChange, "MAX PRES CHANGE"},
    Item{&S::AQMODEL, "AQMODEL"},
    Item{&S::NTSTEP, "NTSTEP"},
    Item{&S::REPRS, "REPRS"},
    Item{&S::KR3P, "KR3P"},
    Item{&S::NROCK, "NROCK"}, Item{&S::NPVT, "NPVT"},
    Item{&S::IROCK, "IROCK"}, Item{&S::IPVT, "IPVT"}
};

// Names of the step history arrays, in their storage order.
inline constexpr const char* kHistoryNames[HistoryQuantities] = {
    "HISTORY STEP",          "HISTORY TIME",          "HISTORY OIL RATE",
    "HISTORY GAS RATE",      "HISTORY WATER RATE",    "HISTORY GOR",
    "HISTORY WOR",           "HISTORY GAS INJ RATE",  "HISTORY WATER INJ RATE",
    "HISTORY PRESSURE",      "HISTORY CUM OIL",       "HISTORY CUM WATER",
    "HISTORY CUM GAS",       "HISTORY CUM GAS INJ",   "HISTORY CUM WATER INJ",
    "HISTORY AQUIFER RATE",  "HISTORY AQUIFER CUM",
};

// A codec takes each item in turn: c(value, name) for a member (a value, an
// array, a list of names), c.StepNumbers(array, name) for the step numbers of
// the history, c.UnkeptReal() for a real that is not kept. State is
// ReservoirState for reading and const ReservoirState for writing and
// checking.
template <typename Codec, typename State, typename Group, typename T>
void CodeItem(Codec& c, State& s, const Item<Group, T>& item) {
  c(s.*item.member, item.name);
}
template <typename Codec, typename State>
void CodeItem(Codec& c, State& s, const StepHistoryArrays&) {
  c.StepNumbers(s.StepHistory[HistStep], kHistoryNames[HistStep]);
  for (int32_t h = HistStep + 1; h < HistoryQuantities; ++h) c(s.StepHistory[h], kHistoryNames[h]);
}
template <typename Codec, typename State>
void CodeItem(Codec& c, State&, const UnkeptReal&) {
  c.UnkeptReal();
}

template <typename Codec, typename State>
void CodeItem(Codec& c, State& s, const OldBubblePointsOrVoid&) {
  if constexpr (std::is_const_v<State>) {
    c(s.REPRS == 2 ? s.VOID : s.PBOTOLD, "PBOTOLD");
  } else {
    c(s.PBOTOLD, "PBOTOLD");
  }
}

// After a record is read: the recorded order of its tables; with REPRS 2
// the place of PBOTOLD held VOID.
inline void FinishDecodedRecord(ReservoirState& s) {
  RecordTableOrder(s);
  if (s.REPRS == 2) {
    s.VOID = s.PBOTOLD;
    s.PBOTOLD = s.PBOT;
  } else {
    for (float& v : s.VOID.data) v = 0.0f;
  }
}

template <typename Codec, typename State, typename... Items>
void CodeBlock(Codec& c, State& s, const std::tuple<Items...>& items) {
  std::apply([&](const auto&... item) { (CodeItem(c, s, item), ...); }, items);
}

// The three blocks, item by item in record order.
template <typename Codec, typename State>
void CodeRecord(Codec& c, State& s) {
  CodeBlock(c, s, kBlock1);
  CodeBlock(c, s, kBlock2);
  CodeBlock(c, s, kBlock3);
}

}  // namespace quarling::restart_items
