#pragma once
// The pressure system of a time step: for every block of the NX x NY x NZ grid
//   AW*P(I-1) + AE*P(I+1) + AS*P(J-1) + AN*P(J+1) + AT*P(K-1) + AB*P(K+1) + E*P = B
// with all coefficients taken at the block itself (AT couples to the layer
// above, AB to the layer below).
//
// PressureSystem is a view over the state's arrays AW, AE, AS, AN, AT, AB, E
// and B (FlowState), which stay where they are. It is the one way they are
// written: the assembly sets each row, implicit wells and aquifers add their
// terms to the diagonal and the right-hand side, and the solvers read the
// system through a const view. It sits with the state, below the pressure,
// wells and aquifer subsystems that all write it.
#include <cstdint>

#include "state/flow_state.h"
#include "state/grid_state.h"

namespace quarling {

// The grid axes, and the faces of a block in the order every per-face sum and
// print runs. Face 2*a couples a block to its lower neighbour along axis a,
// face 2*a + 1 to its upper neighbour.
enum Axis : int32_t { AxisX = 0, AxisY = 1, AxisZ = 2 };
enum Face : int32_t { FaceWest = 0, FaceEast, FaceSouth, FaceNorth, FaceTop, FaceBottom };
inline constexpr int32_t FaceCount = 6;

// A block of the grid, 1-based.
struct BlockIndex {
  int32_t i = 0, j = 0, k = 0;
};

class PressureSystem {
 public:
  // The equations of the grid's active NX x NY x NZ blocks.
  PressureSystem(FlowState& flow, const GridState& grid)
      : PressureSystem(flow, grid.NX, grid.NY, grid.NZ) {}
  PressureSystem(FlowState& flow, int32_t nx, int32_t ny, int32_t nz)
      : flow_(&flow), extent_{nx, ny, nz} {}

  int32_t NX() const { return extent_[AxisX]; }
  int32_t NY() const { return extent_[AxisY]; }
  int32_t NZ() const { return extent_[AxisZ]; }
  // Number of blocks along an axis.
  int32_t Extent(int32_t axis) const { return extent_[axis]; }

  // Coefficient of the neighbour across a face (AW, AE, AS, AN, AT, AB), the
  // diagonal E and the right-hand side B.
  const BlockArray& Coefficient(int32_t face) const { return flow_->*kCoefficient[face]; }
  const BlockArray& Diagonal() const { return flow_->E; }
  const BlockArray& RightHandSide() const { return flow_->B; }
  // Coefficient of the neighbour below (I-1, J-1, K-1) and above along an axis.
  const BlockArray& Lower(int32_t axis) const { return Coefficient(2 * axis); }
  const BlockArray& Upper(int32_t axis) const { return Coefficient(2 * axis + 1); }

  // Row of block element e (BlockArray::Index): the six neighbour
  // coefficients AW, AE, AS, AN, AT, AB.
  void SetNeighbourCoefficients(int32_t e, float aw, float ae, float as, float an, float at,
                                float ab) {
    flow_->AW.data[e] = aw;
    flow_->AE.data[e] = ae;
    flow_->AS.data[e] = as;
    flow_->AN.data[e] = an;
    flow_->AT.data[e] = at;
    flow_->AB.data[e] = ab;
  }
  void SetDiagonal(int32_t e, float value) { flow_->E.data[e] = value; }
  void SetRightHandSide(int32_t e, float value) { flow_->B.data[e] = value; }
  // A block that keeps the pressure p whatever its neighbours do (a block
  // without pore volume): E = -1, B = -p, no neighbour coefficients.
  void SetFixedPressureRow(int32_t e, float p) {
    flow_->E.data[e] = -1.0f;
    flow_->B.data[e] = -p;
    SetNeighbourCoefficients(e, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  }

  // A withdrawal from block (i, j, k) at the new block pressure p of
  // rate = coefficient * p - constant (ft3/day, production positive), as a
  // well producing against a fixed pressure or an aquifer's influx: the rate
  // moves to the left-hand side, E = E - coefficient, B = B - constant.
  void AddWithdrawal(int32_t i, int32_t j, int32_t k, float coefficient, float constant) {
    const int32_t e = BlockArray::Index(i, j, k);
    flow_->E.data[e] = flow_->E.data[e] - coefficient;
    flow_->B.data[e] = flow_->B.data[e] - constant;
  }

 private:
  static constexpr BlockArray FlowState::*kCoefficient[FaceCount] = {
      &FlowState::AW, &FlowState::AE, &FlowState::AS,
      &FlowState::AN, &FlowState::AT, &FlowState::AB};

  // Only the eight arrays of the equations are read or written through it.
  FlowState* flow_;
  int32_t extent_[3];
};

}  // namespace quarling
