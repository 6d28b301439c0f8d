#include "input/gas_table.h"

namespace quarling {

void GenerateGasTable(DeckReader&, Listing&, ReservoirState&, int32_t) {}

void ZANDC(float, float, float, float, float, float, float& Z, float& CG, int32_t& IERR) {
  Z = 0.0f;
  CG = 0.0f;
  IERR = 1;
}

void VISCY(float, float, float, float, float, float, float, float& RATIO, float& MUG,
           int32_t& IERR) {
  RATIO = 0.0f;
  MUG = 0.0f;
  IERR = 1;
}

float LagrangeInterpolate4(float, float, float, float, float, float, float, float, float) {
  return 0.0f;
}

}  // namespace quarling
