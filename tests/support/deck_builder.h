#pragma once
// Builds complete decks for end-to-end tests of the time-step loop: a
// rectangular grid of uniform blocks, one rock and one PVT region of
// undersaturated oil over connate water, equilibrium initial conditions, and
// the recurrent data as given. Every value a test cares about is a field.
#include <cstdio>
#include <string>

namespace quarling::e2e {

struct DeckSpec {
  int nx = 3, ny = 3, nz = 1;
  float dx = 100.0f, dy = 100.0f, dz = 20.0f;
  float top = 5000.0f;
  float phi = 0.2f, kh = 100.0f, kv = 10.0f;
  int post_plot = -1;
  // Fluids: bubble point far below the pressures, so the oil stays undersaturated.
  float pbo = 1000.0f, bslope = -0.00002f, pmax = 5000.0f;
  int reprs = 1;
  float cr = 4.0e-6f;
  // Equilibrium: water-oil contact well below the grid, gas-oil contact above.
  float pwoc = 3000.0f, dwoc = 5100.0f, pgoc = 2900.0f, dgoc = 4800.0f;
  float soi = 0.8f, swi = 0.2f, sgi = 0.0f;
  int debug[4] = {0, 0, 0, 0};
  int nn = 10;
  float fact1 = 1.0f, fact2 = 0.5f, tmax = 3650.0f;
  float wormax = 100.0f, gormax = 100000.0f, pamin = 100.0f, pamax = 10000.0f;
  int ksol = 2, miter = 500;
  float omega = 1.5f, tol = 0.0001f, tol1 = 0.0f, dsmax = 0.2f, dpmax = 1000.0f;
  int upstream = 0, formulation = 0;
  float thruin = 0.0f;
  std::string aquifer = "0";  // the aquifer section after its comment card
  std::string recurrent;      // recurrent-data groups, each starting with its comment card
};

inline std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  std::string s = buf;
  if (s.find_first_of(".eE") == std::string::npos) s += ".";
  return s;
}

