// Sparse LU kernel of the sparse ODEPACK drivers: a minimum degree ordering on the
// quotient graph of M + M^T (odrv_ and md*), a symmetric reordering (sro_), and a
// factorisation P*M*Q = L*D*U without pivoting with its solves (cdrv_, nroc_, nsfc_, nnfc_,
// nnsc_, nntc_). Everything lives in caller storage as integer linked lists; nothing
// allocates and nothing recurses.

#include "kernel/integrators/published/odepack/sparse_internal.h"

using Jorvak::odepack::vec1;

extern "C" {

// ---- Ordering -----------------------------------------------------------------------

void odrv_(const int* n, int* ia, int* ja, double* a, int* p, int* ip, const int* nsp,
           int* isp, const int* path, int* flag) {
  const int nn = *n;
  *flag = 0;
  if (*path < 1 || *path > 5) {
    *flag = 11 * nn + 1;
    return;
  }
  auto IA = vec1(ia);
  auto ISP = vec1(isp);
  if (*path == 1 || *path == 2 || *path == 4) {
    const int m = (*nsp - nn) / 2;
    if (m < nn) {
      *flag = 10 * nn + 1;
      return;
    }
    md_(n, ia, ja, &m, ISP.at(1), ISP.at(m + 1), ISP.at(2 * m + 1), p, ip, ISP.at(1), flag);
    if (*flag != 0) return;
  }
  if (*path >= 2) {
    const int tmp = *nsp + 1 - nn;
    const int q = tmp - (IA(nn + 1) - 1);
    if (q < 1) {
      *flag = 10 * nn + 1;
      return;
    }
    const int dflag = (*path == 4 || *path == 5) ? 1 : 0;
    sro_(n, ip, ia, ja, a, ISP.at(tmp), ISP.at(q), &dflag);
  }
}

void md_(const int* n, const int* ia, const int* ja, const int* max, int* v, int* l, int* head,
         int* last, int* next, int* mark, int* flag) {
  const int nn = *n;
  auto HEAD = vec1(head);
  auto LAST = vec1(last);
  auto NEXT = vec1(next);
  auto MARK = vec1(mark);
  int tag = 0;
  mdi_(n, ia, ja, max, v, l, head, last, next, mark, &tag, flag);
  if (*flag != 0) return;
  int k = 0;
  int dmin = 1;
  while (k < nn) {
    // The vertex of least degree (the last pushed among equals).
    while (dmin <= nn && HEAD(dmin) <= 0) ++dmin;
    if (dmin > nn) break;  // unreachable for a consistent quotient graph
    const int vk = HEAD(dmin);
    HEAD(dmin) = NEXT(vk);
    if (HEAD(dmin) > 0) LAST(HEAD(dmin)) = -dmin;
    // It becomes the element ek of the k-th elimination.
    ++k;
    NEXT(vk) = -k;
    const int ek = vk;
    LAST(ek) = dmin - 1;
    tag += LAST(ek);
    MARK(vk) = tag;
    int tail = 0;
    mdm_(&vk, &tail, v, l, last, next, mark);
    mdp_(&k, &ek, &tail, v, l, head, last, next, mark);
    mdu_(&ek, &dmin, v, l, head, last, next, mark);
  }
  for (int i = 1; i <= nn; ++i) {
    NEXT(i) = -NEXT(i);
    LAST(NEXT(i)) = i;
  }
}

void mdi_(const int* n, const int* ia, const int* ja, const int* max, int* v, int* l,
          int* head, int* last, int* next, int* mark, const int* tag, int* flag) {
  const int nn = *n;
  auto IA = vec1(ia);
  auto JA = vec1(ja);
  auto V = vec1(v);
  auto L = vec1(l);
  auto HEAD = vec1(head);
  auto LAST = vec1(last);
  auto NEXT = vec1(next);
  auto MARK = vec1(mark);
  for (int vi = 1; vi <= nn; ++vi) {
    MARK(vi) = 1;
    L(vi) = 0;
    HEAD(vi) = 0;
  }
  int sfs = nn + 1;
  for (int vi = 1; vi <= nn; ++vi) {
    for (int j = IA(vi); j < IA(vi + 1); ++j) {
      const int vj = JA(j);
      if (vj == vi) continue;
      if (vj < vi) {
        // Entered from the other triangle already?
        bool known = false;
        int lvk = vi;
        const int kmax = MARK(vi) - 1;
        for (int kk = 1; kk <= kmax; ++kk) {
          lvk = L(lvk);
          if (V(lvk) == vj) {
            known = true;
            break;
          }
        }
        if (known) continue;
      }
      if (sfs >= *max) {
        *flag = 9 * nn + vi;
        return;
      }
      MARK(vi) += 1;
      V(sfs) = vj;
      L(sfs) = L(vi);
      L(vi) = sfs;
      ++sfs;
      MARK(vj) += 1;
      V(sfs) = vi;
      L(sfs) = L(vj);
      L(vj) = sfs;
      ++sfs;
    }
  }
  for (int vi = 1; vi <= nn; ++vi) {
    const int dvi = MARK(vi);
    NEXT(vi) = HEAD(dvi);
    HEAD(dvi) = vi;
    LAST(vi) = -dvi;
    if (NEXT(vi) > 0) LAST(NEXT(vi)) = vi;
    MARK(vi) = *tag;
  }
}

void mdm_(const int* vk, int* tail, int* v, int* l, int* last, int* next, int* mark) {
  auto V = vec1(v);
  auto L = vec1(l);
  auto LAST = vec1(last);
  auto NEXT = vec1(next);
  auto MARK = vec1(mark);
  const int tag = MARK(*vk);
  *tail = *vk;
  int ls = L(*vk);
  while (ls != 0) {
    const int lsnext = L(ls);
    const int vs = V(ls);
    if (NEXT(vs) >= 0) {
      // An uneliminated neighbour joins the boundary.
      MARK(vs) = tag;
      L(*tail) = ls;
      *tail = ls;
    } else {
      // An element: its untagged boundary vertices join, and it is absorbed.
      int lb = vs;
      const int blpmax = LAST(vs);
      for (int blp = 1; blp <= blpmax; ++blp) {
        lb = L(lb);
        const int vb = V(lb);
        if (MARK(vb) < tag) {
          MARK(vb) = tag;
          L(*tail) = lb;
          *tail = lb;
        }
      }
      MARK(vs) = tag;
    }
    ls = lsnext;
  }
  L(*tail) = 0;
}

void mdp_(int* k, const int* ek, int* tail, int* v, int* l, int* head, int* last, int* next,
          int* mark) {
  auto V = vec1(v);
  auto L = vec1(l);
  auto HEAD = vec1(head);
  auto LAST = vec1(last);
  auto NEXT = vec1(next);
  auto MARK = vec1(mark);
  const int tag = MARK(*ek);
  int li = *ek;
  const int ilpmax = LAST(*ek);
  for (int ilp = 1; ilp <= ilpmax; ++ilp) {
    const int i = li;
    li = L(i);
    const int vi = V(li);
    // Out of its degree list.
    if (LAST(vi) != 0) {
      if (LAST(vi) > 0)
        NEXT(LAST(vi)) = NEXT(vi);
      else
        HEAD(-LAST(vi)) = NEXT(vi);
      if (NEXT(vi) > 0) LAST(NEXT(vi)) = LAST(vi);
    }
    // Purge the entries of absorbed elements and of members of ek.
    int freed = 0;
    int ri = vi;
    int s = L(vi);
    while (s != 0) {
      const int ls = L(s);
      if (MARK(V(s)) >= tag) {
        freed = s;
        L(ri) = ls;
      } else {
        ri = s;
      }
      s = ls;
    }
    const int first = L(vi);
    if (first == 0) {
      // Interior vertex: numbered at once and dropped from the boundary.
      L(i) = L(li);
      li = i;
      *k += 1;
      NEXT(vi) = -*k;
      LAST(*ek) -= 1;
      continue;
    }
    if (L(first) == 0 && NEXT(V(first)) < 0) {
      const int evi = V(first);
      if (MARK(evi) >= 0) {
        // Prototype of evi: moved to the end of the boundary list.
        LAST(vi) = evi;
        MARK(evi) = -1;
        L(*tail) = li;
        *tail = li;
        L(i) = L(li);
        li = i;
      } else {
        // Duplicate of the prototype.
        LAST(vi) = 0;
        MARK(evi) -= 1;
      }
    } else {
      LAST(vi) = -*ek;
    }
    if (freed != 0) {
      V(freed) = *ek;
      L(freed) = L(vi);
      L(vi) = freed;
    }
  }
  L(*tail) = 0;
}

void mdu_(const int* ek, int* dmin, int* v, int* l, int* head, int* last, int* next, int* mark) {
  auto V = vec1(v);
  auto L = vec1(l);
  auto HEAD = vec1(head);
  auto LAST = vec1(last);
  auto NEXT = vec1(next);
  auto MARK = vec1(mark);
  int tag = MARK(*ek) - LAST(*ek);
  int i = *ek;
  const int ilpmax = LAST(*ek);
  for (int ilp = 1; ilp <= ilpmax; ++ilp) {
    i = L(i);
    const int vi = V(i);
    int dvi = 0;
    if (LAST(vi) < 0) {
      ++tag;
      dvi = LAST(*ek);
      bool outmatched = false;
      int s = L(L(vi));  // after its first entry, ek
      while (s != 0) {
        const int vs = V(s);
        if (NEXT(vs) >= 0) {
          MARK(vs) = tag;
          ++dvi;
        } else if (MARK(vs) < 0) {
          // Covered by the overlap of a prototype's element.
          LAST(vi) = 0;
          MARK(vs) -= 1;
          for (int s2 = L(s); s2 != 0; s2 = L(s2)) {
            if (MARK(V(s2)) < 0) MARK(V(s2)) -= 1;
          }
          outmatched = true;
          break;
        } else {
          int b = vs;
          const int blpmax = LAST(vs);
          for (int blp = 1; blp <= blpmax; ++blp) {
            b = L(b);
            const int vb = V(b);
            if (MARK(vb) < tag) {
              MARK(vb) = tag;
              ++dvi;
            }
          }
        }
        s = L(s);
      }
      if (outmatched) continue;
    } else if (LAST(vi) > 0) {
      const int evi = LAST(vi);
      dvi = LAST(*ek) + LAST(evi) + MARK(evi);
      MARK(evi) = 0;
    } else {
      continue;
    }
    const int vinext = HEAD(dvi);
    HEAD(dvi) = vi;
    LAST(vi) = -dvi;
    NEXT(vi) = vinext;
    if (vinext > 0) LAST(vinext) = vi;
    if (dvi < *dmin) *dmin = dvi;
  }
}

void sro_(const int* n, const int* ip, int* ia, int* ja, double* a, int* q, int* r,
          const int* dflag) {
  const int nn = *n;
  auto IP = vec1(ip);
  auto IA = vec1(ia);
  auto JA = vec1(ja);
  auto A = vec1(a);
  auto Q = vec1(q);
  auto R = vec1(r);
  // Each entry goes to the row of whichever index comes first in the new order.
  for (int i = 1; i <= nn; ++i) Q(i) = 0;
  for (int i = 1; i <= nn; ++i) {
    for (int j = IA(i); j < IA(i + 1); ++j) {
      const int k = JA(j);
      if (IP(k) < IP(i)) {
        JA(j) = i;
        R(j) = k;
      } else {
        R(j) = i;
      }
      Q(R(j)) += 1;
    }
  }
  for (int i = 1; i <= nn; ++i) {
    IA(i + 1) = IA(i) + Q(i);
    Q(i) = IA(i + 1);
  }
  // Target positions, filled from the back; a row's first diagonal entry met goes to
  // its front when asked (its row marked by a negative fill pointer).
  for (int j = IA(nn + 1) - 1; j >= IA(1); --j) {
    const int i = R(j);
    if (*dflag != 0 && JA(j) == i && Q(i) > 0) {
      R(j) = IA(i);
      Q(i) = -Q(i);
    } else if (Q(i) < 0) {
      Q(i) += 1;
      R(j) = -Q(i);
    } else {
      Q(i) -= 1;
      R(j) = Q(i);
    }
  }
  // Permute in place along the cycles.
  for (int j = IA(1); j < IA(nn + 1); ++j) {
    while (R(j) != j) {
      const int k = R(j);
      const int jak = JA(k);
      JA(k) = JA(j);
      JA(j) = jak;
      const double ak = A(k);
      A(k) = A(j);
      A(j) = ak;
      R(j) = R(k);
      R(k) = k;
    }
  }
}

// ---- Factorisation and solves -----------------------------------------------------

void cdrv_(const int* n, int* r, const int* c, const int* ic, const int* ia, int* ja,
           double* a, const double* b, double* z, const int* nsp, int* isp, double* rsp,
           int* esp, const int* path, int* flag) {
  const int nn = *n;
  const int p = *path;
  if (p < 1 || p > 5) {
    *flag = 11 * nn + 1;
    return;
  }
  auto ISP = vec1(isp);
  auto RSP = vec1(rsp);
  auto C = vec1(c);
  // Integer layout of the area.
  const int il = 1;
  const int ijl = il + (nn + 1);
  const int iu = ijl + nn;
  const int iju = iu + (nn + 1);
  const int irl = iju + nn;
  const int jrl = irl + nn;
  const int jl = jrl + nn;
  if (p == 1 || p == 5) {
    *flag = 0;
    const int avail = 2 * *nsp - 12 * nn - 3;
    const int jlmax = avail / 2;
    const int q = jl + jlmax;
    const int ira = q + (nn + 1);
    const int jra = ira + nn;
    const int irac = jra + nn;
    const int iru = irac + nn;
    const int jru = iru + nn;
    const int jutmp = jru + nn;
    const int jumax = avail - jlmax;
    *esp = jlmax;
    if (jlmax <= 0 || jumax <= 0) {
      *flag = 10 * nn + 1;
      return;
    }
    bool identity = true;
    for (int i = 1; i <= nn; ++i) {
      if (C(i) != i) {
        identity = false;
        break;
      }
    }
    if (!identity) {
      const int ar = *nsp + 1 - nn;
      nroc_(n, ic, ia, ja, a, ISP.at(il), RSP.at(ar), ISP.at(iu), flag);
      if (*flag != 0) return;
    }
    nsfc_(n, r, ic, ia, ja, &jlmax, ISP.at(il), ISP.at(jl), ISP.at(ijl), &jumax, ISP.at(iu),
          ISP.at(jutmp), ISP.at(iju), ISP.at(q), ISP.at(ira), ISP.at(jra), ISP.at(irac),
          ISP.at(irl), ISP.at(jrl), ISP.at(iru), ISP.at(jru), flag);
    if (*flag != 0) return;
    // The U index list follows the L index list directly.
    const int lused = ISP(ijl + nn - 1);
    const int uused = ISP(iju + nn - 1);
    for (int j = 0; j < uused; ++j) ISP(jl + lused + j) = ISP(jutmp + j);
  }
  const int lused = ISP(ijl + nn - 1);
  const int uused = ISP(iju + nn - 1);
  const int ju = jl + lused;
  const int l = (jl + lused + uused) / 2 + 1;
  const int lmax = ISP(il + nn) - 1;
  const int d = l + lmax;
  const int u = d + nn;
  const int row = *nsp + 1 - nn;
  const int tmp = row - nn;
  const int umax = tmp - u;
  *esp = umax - (ISP(iu + nn) - 1);
  if (p == 1 || p == 2) {
    if (p == 2) *flag = 0;
    if (umax < 0) {
      *flag = 10 * nn + 1;
      return;
    }
    nnfc_(n, r, c, ic, ia, ja, a, z, b, &lmax, ISP.at(il), ISP.at(jl), ISP.at(ijl), RSP.at(l),
          RSP.at(d), &umax, ISP.at(iu), ISP.at(ju), ISP.at(iju), RSP.at(u), RSP.at(row),
          RSP.at(tmp), ISP.at(irl), ISP.at(jrl), flag);
  } else if (p == 3) {
    nnsc_(n, r, c, ISP.at(il), ISP.at(jl), ISP.at(ijl), RSP.at(l), RSP.at(d), ISP.at(iu),
          ISP.at(ju), ISP.at(iju), RSP.at(u), z, b, RSP.at(tmp));
  } else if (p == 4) {
    nntc_(n, r, c, ISP.at(il), ISP.at(jl), ISP.at(ijl), RSP.at(l), RSP.at(d), ISP.at(iu),
          ISP.at(ju), ISP.at(iju), RSP.at(u), z, b, RSP.at(tmp));
  }
}

void nroc_(const int* n, const int* ic, const int* ia, int* ja, double* a, int* jar,
           double* ar, int* p, int* flag) {
  const int nn = *n;
  auto IC = vec1(ic);
  auto IA = vec1(ia);
  auto JA = vec1(ja);
  auto A = vec1(a);
  auto JAR = vec1(jar);
  auto AR = vec1(ar);
  auto P = vec1(p);
  for (int k = 1; k <= nn; ++k) {
    const int jmin = IA(k);
    const int jmax = IA(k + 1) - 1;
    if (jmin > jmax) continue;
    // Sorted insertion by new column into a list anchored at n+1.
    P(nn + 1) = nn + 1;
    for (int j = jmin; j <= jmax; ++j) {
      const int newj = IC(JA(j));
      int i = nn + 1;
      while (P(i) < newj) i = P(i);
      if (P(i) == newj) {
        *flag = nn + k;
        return;
      }
      P(newj) = P(i);
      P(i) = newj;
      JAR(newj) = JA(j);
      AR(newj) = A(j);
    }
    int i = nn + 1;
    for (int j = jmin; j <= jmax; ++j) {
      i = P(i);
      JA(j) = JAR(i);
      A(j) = AR(i);
    }
  }
  *flag = 0;
}

namespace {

// Stores a new index list (the merge list q after k, c indices) into the compressed list
// idx (capacity cap, `used` entries so far), sharing storage where the rules allow it.
// lastStart is the start of the most recently written list (0 when none); shareStart the
// start of the longest merged part's remaining list when it holds exactly the new list
// (0 otherwise). Returns the start chosen, or 0 on overflow.
int store_index_list(Jorvak::odepack::Vec1<int> Q, int k, int nn, int c, int shareStart,
                     Jorvak::odepack::Vec1<int> idx, int cap, int& used, int& lastStart) {
  if (c == 0) return used + 1;
  if (shareStart != 0) return shareStart;
  const int first = Q(k);
  if (lastStart != 0) {
    int j = lastStart;
    while (j <= used && idx(j) < first) ++j;
    if (j <= used && idx(j) == first) {
      // Compare the new list with the stored indices from j on.
      int pos = j;
      int m = first;
      while (m != nn + 1 && pos <= used && idx(pos) == m) {
        m = Q(m);
        ++pos;
      }
      if (m == nn + 1) return j;  // contained
      if (pos > used) {
        // The stored list ran out with all indices equal: extend it from j on.
        if (j + c - 1 > cap) return 0;
        for (; m != nn + 1; m = Q(m)) idx(pos++) = m;
        used = j + c - 1;
        lastStart = j;
        return j;
      }
    }
  }
  if (used + c > cap) return 0;
  const int start = used + 1;
  int pos = start;
  for (int m = first; m != nn + 1; m = Q(m)) idx(pos++) = m;
  used += c;
  lastStart = start;
  return start;
}

}  // namespace

void nsfc_(const int* n, int* r, const int* ic, const int* ia, const int* ja,
           const int* jlmax, int* il, int* jl, int* ijl, const int* jumax, int* iu, int* ju,
           int* iju, int* q, int* ira, int* jra, int* irac, int* irl, int* jrl, int* iru,
           int* jru, int* flag) {
  const int nn = *n;
  const int np1 = nn + 1;
  auto R = vec1(r);
  auto IC = vec1(ic);
  auto IA = vec1(ia);
  auto JA = vec1(ja);
  auto IL = vec1(il);
  auto JL = vec1(jl);
  auto IJL = vec1(ijl);
  auto IU = vec1(iu);
  auto JU = vec1(ju);
  auto IJU = vec1(iju);
  auto Q = vec1(q);
  auto IRA = vec1(ira);
  auto JRA = vec1(jra);
  auto IRAC = vec1(irac);
  auto IRL = vec1(irl);
  auto JRL = vec1(jrl);
  auto IRU = vec1(iru);
  auto JRU = vec1(jru);

  IL(1) = 1;
  IU(1) = 1;
  int lused = 0, uused = 0;
  int llast = 0, ulast = 0;
  for (int k = 1; k <= nn; ++k) {
    IRAC(k) = 0;
    JRL(k) = 0;
    JRU(k) = 0;
  }
  for (int k = 1; k <= nn; ++k) {
    const int rk = R(k);
    const int iak = IA(rk);
    if (iak >= IA(rk + 1)) {
      *flag = nn + rk;
      return;
    }
    const int col = IC(JA(iak));
    if (col > k) {
      *flag = 5 * nn + k;
      return;
    }
    IRA(k) = iak;
    JRA(k) = IRAC(col);
    IRAC(col) = k;
  }

  // Insert index m into the sorted merge list after position *from; returns true when
  // it was already present.
  auto merge_in = [&](int& from, int m) {
    if (from == m) return true;
    while (Q(from) < m) from = Q(from);
    if (Q(from) == m) {
      from = m;
      return true;
    }
    Q(m) = Q(from);
    Q(from) = m;
    from = m;
    return false;
  };
  auto count_after = [&](int k) {
    int c = 0;
    for (int m = Q(k); m != np1; m = Q(m)) ++c;
    return c;
  };

  for (int k = 1; k <= nn; ++k) {
    // -- Column k of L: rows on the column list of k, merged with L columns of the
    //    pivots whose U rows reach k.
    Q(np1) = np1;
    for (int m = IRAC(k); m != 0; m = JRA(m)) {
      int from = np1;
      merge_in(from, m);
    }
    int lmax = 0, lbest = 0;
    for (int i = JRU(k); i != 0; i = JRU(i)) {
      const int jmin = IRL(i);
      const int jmax = IJL(i) + IL(i + 1) - IL(i) - 1;
      if (jmin > jmax) continue;
      int len = jmax - jmin + 1;
      if (JL(jmin) == k) {
        --len;
        R(i) = -R(i);  // pruned after this step
      }
      if (len > lmax) {
        lmax = len;
        lbest = i;
      }
      int from = np1;
      for (int j = jmin; j <= jmax; ++j) merge_in(from, JL(j));
    }
    if (Q(np1) != k) {
      *flag = 5 * nn + k;
      return;
    }
    {
      const int c = count_after(k);
      int share = 0;
      if (c > 0 && lmax == c) {
        share = IRL(lbest);
        if (JL(share) == k) ++share;
      }
      const int start = store_index_list(Q, k, nn, c, share, JL, *jlmax, lused, llast);
      if (start == 0) {
        *flag = 3 * nn + k;
        return;
      }
      IJL(k) = start;
      IRL(k) = start;
      IL(k + 1) = IL(k) + c;
    }

    // -- Row k of U: the rest of matrix row k, merged with U rows of the pivots whose L
    //    columns reach k.
    Q(np1) = np1;
    {
      const int rk = R(k);
      int from = np1;
      for (int j = IRA(k); j < IA(rk + 1); ++j) {
        if (merge_in(from, IC(JA(j)))) {
          *flag = 2 * nn + rk;
          return;
        }
      }
    }
    int umax = 0, ubest = 0;
    for (int i = JRL(k); i != 0;) {
      const int inext = JRL(i);
      const int jmin = IRU(i);
      const int jmax = IJU(i) + IU(i + 1) - IU(i) - 1;
      if (jmin <= jmax) {
        int len = jmax - jmin + 1;
        if (JU(jmin) == k) {
          --len;
        } else {
          // L(k, i) leaves the chain of k for the next index of column i.
          IRL(i) += 1;
          const int lend = IJL(i) + IL(i + 1) - IL(i) - 1;
          if (IRL(i) <= lend) {
            const int m = JL(IRL(i));
            JRL(i) = JRL(m);
            JRL(m) = i;
          }
        }
        if (len > umax) {
          umax = len;
          ubest = i;
        }
        int from = np1;
        for (int j = jmin; j <= jmax; ++j) merge_in(from, JU(j));
      }
      i = inext;
    }
    if (IL(k + 1) > IL(k)) {
      const int m = JL(IJL(k));
      JRL(k) = JRL(m);
      JRL(m) = k;
    }
    if (Q(np1) != k) {
      *flag = 5 * nn + k;
      return;
    }
    {
      const int c = count_after(k);
      int share = 0;
      if (c > 0 && umax == c) {
        share = IRU(ubest);
        if (JU(share) == k) ++share;
      }
      const int start = store_index_list(Q, k, nn, c, share, JU, *jumax, uused, ulast);
      if (start == 0) {
        *flag = 6 * nn + k;
        return;
      }
      IJU(k) = start;
      IRU(k) = start;
      IU(k + 1) = IU(k) + c;
    }

    // -- U-link chains: k joins the chain of its first U index; the pivots of k's chain
    //    move on (or are pruned).
    {
      int i = JRU(k);
      if (IU(k + 1) > IU(k)) {
        const int m = JU(IJU(k));
        JRU(k) = JRU(m);
        JRU(m) = k;
      }
      while (i != 0) {
        const int inext = JRU(i);
        IRU(i) += 1;
        if (R(i) < 0) {
          R(i) = -R(i);
        } else {
          const int uend = IJU(i) + IU(i + 1) - IU(i) - 1;
          if (IRU(i) <= uend) {
            const int m = JU(IRU(i));
            JRU(i) = JRU(m);
            JRU(m) = i;
          }
        }
        i = inext;
      }
    }

    // -- Matrix rows on the column list of k move to their next entry.
    for (int m = IRAC(k); m != 0;) {
      const int mnext = JRA(m);
      IRA(m) += 1;
      if (IRA(m) < IA(R(m) + 1)) {
        const int col = IC(JA(IRA(m)));
        if (col <= m) {
          JRA(m) = IRAC(col);
          IRAC(col) = m;
        }
      }
      m = mnext;
    }
  }
  IJL(nn) = lused;
  IJU(nn) = uused;
  *flag = 0;
}

void nnfc_(const int* n, const int* r, const int* c, const int* ic, const int* ia,
           const int* ja, const double* a, double* z, const double* b, const int* lmax,
           const int* il, const int* jl, const int* ijl, double* l, double* d,
           const int* umax, const int* iu, const int* ju, const int* iju, double* u,
           double* row, double* tmp, int* irl, int* jrl, int* flag) {
  const int nn = *n;
  auto R = vec1(r);
  auto C = vec1(c);
  auto IC = vec1(ic);
  auto IA = vec1(ia);
  auto JA = vec1(ja);
  auto A = vec1(a);
  auto Z = vec1(z);
  auto B = vec1(b);
  auto IL = vec1(il);
  auto JL = vec1(jl);
  auto IJL = vec1(ijl);
  auto L = vec1(l);
  auto D = vec1(d);
  auto IU = vec1(iu);
  auto JU = vec1(ju);
  auto IJU = vec1(iju);
  auto U = vec1(u);
  auto ROW = vec1(row);
  auto TMP = vec1(tmp);
  auto IRL = vec1(irl);
  auto JRL = vec1(jrl);
  if (IL(nn + 1) - 1 > *lmax) {
    *flag = 4 * nn + 1;
    return;
  }
  if (IU(nn + 1) - 1 > *umax) {
    *flag = 7 * nn + 1;
    return;
  }
  for (int k = 1; k <= nn; ++k) {
    IRL(k) = IL(k);
    JRL(k) = 0;
  }
  for (int k = 1; k <= nn; ++k) {
    // The pivots i with L(k, i) != 0, reversed into increasing order.
    ROW(k) = 0.0;
    int i1 = 0;
    for (int i = JRL(k); i != 0;) {
      const int i2 = JRL(i);
      JRL(i) = i1;
      i1 = i;
      ROW(i) = 0.0;
      i = i2;
    }
    const int ujmin = IU(k), ujmax = IU(k + 1) - 1;
    const int ujoff = IJU(k) - IU(k);
    for (int j = ujmin; j <= ujmax; ++j) ROW(JU(j + ujoff)) = 0.0;
    const int rk = R(k);
    for (int j = IA(rk); j < IA(rk + 1); ++j) ROW(IC(JA(j))) = A(j);
    double sum = B(rk);
    for (int i = i1; i != 0; i = JRL(i)) {
      const double lki = ROW(i);
      L(IRL(i)) = lki;
      sum -= lki * TMP(i);
      const int off = IJU(i) - IU(i);
      for (int j = IU(i); j < IU(i + 1); ++j) ROW(JU(j + off)) -= lki * U(j);
    }
    if (ROW(k) == 0.0) {
      *flag = 8 * nn + k;
      return;
    }
    const double dk = 1.0 / ROW(k);
    D(k) = dk;
    TMP(k) = sum * dk;
    if (k < nn) {
      for (int j = ujmin; j <= ujmax; ++j) U(j) = ROW(JU(j + ujoff)) * dk;
    }
    // Each pivot moves to the chain of its next row index (chains kept decreasing).
    for (int i = i1; i != 0;) {
      const int inext = JRL(i);
      IRL(i) += 1;
      if (IRL(i) < IL(i + 1)) {
        const int m = JL(IRL(i) - IL(i) + IJL(i));
        int prev = m;
        while (JRL(prev) != 0 && JRL(prev) > i) prev = JRL(prev);
        JRL(i) = JRL(prev);
        JRL(prev) = i;
      }
      i = inext;
    }
    if (IL(k) < IL(k + 1)) {
      const int m = JL(IJL(k));
      JRL(k) = JRL(m);
      JRL(m) = k;
    }
  }
  // Back substitution with U.
  for (int k = nn; k >= 1; --k) {
    double sum = TMP(k);
    const int off = IJU(k) - IU(k);
    for (int j = IU(k); j < IU(k + 1); ++j) sum -= U(j) * TMP(JU(j + off));
    TMP(k) = sum;
    Z(C(k)) = sum;
  }
  *flag = 0;
}

void nnsc_(const int* n, const int* r, const int* c, const int* il, const int* jl,
           const int* ijl, const double* l, const double* d, const int* iu, const int* ju,
           const int* iju, const double* u, double* z, const double* b, double* tmp) {
  const int nn = *n;
  auto R = vec1(r);
  auto C = vec1(c);
  auto IL = vec1(il);
  auto JL = vec1(jl);
  auto IJL = vec1(ijl);
  auto L = vec1(l);
  auto D = vec1(d);
  auto IU = vec1(iu);
  auto JU = vec1(ju);
  auto IJU = vec1(iju);
  auto U = vec1(u);
  auto Z = vec1(z);
  auto B = vec1(b);
  auto TMP = vec1(tmp);
  for (int k = 1; k <= nn; ++k) TMP(k) = B(R(k));
  for (int k = 1; k <= nn; ++k) {
    const double tk = TMP(k) * D(k);
    TMP(k) = tk;
    const int off = IJL(k) - IL(k);
    for (int j = IL(k); j < IL(k + 1); ++j) TMP(JL(j + off)) -= L(j) * tk;
  }
  for (int k = nn; k >= 1; --k) {
    double sum = TMP(k);
    const int off = IJU(k) - IU(k);
    for (int j = IU(k); j < IU(k + 1); ++j) sum -= U(j) * TMP(JU(j + off));
    TMP(k) = sum;
    Z(C(k)) = sum;
  }
}

void nntc_(const int* n, const int* r, const int* c, const int* il, const int* jl,
           const int* ijl, const double* l, const double* d, const int* iu, const int* ju,
           const int* iju, const double* u, double* z, const double* b, double* tmp) {
  const int nn = *n;
  auto R = vec1(r);
  auto C = vec1(c);
  auto IL = vec1(il);
  auto JL = vec1(jl);
  auto IJL = vec1(ijl);
  auto L = vec1(l);
  auto D = vec1(d);
  auto IU = vec1(iu);
  auto JU = vec1(ju);
  auto IJU = vec1(iju);
  auto U = vec1(u);
  auto Z = vec1(z);
  auto B = vec1(b);
  auto TMP = vec1(tmp);
  for (int k = 1; k <= nn; ++k) TMP(k) = B(C(k));
  for (int k = 1; k <= nn; ++k) {
    const double tk = TMP(k);
    const int off = IJU(k) - IU(k);
    for (int j = IU(k); j < IU(k + 1); ++j) TMP(JU(j + off)) -= U(j) * tk;
  }
  for (int k = nn; k >= 1; --k) {
    double sum = TMP(k);
    const int off = IJL(k) - IL(k);
    for (int j = IL(k); j < IL(k + 1); ++j) sum -= L(j) * TMP(JL(j + off));
    TMP(k) = sum * D(k);
    Z(R(k)) = TMP(k);
  }
}

}  // extern "C"
