// RKSUITE: coefficients and parameters of the three pairs, machine constants.
#include <cmath>
#include <cstring>

#include "kernel/integrators/published/rk/rk_internal.h"

namespace Jorvak {
namespace rksuite {

namespace {

// Bogacki-Shampine (2,3): four stages, first same as last.
void pair23(JorvakRkcom4Record& r) {
  // Only nonzero coefficients are assigned here and in the other two pairs; loadPair has cleared
  // the record, so c[0], the gaps in a and the last weight b[3] are already zero.
  r.nstage = 4;
  r.c[1] = 1.0 / 2.0;
  r.c[2] = 3.0 / 4.0;
  r.c[3] = 1.0;
  r.a[1][0] = 1.0 / 2.0;
  r.a[2][1] = 3.0 / 4.0;
  r.a[3][0] = 2.0 / 9.0;
  r.a[3][1] = 1.0 / 3.0;
  r.a[3][2] = 4.0 / 9.0;
  // The weights equal the last row of a, so the argument of the fourth stage is already the new
  // solution. b[3] stays zero, which gives the error weights b - bhat = -5/72, 1/12, 1/9 and -1/8;
  // they sum to zero, so a constant derivative yields no error.
  for (int j = 0; j < 3; ++j) r.b[j] = r.a[3][j];
  r.bhat[0] = 7.0 / 24.0;
  r.bhat[1] = 1.0 / 4.0;
  r.bhat[2] = 1.0 / 3.0;
  r.bhat[3] = 1.0 / 8.0;
  r.interpolationDegree = 3;
  r.interpolationAvailable = 1;
}

// Bogacki-Shampine (4,5): eight stages, first same as last; three extra stages at 1/2, 5/6
// and 1/9 of the step feed the interpolant of degree 6. Their rows reproduce the solution
// at those points to fourth order from the step's own stages, so that the interpolant
// (Hermite-Birkhoff in the end values and the five derivatives) is of order 5.
void pair45(JorvakRkcom4Record& r) {
  r.nstage = 8;
  // Eleven nodes: eight for the step, then the three extra stages. The seventh and eighth both lie
  // at 1, a coincidence that closestNodes has to skip.
  const double c[] = {0.0, 1.0 / 6.0, 2.0 / 9.0, 3.0 / 7.0, 2.0 / 3.0, 3.0 / 4.0, 1.0, 1.0,
                      1.0 / 2.0, 5.0 / 6.0, 1.0 / 9.0};
  std::memcpy(r.c, c, sizeof c);
  r.a[1][0] = 1.0 / 6.0;
  r.a[2][0] = 2.0 / 27.0;
  r.a[2][1] = 4.0 / 27.0;
  r.a[3][0] = 183.0 / 1372.0;
  r.a[3][1] = -162.0 / 343.0;
  r.a[3][2] = 1053.0 / 1372.0;
  r.a[4][0] = 68.0 / 297.0;
  r.a[4][1] = -4.0 / 11.0;
  r.a[4][2] = 42.0 / 143.0;
  r.a[4][3] = 1960.0 / 3861.0;
  r.a[5][0] = 597.0 / 22528.0;
  r.a[5][1] = 81.0 / 352.0;
  r.a[5][2] = 63099.0 / 585728.0;
  r.a[5][3] = 58653.0 / 366080.0;
  r.a[5][4] = 4617.0 / 20480.0;
  r.a[6][0] = 174197.0 / 959244.0;
  r.a[6][1] = -30942.0 / 79937.0;
  r.a[6][2] = 8152137.0 / 19744439.0;
  r.a[6][3] = 666106.0 / 1039181.0;
  r.a[6][4] = -29421.0 / 29068.0;
  r.a[6][5] = 482048.0 / 414219.0;
  r.a[7][0] = 587.0 / 8064.0;
  r.a[7][2] = 4440339.0 / 15491840.0;
  r.a[7][3] = 24353.0 / 124800.0;
  r.a[7][4] = 387.0 / 44800.0;
  r.a[7][5] = 2152.0 / 5985.0;
  r.a[7][6] = 7267.0 / 94080.0;
  // As in the (2,3) pair, the last stage is evaluated at the new solution. Its own weight b[7]
  // stays zero, but bhat[7] does not, so the error estimate still needs that stage.
  for (int j = 0; j < 7; ++j) r.b[j] = r.a[7][j];
  const double bhat[] = {2479.0 / 34992.0, 0.0, 123.0 / 416.0, 612941.0 / 3411720.0,
                         43.0 / 1440.0, 2272.0 / 6561.0, 79937.0 / 1113912.0,
                         3293.0 / 556956.0};
  std::memcpy(r.bhat, bhat, sizeof bhat);
  // Rows 8 to 10 belong to the extra stages. They lie beyond nstage, so listTerms leaves them out
  // and an ordinary step never evaluates them.
  r.a[8][0] = 455.0 / 6144.0;
  r.a[8][2] = 10256301.0 / 35409920.0;
  r.a[8][3] = 2307361.0 / 17971200.0;
  r.a[8][4] = -387.0 / 102400.0;
  r.a[8][5] = 73.0 / 5130.0;
  r.a[8][6] = -7267.0 / 215040.0;
  r.a[8][7] = 1.0 / 32.0;
  r.a[9][0] = 35700863615.0 / 468170938368.0;
  r.a[9][2] = 582864813675.0 / 2220761460736.0;
  r.a[9][3] = 641788286125.0 / 2608380942336.0;
  r.a[9][4] = 6418975.0 / 1284419584.0;
  r.a[9][5] = 6614434775.0 / 26060296374.0;
  r.a[9][6] = -19508443175.0 / 364132952064.0;
  r.a[9][7] = 5031425.0 / 116113824.0;
  r.a[10][0] = 7808393923.0 / 112862636928.0;
  r.a[10][2] = 23342750221.0 / 382401527040.0;
  r.a[10][3] = -262244751937.0 / 12226785667200.0;
  r.a[10][4] = -140432663.0 / 209004883200.0;
  r.a[10][5] = 253311656.0 / 83765238345.0;
  r.a[10][6] = 9774398413.0 / 188104394880.0;
  r.a[10][7] = -15278408.0 / 293913117.0;
  r.interpolation[0][0] = 80.0;
  r.interpolation[0][1] = -4.0 / 15.0;
  r.interpolation[0][2] = 451.0 / 48.0;
  r.interpolation[0][3] = 736.0 / 21.0;
  r.interpolation[0][4] = 864.0 / 65.0;
  r.interpolation[0][5] = 32805.0 / 1456.0;
  r.interpolation[1][0] = 540.0;
  r.interpolation[1][1] = -7.0 / 3.0;
  r.interpolation[1][2] = 943.0 / 24.0;
  r.interpolation[1][3] = 4904.0 / 21.0;
  r.interpolation[1][4] = 1512.0 / 13.0;
  r.interpolation[1][5] = 111537.0 / 728.0;
  r.interpolation[2][0] = 1205.0;
  r.interpolation[2][1] = -23.0 / 3.0;
  r.interpolation[2][2] = 3547.0 / 48.0;
  r.interpolation[2][3] = 1528.0 / 3.0;
  r.interpolation[2][4] = 3672.0 / 13.0;
  r.interpolation[2][5] = 72171.0 / 208.0;
  r.interpolation[3][0] = 1104.0;
  r.interpolation[3][1] = -52.0 / 5.0;
  r.interpolation[3][2] = 125.0 / 2.0;
  r.interpolation[3][3] = 3208.0 / 7.0;
  r.interpolation[3][4] = 17496.0 / 65.0;
  r.interpolation[3][5] = 59049.0 / 182.0;
  r.interpolation[4][0] = 360.0;
  r.interpolation[4][1] = -24.0 / 5.0;
  r.interpolation[4][2] = 39.0 / 2.0;
  r.interpolation[4][3] = 1032.0 / 7.0;
  r.interpolation[4][4] = 5832.0 / 65.0;
  r.interpolation[4][5] = 19683.0 / 182.0;
  // Weights of the early error estimate. They use stages 0 and 2 to 5 only, because step applies
  // them before the seventh stage has been evaluated, and they sum to zero like b - bhat.
  r.e[0] = 47.0 / 29160.0;
  r.e[2] = -141.0 / 19760.0;
  r.e[3] = 16121.0 / 1421550.0;
  r.e[4] = -47.0 / 3600.0;
  r.e[5] = 1504.0 / 207765.0;
  r.interpolationDegree = 6;
  r.interpolationAvailable = 1;
}

// Prince-Dormand (7,8), thirteen stages.
void pair78(JorvakRkcom4Record& r) {
  r.nstage = 13;
  const double c[] = {0.0, 1.0 / 18.0, 1.0 / 12.0, 1.0 / 8.0, 5.0 / 16.0, 3.0 / 8.0,
                      59.0 / 400.0, 93.0 / 200.0, 5490023248.0 / 9719169821.0, 13.0 / 20.0,
                      1201146811.0 / 1299019798.0, 1.0, 1.0};
  std::memcpy(r.c, c, sizeof c);
  r.a[1][0] = 1.0 / 18.0;
  r.a[2][0] = 1.0 / 48.0;
  r.a[2][1] = 1.0 / 16.0;
  r.a[3][0] = 1.0 / 32.0;
  r.a[3][2] = 3.0 / 32.0;
  r.a[4][0] = 5.0 / 16.0;
  r.a[4][2] = -75.0 / 64.0;
  r.a[4][3] = 75.0 / 64.0;
  r.a[5][0] = 3.0 / 80.0;
  r.a[5][3] = 3.0 / 16.0;
  r.a[5][4] = 3.0 / 20.0;
  r.a[6][0] = 29443841.0 / 614563906.0;
  r.a[6][3] = 77736538.0 / 692538347.0;
  r.a[6][4] = -28693883.0 / 1125000000.0;
  r.a[6][5] = 23124283.0 / 1800000000.0;
  r.a[7][0] = 16016141.0 / 946692911.0;
  r.a[7][3] = 61564180.0 / 158732637.0;
  r.a[7][4] = 22789713.0 / 633445777.0;
  r.a[7][5] = 545815736.0 / 2771057229.0;
  r.a[7][6] = -180193667.0 / 1043307555.0;
  r.a[8][0] = 39632708.0 / 573591083.0;
  r.a[8][3] = -433636366.0 / 683701615.0;
  r.a[8][4] = -421739975.0 / 2616292301.0;
  r.a[8][5] = 100302831.0 / 723423059.0;
  r.a[8][6] = 790204164.0 / 839813087.0;
  r.a[8][7] = 800635310.0 / 3783071287.0;
  r.a[9][0] = 246121993.0 / 1340847787.0;
  r.a[9][3] = -37695042795.0 / 15268766246.0;
  r.a[9][4] = -309121744.0 / 1061227803.0;
  r.a[9][5] = -12992083.0 / 490766935.0;
  r.a[9][6] = 6005943493.0 / 2108947869.0;
  r.a[9][7] = 393006217.0 / 1396673457.0;
  r.a[9][8] = 123872331.0 / 1001029789.0;
  r.a[10][0] = -1028468189.0 / 846180014.0;
  r.a[10][3] = 8478235783.0 / 508512852.0;
  r.a[10][4] = 1311729495.0 / 1432422823.0;
  r.a[10][5] = -10304129995.0 / 1701304382.0;
  r.a[10][6] = -48777925059.0 / 3047939560.0;
  r.a[10][7] = 15336726248.0 / 1032824649.0;
  r.a[10][8] = -45442868181.0 / 3398467696.0;
  r.a[10][9] = 3065993473.0 / 597172653.0;
  r.a[11][0] = 185892177.0 / 718116043.0;
  r.a[11][3] = -3185094517.0 / 667107341.0;
  r.a[11][4] = -477755414.0 / 1098053517.0;
  r.a[11][5] = -703635378.0 / 230739211.0;
  r.a[11][6] = 5731566787.0 / 1027545527.0;
  r.a[11][7] = 5232866602.0 / 850066563.0;
  r.a[11][8] = -4093664535.0 / 808688257.0;
  r.a[11][9] = 3962137247.0 / 1805957418.0;
  r.a[11][10] = 65686358.0 / 487910083.0;
  r.a[12][0] = 403863854.0 / 491063109.0;
  r.a[12][3] = -5068492393.0 / 434740067.0;
  r.a[12][4] = -411421997.0 / 543043805.0;
  r.a[12][5] = 652783627.0 / 914296604.0;
  r.a[12][6] = 11173962825.0 / 925320556.0;
  r.a[12][7] = -13158990841.0 / 6184727034.0;
  r.a[12][8] = 3936647629.0 / 1978049680.0;
  r.a[12][9] = -160528059.0 / 685178525.0;
  r.a[12][10] = 248638103.0 / 1413531060.0;
  // Here b is a row of its own and not a copy of the last row of a, so step has to form the new
  // solution separately after all thirteen stages.
  const double b[] = {14005451.0 / 335480064.0, 0, 0, 0, 0, -59238493.0 / 1068277825.0,
                      181606767.0 / 758867731.0, 561292985.0 / 797845732.0,
                      -1041891430.0 / 1371343529.0, 760417239.0 / 1151165299.0,
                      118820643.0 / 751138087.0, -528747749.0 / 2220607170.0, 1.0 / 4.0};
  const double bhat[] = {13451932.0 / 455176623.0, 0, 0, 0, 0, -808719846.0 / 976000145.0,
                         1757004468.0 / 5645159321.0, 656045339.0 / 265891186.0,
                         -3867574721.0 / 1518517206.0, 465885868.0 / 322736535.0,
                         53011238.0 / 667516719.0, 2.0 / 45.0, 0.0};
  std::memcpy(r.b, b, sizeof b);
  std::memcpy(r.bhat, bhat, sizeof bhat);
  // Nine stage vectors: the second and third stages are needed only by the next stage, the
  // fourth and fifth not after the last stage's argument.
  const int ptr[] = {0, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0};
  // Entry i is the slot of stage i, counted in vectors of neq values; entry 0 is unused because
  // the first derivative lives in yp. Stage 3 may overwrite stage 1 and stage 4 may overwrite
  // stage 2, since no later row refers to the old ones. Stage 12 takes over the slot of stage 3,
  // whose weights in b and bhat are zero. A new nonzero coefficient in those columns would read
  // the wrong stage.
  std::memcpy(r.ptr, ptr, sizeof ptr);
  r.interpolationDegree = 0;
  r.interpolationAvailable = 0;
}

// The closest two distinct nodes of the pair in r.
double closestNodes(const JorvakRkcom4Record& r) {
  double cdiff = 1.0;
  // Every pair is compared because the nodes need not ascend: in the (7,8) pair c[6] = 0.1475
  // follows c[5] = 0.375, and its nearest neighbour is c[3] = 0.125. The results are 0.25, 1/18
  // and 0.0225 for methods 1, 2 and 3.
  for (int i = 0; i < r.nstage; ++i)
    for (int j = i + 1; j < r.nstage; ++j) {
      const double d = std::fabs(r.c[i] - r.c[j]);
      if (d > 0.0 && d < cdiff) cdiff = d;
    }
  return cdiff;
}

void loadPair(JorvakRkcom4Record& r, int method) {
  // Clearing first is essential: the pair functions skip zero entries, so coefficients of a
  // previously loaded pair would otherwise survive. A method outside 1 to 3 leaves nstage at 0.
  std::memset(&r, 0, sizeof r);
  r.method = method;
  if (method == 1) pair23(r);
  if (method == 2) pair45(r);
  if (method == 3) pair78(r);
}

// About 2^-53, half the spacing of doubles just above 1; the next constant is about the smallest
// normal double.
constexpr double machineEpsilon = 1.11e-16;
constexpr double smallestPositive = 2.23e-308;

// Appends coefficient c of stage j, dropping zeros so that combine spends no work on them and
// never reads a slot that a later stage has reused.
void addTerm(Terms& t, int j, double c) {
  if (c == 0.0) return;
  t.j[t.n] = j;
  t.c[t.n++] = c;
}

// Turns the coefficient tables into short lists of (stage, coefficient), which step hands to
// combine. Stages are added in ascending order, and that fixes the order of summation and hence
// the rounding.
void listTerms(const JorvakRkcom4Record& r, PairTerms& terms) {
  // Start from empty lists, or the terms of a newly selected method would be appended to the old
  // ones.
  terms = PairTerms();
  for (int i = 1; i < r.nstage; ++i)
    for (int j = 0; j < i; ++j) addTerm(terms.stage[i], j, r.a[i][j]);
  for (int j = 0; j < r.nstage; ++j) {
    addTerm(terms.propagated, j, r.b[j]);
    // Scaled by h, these terms give the difference between the two solutions of the pair directly,
    // without forming the second solution.
    addTerm(terms.estimate, j, r.b[j] - r.bhat[j]);
  }
  if (r.method == 2) {
    addTerm(terms.second, 0, r.e[0]);
    for (int j = 2; j <= 5; ++j) addTerm(terms.second, j, r.e[j]);
  }
}

}  // namespace

// Belongs to the pair in rkcom4_ and is refilled together with it by methodConstants; step reads
// both and relies on their agreement.
PairTerms pairTerms;

// Selects a method, which must be 1, 2 or 3 because method - 1 indexes the tables below.
// machineConstants has to run first, since toosml is derived from rkcom7_.rndoff.
void methodConstants(int method) {
  JorvakRkcom4Record& r = rkcom4_;
  JorvakRkcom5Record& p = rkcom5_;
  loadPair(r, method);
  listTerms(r, pairTerms);
  // The first two pairs keep each stage after the first in a slot of its own; the (7,8) pair
  // brings its own sharing table.
  if (method != 3)
    for (int i = 1; i < r.nstage; ++i) r.ptr[i] = i - 1;
  // Method       cost order stages-v  radius wedge tries  secondary
  const int order[] = {2, 4, 7};
  const double cost[] = {3, 7, 13};
  const double stbrad[] = {2.3, 3.9, 5.2};
  const double tanang[] = {8.9, 5.2, 11.0};
  const int nsec[] = {3, 2, 2};
  const int m = method - 1;
  p.order = order[m];
  // Gives 1/3, 1/5 and 1/8 for the three methods.
  p.expon = 1.0 / (order[m] + 1.0);
  p.cost = cost[m];
  p.safety = 0.8;
  p.stbrad = stbrad[m];
  p.tanang = tanang[m];
  p.rs = 2.0;
  p.rs1 = 0.5;
  p.rs2 = 4.0;
  p.rs3 = 8.0;
  p.rs4 = 0.125;
  // Tells step that ynew already holds the new solution after the last stage, and lets truerr
  // reuse the last stage as the derivative at the next point.
  p.fsal = method != 3;
  p.lststg = r.nstage;
  // The product is 2.5 times the cost, rounded down and held between 1 and 8: cost 3 gives 7,
  // while costs 7 and 13 both give 8.
  p.maxtry = static_cast<int>(std::fmin(8.0, std::fmax(1.0, std::floor(p.cost * 0.05 * 50.0))));
  // Number of smaller steps into which truerr divides each accepted step.
  p.nsec = nsec[m];
  // Smallest relative step: the rounding level over the closest two distinct nodes.
  p.toosml = rkcom7_.rndoff / closestNodes(r);
}

// Fills the constants that methodConstants, step and truerr read, so it must precede them.
void machineConstants(int) {
  JorvakRkcom7Record& k = rkcom7_;
  k.outch = 6;
  k.mcheps = machineEpsilon;
  k.dwarf = smallestPositive;
  k.rndoff = 10.0 * k.mcheps;
  k.sqrrmc = std::sqrt(k.mcheps);
  k.cubrmc = std::cbrt(k.mcheps);
  // About 1.5e-154, small enough to be negligible yet with a square that is still about the
  // smallest normal double.
  k.tiny = std::sqrt(k.dwarf);
}

double smallestTolerance() { return 10.0 * machineEpsilon; }
double largestTolerance() { return 0.01; }
double smallestThreshold() { return std::sqrt(smallestPositive); }

// Works on a local record, so asking about one method does not disturb the pair selected in
// rkcom4_. For method 1 on the range 0 to 100 the result is 4.44e-15 * 100 = 4.44e-13; when both
// ends are 0 the smallest threshold takes over.
double minimalStep(int method, double t1, double t2) {
  JorvakRkcom4Record r;
  loadPair(r, method);
  const double toosml = 10.0 * machineEpsilon / closestNodes(r);
  return std::fmax(toosml * std::fmax(std::fabs(t1), std::fabs(t2)), smallestThreshold());
}

}  // namespace rksuite
}  // namespace Jorvak
