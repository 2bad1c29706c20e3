#include "analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace analysis {

namespace {

std::vector<double> windowed(const Samples &s, size_t from, size_t to, bool emphasis) {
  to = std::min(to, s.size());
  std::vector<double> x;
  if (to <= from + 1) return x;
  size_t n = to - from;
  x.resize(n);
  for (size_t i = 0; i < n; ++i) {
    double v = s[from + i];
    if (emphasis) v -= 0.97 * (i + from > 0 ? s[from + i - 1] : 0);
    double w = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (n - 1));
    x[i] = v * w;
  }
  return x;
}

// Prediction coefficients a[0..p] (a[0] = 1) by the autocorrelation method.
std::vector<double> lpc(const std::vector<double> &x, int p) {
  std::vector<double> r(p + 1, 0.0);
  for (int k = 0; k <= p; ++k)
    for (size_t i = k; i < x.size(); ++i) r[k] += x[i] * x[i - k];
  std::vector<double> a(p + 1, 0.0), prev;
  a[0] = 1;
  double e = r[0];
  if (e <= 0) return a;
  for (int i = 1; i <= p; ++i) {
    double acc = r[i];
    for (int j = 1; j < i; ++j) acc += a[j] * r[i - j];
    double k = -acc / e;
    prev = a;
    for (int j = 1; j < i; ++j) a[j] = prev[j] + k * prev[i - j];
    a[i] = k;
    e *= (1 - k * k);
    if (e <= 0) break;
  }
  return a;
}

// Roots of z^p + a1 z^(p-1) + ... + ap by simultaneous (Durand-Kerner) iteration.
std::vector<std::complex<double>> roots(const std::vector<double> &a) {
  int p = static_cast<int>(a.size()) - 1;
  std::vector<std::complex<double>> z(p);
  for (int i = 0; i < p; ++i) z[i] = std::polar(0.9, 2 * std::numbers::pi * (i + 0.25) / p);
  auto eval = [&](std::complex<double> x) {
    std::complex<double> v = 1;
    for (int i = 1; i <= p; ++i) v = v * x + a[i];
    return v;
  };
  for (int iter = 0; iter < 500; ++iter) {
    double moved = 0;
    for (int i = 0; i < p; ++i) {
      std::complex<double> d = 1;
      for (int j = 0; j < p; ++j)
        if (j != i) d *= z[i] - z[j];
      if (std::abs(d) < 1e-300) d = 1e-12;
      std::complex<double> step = eval(z[i]) / d;
      z[i] -= step;
      moved = std::max(moved, std::abs(step));
    }
    if (moved < 1e-12) break;
  }
  return z;
}

}  // namespace

double rms(const Samples &s, size_t from, size_t to) {
  to = std::min(to, s.size());
  if (to <= from) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(to - from));
}

std::vector<double> formants(const Samples &s, size_t from, size_t to, int32_t rate) {
  std::vector<double> out;
  auto x = windowed(s, from, to, true);
  if (x.empty()) return out;
  for (auto &z : roots(lpc(x, 18))) {
    if (z.imag() <= 0) continue;
    double f = std::arg(z) * rate / (2 * std::numbers::pi);
    double bw = -std::log(std::abs(z)) * rate / std::numbers::pi;
    if (f > 150 && bw < 600) out.push_back(f);
  }
  std::sort(out.begin(), out.end());
  return out;
}

double band_share(const Samples &s, size_t from, size_t to, int32_t rate, double lo, double hi) {
  auto x = windowed(s, from, to, false);
  if (x.empty()) return 0;
  size_t n = x.size();
  double in = 0, all = 0;
  // A plain DFT over bins up to the Nyquist frequency.
  for (size_t k = 1; k < n / 2; ++k) {
    double f = double(k) * rate / n;
    std::complex<double> acc = 0;
    for (size_t i = 0; i < n; ++i) acc += x[i] * std::polar(1.0, -2 * std::numbers::pi * k * i / n);
    double p = std::norm(acc);
    all += p;
    if (f >= lo && f < hi) in += p;
  }
  return all > 0 ? in / all : 0;
}

