// Message output and machine constants of the ODEPACK family.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace {

// Process-wide message settings: the unit (-1 until first use) and the print switch.
int g_message_unit = -1;
int g_print_switch = 1;

// Unit 0 is standard error; unit 6 and every other unit are standard output.
std::FILE* unit_stream(int unit) { return unit == 0 ? stderr : stdout; }

// Integer in a field of 10 characters, right-aligned; 10 asterisks when too wide.
void format_i10(int value, char* out) {
  char buf[32];
  int len = std::snprintf(buf, sizeof buf, "%d", value);
  if (len > 10) {
    std::memset(out, '*', 10);
  } else {
    std::memset(out, ' ', 10 - len);
    std::memcpy(out + 10 - len, buf, len);
  }
  out[10] = '\0';
}

// Real in a field of 21 characters, right-aligned: [-]0.<13 digits>D<sign><2 digits>,
// or, for an exponent of magnitude above 99, [-]0.<13 digits><sign><3 digits>.
void format_d21_13(double value, char* out) {
  char body[40];
  if (std::isnan(value)) {
    std::snprintf(body, sizeof body, "NaN");
  } else if (std::isinf(value)) {
    std::snprintf(body, sizeof body, "%s", value < 0 ? "-Infinity" : "Infinity");
  } else {
    // d.dddddddddddde+XX: 13 significant digits, correctly rounded.
    char sci[40];
    std::snprintf(sci, sizeof sci, "%.12e", std::fabs(value));
    char digits[14];
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci + 2, 12);
    digits[13] = '\0';
    int exponent = std::atoi(std::strchr(sci, 'e') + 1);
    if (value != 0.0) exponent += 1;  // 0.d... form; zero keeps exponent 0
    const char* sign = std::signbit(value) && value != 0.0 ? "-" : "";
    char exp_sign = exponent < 0 ? '-' : '+';
    int exp_abs = exponent < 0 ? -exponent : exponent;
    if (exp_abs > 99) {
      std::snprintf(body, sizeof body, "%s0.%s%c%03d", sign, digits, exp_sign, exp_abs);
    } else {
      std::snprintf(body, sizeof body, "%s0.%sD%c%02d", sign, digits, exp_sign, exp_abs);
    }
  }
  int len = static_cast<int>(std::strlen(body));
  std::memset(out, ' ', 21 - len);
  std::memcpy(out + 21 - len, body, len);
  out[21] = '\0';
}

}  // namespace

extern "C" {

int iumach_() { return 6; }

void dumsum_(const double* a, const double* b, double* c) { *c = *a + *b; }

double dumach_() {
  // Halve u until 1 + u rounds to 1; the sum goes through memory (dumsum_) so
  // that no wider register precision can enter.
  volatile double u = 1.0;
  volatile double comp;
  const double one = 1.0;
  do {
    u = u * 0.5;
    double uu = u;
    double c;
    dumsum_(&one, &uu, &c);
    comp = c;
  } while (comp != 1.0);
  return u * 2.0;
}

int jorvak_ixsav_(const int* ipar, const int* ivalue, const int* iset) {
  int result = 0;
  if (*ipar == 1) {
    if (g_message_unit == -1) g_message_unit = iumach_();
    result = g_message_unit;
    if (*iset) g_message_unit = *ivalue;
  } else if (*ipar == 2) {
    result = g_print_switch;
    if (*iset) g_print_switch = *ivalue;
  }
  return result;
}

void jorvak_xsetf_(const int* mflag) {
  if (*mflag == 0 || *mflag == 1) {
    const int sel = 2, set = 1;
    jorvak_ixsav_(&sel, mflag, &set);
  }
}

void xsetun_(const int* lun) {
  if (*lun > 0) {
    const int sel = 1, set = 1;
    jorvak_ixsav_(&sel, lun, &set);
  }
}

void jorvak_xerrwd_(const char* msgtxt, const int* /*msglen*/, const int* /*msgnum*/,
                    const int* /*msglvl*/, const int* nival, const int* i1, const int* i2,
                    const int* nrval, const double* r1, const double* r2, int msgtxt_len) {
  const int sel_unit = 1, sel_switch = 2, no_set = 0, unused = 0;
  const int unit = jorvak_ixsav_(&sel_unit, &unused, &no_set);
  const int print = jorvak_ixsav_(&sel_switch, &unused, &no_set);
  if (print != 0) {
    std::FILE* out = unit_stream(unit);
    std::fputc(' ', out);
    if (msgtxt_len > 0) std::fwrite(msgtxt, 1, static_cast<std::size_t>(msgtxt_len), out);
    std::fputc('\n', out);
    char f1[24], f2[24];
    if (*nival == 1) {
      format_i10(*i1, f1);
      std::fprintf(out, "      In above message,  I1 =%s\n", f1);
    } else if (*nival == 2) {
      format_i10(*i1, f1);
      format_i10(*i2, f2);
      std::fprintf(out, "      In above message,  I1 =%s   I2 =%s\n", f1, f2);
    }
    if (*nrval == 1) {
      format_d21_13(*r1, f1);
      std::fprintf(out, "      In above message,  R1 =%s\n", f1);
    } else if (*nrval == 2) {
      format_d21_13(*r1, f1);
      format_d21_13(*r2, f2);
      std::fprintf(out, "      In above,  R1 =%s   R2 =%s\n", f1, f2);
    }
    std::fflush(out);
  }
  // A message of level 2 reports an aborted run. It returns like any other: the
  // driver that wrote it hands a failure status to its caller, and the process
  // (a simulation host, a test, an interpreter) decides what happens next.
}

}  // extern "C"

namespace Jorvak {
namespace odepack {

void print_message(const MessageText& msg, int var_length, int level, int nival, int i1,
                   int i2, int nrval, double r1, double r2) {
  char text[128];
  if (var_length > static_cast<int>(sizeof text)) var_length = sizeof text;
  std::memset(text, ' ', sizeof text);
  // The text may be stored without its trailing blanks.
  int len = msg.length < var_length ? msg.length : var_length;
  std::memcpy(text, msg.text, strnlen(msg.text, static_cast<std::size_t>(len)));
  jorvak_xerrwd_(text, &msg.length, &msg.number, &level, &nival, &i1, &i2, &nrval, &r1, &r2,
                 var_length);
}

}  // namespace odepack
}  // namespace Jorvak