inline std::string BuildDeck(const DeckSpec& d) {
  std::string s;
  auto line = [&](const std::string& text) { s += text + "\n"; };
  line("LOOP TEST DECK");
  line("RUN HEAD: IREOPT POST-PLOT CODE");
  line("-1 " + std::to_string(d.post_plot));
  line("GRID: NX NY NZ");
  line(std::to_string(d.nx) + " " + std::to_string(d.ny) + " " + std::to_string(d.nz));
  line("OPTIONS DX DY DZ DZNET");
  line("-1 -1 -1 -1");
  line(Num(d.dx));
  line(Num(d.dy));
  line(Num(d.dz));
  line(Num(d.dz));
  line("MODIFICATIONS");
  line("0 0 0 0 0");
  line("DEPTH OPTION");
  line("0");
  line(Num(d.top));
  line("ROCK: OPTIONS PHI KX KY KZ");
  line("-1 -1 -1 -1");
  line(Num(d.phi));
  line(Num(d.kh));
  line(Num(d.kh));
  line(Num(d.kv));
  line("MODIFICATIONS");
  line("0 0 0 0 0");
  line("TRANSMISSIBILITY MODIFICATIONS");
  line("0 0 0 0");
  line("TABLES: NROCK NPVT");
  line("1 1");
  line("ROCK TABLE: SAT KROW KRW KRG KROG PCOW PCGO (KROW AND KROG AGAINST SO)");
  line("-0.10 0.00 0.00 0.00 0.00 0. 0.");
  line(" 0.20 0.00 0.00 0.00 0.00 0. 0.");
  line(" 0.50 0.30 0.10 0.20 0.20 0. 0.");
  line(" 0.80 1.00 0.40 0.60 0.80 0. 0.");
  line(" 1.10 1.00 1.00 1.00 1.00 0. 0.");
  line("KR3P SWR");
  line("0 0.2");
  line("BUBBLE POINT: PBO DBP GBP");
  line(Num(d.pbo) + " 5000. 0.");
  line("SLOPES: VSLOPE BSLOPE RSLOPE PMAX REPRS");
  line("0. " + Num(d.bslope) + " 0. " + Num(d.pmax) + " " + std::to_string(d.reprs));
  line("OIL: POT MUO BO RSO");
  line("14.7 1.20 1.05 5.");
  line("1000. 1.00 1.20 300.");
  line("3000. 0.80 1.25 600.");
  line(Num(d.pmax) + " 0.70 1.27 800.");
  line("WATER: PWT MUW BW RSW");
  line("14.7 0.50 1.02 0.");
  line(Num(d.pmax) + " 0.50 1.00 0.");
  line("GAS OPTION");
  line("0");
  line("GAS: PGT MUG BG PSP CR");
  line("14.7 0.012 0.2 0. " + Num(d.cr));
  line("1000. 0.014 0.003 1.E8 " + Num(d.cr));
  line("3000. 0.020 0.001 6.E8 " + Num(d.cr));
  line(Num(d.pmax) + " 0.025 0.0007 1.4E9 " + Num(d.cr));
  line("DENSITIES: OIL WATER GAS");
  line("46. 62.4 0.06");
  line("INITIAL CONDITIONS: PINITOPTION SATINITOPTION DATUMDEPTH DATUMGRAD");
  line("0 0 " + Num(d.top) + " 0.35");
  line(Num(d.pwoc) + " " + Num(d.dwoc) + " " + Num(d.pgoc) + " " + Num(d.dgoc));
  line(Num(d.soi) + " " + Num(d.swi) + " " + Num(d.sgi));
  line("DEBUG: LSOR SOLN COMP DENSAT");
  line(std::to_string(d.debug[0]) + " " + std::to_string(d.debug[1]) + " " +
       std::to_string(d.debug[2]) + " " + std::to_string(d.debug[3]));
  line("RUN CONTROL: NN FACT1 FACT2 TMAX WORMAX GORMAX PAMIN PAMAX");
  line(std::to_string(d.nn) + " " + Num(d.fact1) + " " + Num(d.fact2) + " " + Num(d.tmax) + " " +
       Num(d.wormax) + " " + Num(d.gormax) + " " + Num(d.pamin) + " " + Num(d.pamax));
  line("SOLUTION: KSOL MITER OMEGA TOL TOL1 DSMAX DPMAX");
  line(std::to_string(d.ksol) + " " + std::to_string(d.miter) + " " + Num(d.omega) + " " +
       Num(d.tol) + " " + Num(d.tol1) + " " + Num(d.dsmax) + " " + Num(d.dpmax));
  line("FORMULATION: UPSTREAMOPTION FORMULATIONOPTION THRUIN");
  line(std::to_string(d.upstream) + " " + std::to_string(d.formulation) + " " + Num(d.thruin));
  line("AQUIFER MODEL");
  line(d.aquifer);
  line("RECURRENT DATA");
  s += d.recurrent;
  return s;
}

// One recurrent-data group without a time list.
inline std::string Group(int steps_to_change, int well_flag, int report_every, float delt,
                         float delt_min, float delt_max, const std::string& wells = "") {
  return "GROUP: STEPS WELLFLAG NTIMES\n" + std::to_string(steps_to_change) + " " +
         std::to_string(well_flag) + " 0\n" + std::to_string(report_every) + " " +
         std::to_string(report_every) + "\n0 0 0 0 0 0\n" + Num(delt) + " " + Num(delt_min) + " " +
         Num(delt_max) + "\n" + wells;
}

// A well update group defining one well per entry of `cards` (location card,
// PID record, BHFP record and rate card already laid out by the caller).
inline std::string NewWells(int count, const std::string& cards) {
  return "WELL UPDATE: NNEW NCHG\n" + std::to_string(count) + " 0\nNEW WELLS\n" + cards;
}

// Fixed-column location and rate cards of a one-layer well.
inline std::string WellCards(const char* name, int n, int i, int j, int k, int kind, float qo,
                             float qw, float qg, float qt, float pid = 1.0f, float bhfp = 500.0f) {
  char loc[64], rate[96];
  std::snprintf(loc, sizeof loc, "%-5.5s%3d%3d%3d%3d%3d", name, n, i, j, k, 1);
  std::snprintf(rate, sizeof rate, "%-5.5s%3d%3d%10.1f%10.1f%10.1f%10.1f", name, n, kind,
                static_cast<double>(qo), static_cast<double>(qw), static_cast<double>(qg),
                static_cast<double>(qt));
  return std::string(loc) + "\n" + Num(pid) + "\n" + Num(bhfp) + "\n" + rate + "\n";
}

}  // namespace quarling::e2e