double peak_level_db(const Samples &s, size_t from, size_t to, int32_t rate, double lo, double hi) {
  to = std::min(to, s.size());
  const size_t n = static_cast<size_t>(rate) * 3 / 100;
  if (from >= to || to - from < n) return -1e9;
  std::vector<double> window(n);
  for (size_t i = 0; i < n; ++i)
    window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / (n - 1));
  double best = 0;
  for (double f = lo; f <= hi; f += 10) {
    const double w = 2 * std::numbers::pi * f / rate;
    double power = 0;
    int32_t pieces = 0;
    for (size_t at = from; at + n <= to; at += n / 4, ++pieces) {
      double re = 0, im = 0;
      for (size_t i = 0; i < n; ++i) {
        const double x = s[at + i] * window[i];
        re += x * std::cos(w * static_cast<double>(i));
        im -= x * std::sin(w * static_cast<double>(i));
      }
      power += re * re + im * im;
    }
    best = std::max(best, power / pieces);
  }
  return 10 * std::log10(best + 1e-9);
}

double centroid(const Samples &s, size_t from, size_t to, int32_t rate, double lo, double hi) {
  to = std::min(to, s.size());
  if (from + 2 > to) return 0;
  const size_t n = to - from;
  double weighted = 0, total = 0;
  for (double f = lo; f <= hi; f += 25) {
    const double w = 2 * std::numbers::pi * f / rate;
    double re = 0, im = 0;
    for (size_t i = 0; i < n; ++i) {
      const double x = s[from + i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / (n - 1)));
      re += x * std::cos(w * static_cast<double>(i));
      im -= x * std::sin(w * static_cast<double>(i));
    }
    const double p = re * re + im * im;
    weighted += p * f;
    total += p;
  }
  return total > 0 ? weighted / total : 0;
}

double pitch(const Samples &s, size_t from, size_t to, int32_t rate) {
  to = std::min(to, s.size());
  if (to <= from) return 0;
  size_t n = to - from;
  double r0 = 0;
  for (size_t i = from; i < to; ++i) r0 += double(s[i]) * s[i];
  if (r0 <= 0) return 0;
  // The correlation of the stretch with itself `l` samples on, over their
  // overlap, normalized by the energies of the two overlapping parts.
  auto corr = [&](int l) {
    double r = 0, e1 = 0, e2 = 0;
    for (size_t i = from; i + l < to; ++i) {
      r += double(s[i]) * s[i + l];
      e1 += double(s[i]) * s[i];
      e2 += double(s[i + l]) * s[i + l];
    }
    return e1 > 0 && e2 > 0 ? r / std::sqrt(e1 * e2) : 0.0;
  };
  int lo = rate / 250, hi = rate / 60;
  double best = 0;
  int lag = 0;
  for (int l = lo; l <= hi && size_t(l) < n; ++l) {
    double r = corr(l);
    if (r > best) best = r, lag = l;
  }
  if (best <= 0.6) return 0;
  // Two periods can correlate a little better than one (noise, a short
  // window): take half the lag when it nearly ties.
  int half = int(std::lround(lag / 2.0));
  if (half - 1 >= lo && std::max({corr(half - 1), corr(half), corr(half + 1)}) > 0.85 * best) return 2.0 * rate / lag;
  return double(rate) / lag;
}

Samples low_pass(const Samples &s, double hz, int32_t rate) {
  // Two one-pole sections: 12 dB per octave above `hz`.
  const double c = 1 - std::exp(-2 * std::numbers::pi * hz / rate);
  double a = 0, b = 0;
  Samples out(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    a += c * (s[i] - a);
    b += c * (a - b);
    out[i] = static_cast<int16_t>(std::lround(b));
  }
  return out;
}

}  // namespace analysis
