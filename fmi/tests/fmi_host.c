/* A small FMI 1.0 host for the tests: loads an FMU binary with dlopen and runs the commands
 * of its arguments in order, printing one line per result, per failed call and per logger
 * call, for the tests to read.
 *
 *   fmi_host <binary> me|cs [--description FILE] <command>...
 *
 * The FMU root is the directory three levels above the binary; its modelDescription.xml (or
 * FILE, for a host that read the description from the archive and unpacked only binaries/ and
 * resources/) gives the GUID and the numbers of states and event indicators. Commands:
 *   instantiate NAME GUID     ("-" for the host's name or the description's GUID); an
 *                             instance made before stays alive, the commands go to the new one
 *   use K                     the commands go to the K-th instance made (from 0) again
 *   load BINARY               a further FMU binary of the same kind (another extraction), whose
 *                             description is read as the first one's; the next instantiate
 *                             makes an instance of it
 *   location uri|path|none    what fmiInstantiateSlave is given as fmuLocation: the FMU root as a
 *                             file URI (the default, as the standard has it), as a plain path, or
 *                             null
 *   rmtree DIR                removes DIR with everything in it (a host that cleans up the
 *                             extraction of an FMU it ran)
 *   copytree SRC DST          copies the directory SRC to DST (a host that extracts an FMU
 *                             afresh)
 *   unload                    dlclose of the current FMU binary (a host done with an extraction)
 *   maps TEXT                 prints "maps N": the number of files mapped into the process whose
 *                             path holds TEXT
 *   debug 0|1                 fmiSetDebugLogging
 *   setr|seti|setb VR VALUE, sets VR TEXT, getr|geti|getb|gets VR
 *   settime T                 (model exchange)
 *   init T0 TSTOP             fmiInitialize (model exchange: T0 via fmiSetTime) or
 *                             fmiInitializeSlave (TSTOP "-": no stop time)
 *   euler H TEND UVR YVR IN   explicit Euler with event handling up to TEND; IN: "sin3" sets
 *                             u = sin 3t before each evaluation, "none" leaves u; prints
 *                             "row t x... xd... u y" per step and "event t" per state event
 *   derivatives N             fmiGetDerivatives with the count N
 *   dostep T H                one fmiDoStep
 *   cosim H N YVR             N communication steps of H, "row t y" after each
 *   refused                   the co-simulation calls this FMU refuses
 *   nulls                     every call that reads or writes values, with a null in each
 *                             pointer argument in turn (counts of 1, or nx and ni)
 *   filelimit FILE            no file of the process grows beyond the size FILE has now
 *                             (a full disk; SIGXFSZ ignored)
 *   threads N1 D1 N2 D2 T0 TSTOP
 *                             two instances of the current FMU, named N1 and N2, made and
 *                             initialised at once from two threads, each with its output
 *                             directory (string parameter 0) set to D1 or D2 before init; the
 *                             commands then go to the second ("use" reaches both)
 *   terminate, reset, free
 * Output: "log STATUS CATEGORY {INSTANCE} MESSAGE" per logger call, "fail FUNCTION STATUS" per call that
 * did not return fmiOK, "value VR X" per get, "time T" at the end of euler and cosim. */

#define _XOPEN_SOURCE 700
#include <dlfcn.h>
#include <ftw.h>
#include <math.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fmi/fmi1.h"

static int cosim;
/* The FMU binaries loaded (one per extraction) and what their descriptions say. */
struct Fmu {
  void *binary;
  char root[4096], guid[256];
  int nx, ni;
};
static struct Fmu fmus[256];
static int nFmus;
/* Every instance made, with the FMU it is of: alive (and reachable, so that the leak checker of
 * the sanitizer build sees no lost handle) until it is freed or the process ends. */
static struct {
  fmiComponent component;
  int fmu;
} instances[256];
static int nInstances;
/* The instance the commands go to, and its FMU (or the FMU loaded last, before its first
 * instance). */
static fmiComponent instance;
static int current = -1;
static void *binary;
static char *root, *guid;
static int nx, ni;
static enum { locationURI, locationPath, locationNone } locationForm = locationURI;

static void selectFmu(int k) {
  binary = fmus[k].binary;
  root = fmus[k].root;
  guid = fmus[k].guid;
  nx = fmus[k].nx;
  ni = fmus[k].ni;
}

static void logger(fmiComponent c, fmiString instanceName, fmiStatus status, fmiString category, fmiString message, ...) {
  va_list args;
  (void)c;
  va_start(args, message);
  printf("log %d %s {%s} ", (int)status, category, instanceName);
  vprintf(message, args);
  printf("\n");
  va_end(args);
  fflush(stdout);
}

static void *fn(const char *name) {
  char full[256];
  void *f;
  snprintf(full, sizeof(full), "jorvak_%s", name);
  f = dlsym(binary, full);
  if (!f) {
    printf("missing %s\n", full);
    exit(3);
  }
  return f;
}

static void check(const char *name, fmiStatus s) {
  if (s != fmiOK) printf("fail %s %d\n", name, (int)s);
  fflush(stdout);
}

/* The value of attribute `name` of the model description's root element ("" if absent). */
static void attribute(const char *text, const char *name, char *out, size_t size) {
  char key[128];
  const char *p;
  size_t n = 0;
  snprintf(key, sizeof(key), " %s=\"", name);
  out[0] = 0;
  p = strstr(text, key);
  if (!p) return;
  p += strlen(key);
  while (p[n] && p[n] != '"' && n + 1 < size) ++n;
  memcpy(out, p, n);
  out[n] = 0;
}

static void readDescription(struct Fmu *fmu, const char *binaryPath, const char *description) {
  char file[4200], *text, value[64];
  char *dir = fmu->root;
  FILE *f;
  long size;
  int i;
  size_t len;
  strncpy(dir, binaryPath, sizeof(fmu->root) - 1);
  for (i = 0; i < 3; ++i) {
    char *slash = strrchr(dir, '/');
    if (slash) *slash = 0;
  }
  if (description)
    snprintf(file, sizeof(file), "%s", description);
  else
    snprintf(file, sizeof(file), "%s/modelDescription.xml", dir);
  f = fopen(file, "rb");
  if (!f) {
    printf("no %s\n", file);
    exit(3);
  }
  fseek(f, 0, SEEK_END);
  size = ftell(f);
  fseek(f, 0, SEEK_SET);
  text = malloc((size_t)size + 1);
  len = fread(text, 1, (size_t)size, f);
  text[len] = 0;
  fclose(f);
  attribute(text, "guid", fmu->guid, sizeof(fmu->guid));
  attribute(text, "numberOfContinuousStates", value, sizeof(value));
  fmu->nx = atoi(value);
  attribute(text, "numberOfEventIndicators", value, sizeof(value));
  fmu->ni = atoi(value);
  free(text);
}

/* A copy of the directory SRC at DST, by cp (paths of the tests, no shell words). */
static void copyTree(const char *from, const char *to) {
  pid_t pid = fork();
  int status = 0;
  if (pid == 0) {
    execlp("cp", "cp", "-r", from, to, (char *)NULL);
    _exit(127);
  }
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    printf("copytree failed %s\n", from);
}

/* The distinct files mapped into this process whose path holds `text`. */
static int mappedFiles(const char *text) {
  static char seen[1024][512];
  int n = 0;
  char line[4096];
  FILE *maps = fopen("/proc/self/maps", "r");
  if (!maps) return -1;
  while (fgets(line, sizeof(line), maps)) {
    const char *path = strchr(line, '/');
    int k;
    if (!path || !strstr(path, text)) continue;
    line[strcspn(line, "\n")] = 0;
    for (k = 0; k < n && strcmp(seen[k], path) != 0; ++k) {
    }
    if (k == n && n < 1024) {
      snprintf(seen[n], sizeof(seen[n]), "%s", path);
      ++n;
    }
  }
  fclose(maps);
  return n;
}

/* Loads the FMU binary of another (or the first) extraction and makes it the current FMU. */
static int loadFmu(const char *binaryPath, const char *description) {
  struct Fmu *fmu;
  if (nFmus == (int)(sizeof(fmus) / sizeof(fmus[0]))) {
    fprintf(stderr, "fmi_host: too many FMU binaries\n");
    return 0;
  }
  fmu = &fmus[nFmus];
  readDescription(fmu, binaryPath, description);
  fmu->binary = dlopen(binaryPath, RTLD_NOW | RTLD_LOCAL);
  if (!fmu->binary) {
    printf("dlopen %s\n", dlerror());
    return 0;
  }
  selectFmu(nFmus++);
  return 1;
}

/* The FMU root as fmuLocation: "file://" and the path, each byte that is no unreserved
 * character of a URI or '/' written as %XX. */
static const char *fmuLocation(void) {
  static char uri[3 * 4096 + 8];
  const char *p;
  char *out = uri;
  if (locationForm == locationNone) return NULL;
  if (locationForm == locationPath) return root;
  out += sprintf(out, "file://");
  for (p = root; *p; ++p) {
    const unsigned char c = (unsigned char)*p;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || strchr("-._~/", c))
      *out++ = (char)c;
    else
      out += sprintf(out, "%%%02X", c);
  }
  *out = 0;
  return uri;
}

static int removeEntry(const char *path, const struct stat *st, int flag, struct FTW *ftw) {
  (void)st;
  (void)flag;
  (void)ftw;
  return remove(path);
}

typedef fmiStatus (*SetReal)(fmiComponent, const fmiValueReference[], size_t, const fmiReal[]);
typedef fmiStatus (*GetReal)(fmiComponent, const fmiValueReference[], size_t, fmiReal[]);
typedef fmiStatus (*SetInteger)(fmiComponent, const fmiValueReference[], size_t, const fmiInteger[]);
typedef fmiStatus (*GetInteger)(fmiComponent, const fmiValueReference[], size_t, fmiInteger[]);
typedef fmiStatus (*SetBoolean)(fmiComponent, const fmiValueReference[], size_t, const fmiBoolean[]);
typedef fmiStatus (*GetBoolean)(fmiComponent, const fmiValueReference[], size_t, fmiBoolean[]);
typedef fmiStatus (*SetString)(fmiComponent, const fmiValueReference[], size_t, const fmiString[]);
typedef fmiStatus (*GetString)(fmiComponent, const fmiValueReference[], size_t, fmiString[]);
typedef fmiStatus (*OfInstance)(fmiComponent);
typedef fmiStatus (*WithReal)(fmiComponent, fmiReal);
typedef fmiStatus (*WithBoolean)(fmiComponent, fmiBoolean);
typedef fmiStatus (*WithVector)(fmiComponent, fmiReal[], size_t);
typedef fmiStatus (*WithConstVector)(fmiComponent, const fmiReal[], size_t);
typedef fmiStatus (*Completed)(fmiComponent, fmiBoolean *);
typedef fmiStatus (*Initialize)(fmiComponent, fmiBoolean, fmiReal, fmiEventInfo *);
typedef fmiStatus (*EventUpdate)(fmiComponent, fmiBoolean, fmiEventInfo *);
typedef fmiStatus (*InitializeSlave)(fmiComponent, fmiReal, fmiBoolean, fmiReal);
typedef fmiStatus (*DoStep)(fmiComponent, fmiReal, fmiReal, fmiBoolean);
typedef fmiStatus (*StatusOf)(fmiComponent, fmiStatusKind, void *);
typedef fmiStatus (*Derivatives)(fmiComponent, const fmiValueReference[], size_t, const fmiInteger[], fmiReal[]);
typedef fmiComponent (*InstantiateModel)(fmiString, fmiString, fmiCallbackFunctions, fmiBoolean);
typedef fmiComponent (*InstantiateSlave)(fmiString, fmiString, fmiString, fmiString, fmiReal, fmiBoolean, fmiBoolean,
                                         fmiCoSimCallbackFunctions, fmiBoolean);
typedef void (*Free)(fmiComponent);

static fmiEventInfo eventInfo;

static double getReal(fmiValueReference vr) {
  fmiReal v = NAN;
  check("fmiGetReal", ((GetReal)fn("fmiGetReal"))(instance, &vr, 1, &v));
  return v;
}

static void setReal(fmiValueReference vr, double v) { check("fmiSetReal", ((SetReal)fn("fmiSetReal"))(instance, &vr, 1, &v)); }

static void handleEvent(fmiReal *x) {
  check("fmiEventUpdate", ((EventUpdate)fn("fmiEventUpdate"))(instance, fmiFalse, &eventInfo));
  if (eventInfo.stateValuesChanged) check("fmiGetContinuousStates", ((WithVector)fn("fmiGetContinuousStates"))(instance, x, (size_t)nx));
}

/* Explicit Euler: t_k = t0 + k h; an event when an indicator changes sign (> 0 against not),
 * at a due time event, or when the FMU asks for it after a completed step. */
static void euler(double h, double tEnd, long uvr, long yvr, const char *input) {
  fmiReal *x = calloc((size_t)nx + 1, sizeof(fmiReal)), *xd = calloc((size_t)nx + 1, sizeof(fmiReal));
  fmiReal *ev = calloc((size_t)ni + 1, sizeof(fmiReal)), *evOld = calloc((size_t)ni + 1, sizeof(fmiReal));
  const double t0 = 0;
  long k, steps = lround(tEnd / h);
  int i;
  check("fmiGetContinuousStates", ((WithVector)fn("fmiGetContinuousStates"))(instance, x, (size_t)nx));
  check("fmiGetEventIndicators", ((WithVector)fn("fmiGetEventIndicators"))(instance, evOld, (size_t)ni));
  for (k = 0; k <= steps; ++k) {
    const double t = t0 + (double)k * h;
    fmiBoolean callEventUpdate = fmiFalse;
    int event = 0;
    double u = 0;
    check("fmiSetTime", ((WithReal)fn("fmiSetTime"))(instance, t));
    check("fmiSetContinuousStates", ((WithConstVector)fn("fmiSetContinuousStates"))(instance, x, (size_t)nx));
    if (uvr >= 0 && strcmp(input, "sin3") == 0) setReal((fmiValueReference)uvr, sin(3 * t));
    if (uvr >= 0) u = getReal((fmiValueReference)uvr);
    check("fmiGetEventIndicators", ((WithVector)fn("fmiGetEventIndicators"))(instance, ev, (size_t)ni));
    for (i = 0; i < ni; ++i)
      if ((ev[i] > 0) != (evOld[i] > 0)) event = 1;
    if (event || (eventInfo.upcomingTimeEvent && t >= eventInfo.nextEventTime - 1e-12 * (fabs(t) + 1))) {
      if (event) printf("event %.17g\n", t);
      handleEvent(x);
      check("fmiSetContinuousStates", ((WithConstVector)fn("fmiSetContinuousStates"))(instance, x, (size_t)nx));
      check("fmiGetEventIndicators", ((WithVector)fn("fmiGetEventIndicators"))(instance, ev, (size_t)ni));
    }
    for (i = 0; i < ni; ++i) evOld[i] = ev[i];
    check("fmiGetDerivatives", ((WithVector)fn("fmiGetDerivatives"))(instance, xd, (size_t)nx));
    printf("row %.17g", t);
    for (i = 0; i < nx; ++i) printf(" %.17g", x[i]);
    for (i = 0; i < nx; ++i) printf(" %.17g", xd[i]);
    printf(" %.17g %.17g\n", u, yvr >= 0 ? getReal((fmiValueReference)yvr) : 0.0);
    if (k == steps) break;
    for (i = 0; i < nx; ++i) x[i] += h * xd[i];
    check("fmiSetTime", ((WithReal)fn("fmiSetTime"))(instance, t0 + (double)(k + 1) * h));
    check("fmiSetContinuousStates", ((WithConstVector)fn("fmiSetContinuousStates"))(instance, x, (size_t)nx));
    check("fmiCompletedIntegratorStep", ((Completed)fn("fmiCompletedIntegratorStep"))(instance, &callEventUpdate));
    if (callEventUpdate) handleEvent(x);
  }
  printf("time %.17g\n", t0 + (double)steps * h);
  free(x);
  free(xd);
  free(ev);
  free(evOld);
}

/* The calls of "nulls": a null in each pointer argument in turn, everything else valid. */
static void callWithNulls(void) {
  fmiValueReference vr = 0;
  fmiReal r = 0;
  fmiInteger i = 0;
  fmiString text = "x";
  check("fmiSetReal", ((SetReal)fn("fmiSetReal"))(instance, NULL, 1, &r));
  check("fmiSetReal", ((SetReal)fn("fmiSetReal"))(instance, &vr, 1, NULL));
  check("fmiSetInteger", ((SetInteger)fn("fmiSetInteger"))(instance, &vr, 1, NULL));
  check("fmiSetBoolean", ((SetBoolean)fn("fmiSetBoolean"))(instance, &vr, 1, NULL));
  check("fmiSetString", ((SetString)fn("fmiSetString"))(instance, NULL, 1, &text));
  check("fmiSetString", ((SetString)fn("fmiSetString"))(instance, &vr, 1, NULL));
  check("fmiGetReal", ((GetReal)fn("fmiGetReal"))(instance, NULL, 1, &r));
  check("fmiGetReal", ((GetReal)fn("fmiGetReal"))(instance, &vr, 1, NULL));
  check("fmiGetInteger", ((GetInteger)fn("fmiGetInteger"))(instance, &vr, 1, NULL));
  check("fmiGetBoolean", ((GetBoolean)fn("fmiGetBoolean"))(instance, &vr, 1, NULL));
  check("fmiGetString", ((GetString)fn("fmiGetString"))(instance, NULL, 1, &text));
  check("fmiGetString", ((GetString)fn("fmiGetString"))(instance, &vr, 1, NULL));
  if (cosim) {
    check("fmiSetRealInputDerivatives", ((Derivatives)fn("fmiSetRealInputDerivatives"))(instance, &vr, 1, NULL, &r));
    check("fmiGetRealOutputDerivatives", ((Derivatives)fn("fmiGetRealOutputDerivatives"))(instance, &vr, 1, &i, NULL));
    check("fmiGetStatus", ((StatusOf)fn("fmiGetStatus"))(instance, fmiDoStepStatus, NULL));
    check("fmiGetRealStatus", ((StatusOf)fn("fmiGetRealStatus"))(instance, fmiLastSuccessfulTime, NULL));
    check("fmiGetIntegerStatus", ((StatusOf)fn("fmiGetIntegerStatus"))(instance, fmiDoStepStatus, NULL));
    check("fmiGetBooleanStatus", ((StatusOf)fn("fmiGetBooleanStatus"))(instance, fmiDoStepStatus, NULL));
    check("fmiGetStringStatus", ((StatusOf)fn("fmiGetStringStatus"))(instance, fmiPendingStatus, NULL));
    return;
  }
  check("fmiInitialize", ((Initialize)fn("fmiInitialize"))(instance, fmiFalse, 0, NULL));
  check("fmiEventUpdate", ((EventUpdate)fn("fmiEventUpdate"))(instance, fmiFalse, NULL));
  check("fmiCompletedIntegratorStep", ((Completed)fn("fmiCompletedIntegratorStep"))(instance, NULL));
  check("fmiSetContinuousStates", ((WithConstVector)fn("fmiSetContinuousStates"))(instance, NULL, (size_t)nx));
  check("fmiGetContinuousStates", ((WithVector)fn("fmiGetContinuousStates"))(instance, NULL, (size_t)nx));
  check("fmiGetNominalContinuousStates", ((WithVector)fn("fmiGetNominalContinuousStates"))(instance, NULL, (size_t)nx));
  check("fmiGetDerivatives", ((WithVector)fn("fmiGetDerivatives"))(instance, NULL, (size_t)nx));
  check("fmiGetStateValueReferences",
        ((fmiStatus(*)(fmiComponent, fmiValueReference *, size_t))fn("fmiGetStateValueReferences"))(instance, NULL, (size_t)nx));
  if (ni > 0) check("fmiGetEventIndicators", ((WithVector)fn("fmiGetEventIndicators"))(instance, NULL, (size_t)ni));
}

/* One instance made and initialised by a thread of its own. */
struct ThreadedInstance {
  const char *name, *outputDir, *location;
  double t0, tStop;
  int stopDefined;
  fmiComponent component;
};

static void *instantiateAndInitialize(void *arg) {
  struct ThreadedInstance *job = arg;
  fmiValueReference vr = 0;
  fmiString dir = job->outputDir;
  fmiEventInfo info;
  if (cosim) {
    fmiCoSimCallbackFunctions f = {logger, calloc, free, NULL};
    job->component = ((InstantiateSlave)fn("fmiInstantiateSlave"))(job->name, guid, job->location, "application/x-fmu-sharedlibrary",
                                                                   0, fmiFalse, fmiFalse, f, fmiFalse);
  } else {
    fmiCallbackFunctions f = {logger, calloc, free};
    job->component = ((InstantiateModel)fn("fmiInstantiateModel"))(job->name, guid, f, fmiFalse);
  }
  if (!job->component) return NULL;
  check("fmiSetString", ((SetString)fn("fmiSetString"))(job->component, &vr, 1, &dir));
  if (cosim)
    check("fmiInitializeSlave",
          ((InitializeSlave)fn("fmiInitializeSlave"))(job->component, job->t0, (fmiBoolean)job->stopDefined, job->tStop));
  else {
    check("fmiSetTime", ((WithReal)fn("fmiSetTime"))(job->component, job->t0));
    check("fmiInitialize", ((Initialize)fn("fmiInitialize"))(job->component, fmiFalse, 0, &info));
  }
  return NULL;
}

int main(int argc, char **argv) {
  int a = 3;
  double t = 0;
  const char *description = NULL;
  if (argc < 3) {
    fprintf(stderr, "usage: fmi_host <binary> me|cs [--description FILE] <command>...\n");
    return 2;
  }
  cosim = strcmp(argv[2], "cs") == 0;
  if (argc > 4 && strcmp(argv[3], "--description") == 0) {
    description = argv[4];
    a = 5;
  }
  if (!loadFmu(argv[1], description)) return 3;
  for (; a < argc; ++a) {
    const char *c = argv[a];
    if (strcmp(c, "instantiate") == 0 && a + 2 < argc) {
      const char *name = strcmp(argv[a + 1], "-") == 0 ? "host" : argv[a + 1];
      const char *g = strcmp(argv[a + 2], "-") == 0 ? guid : argv[a + 2];
      a += 2;
      if (nInstances == (int)(sizeof(instances) / sizeof(instances[0]))) {
        fprintf(stderr, "fmi_host: too many instances\n");
        return 2;
      }
      if (cosim) {
        fmiCoSimCallbackFunctions f = {logger, calloc, free, NULL};
        instance = ((InstantiateSlave)fn("fmiInstantiateSlave"))(name, g, fmuLocation(), "application/x-fmu-sharedlibrary", 0,
                                                                 fmiFalse, fmiFalse, f, fmiFalse);
      } else {
        fmiCallbackFunctions f = {logger, calloc, free};
        instance = ((InstantiateModel)fn("fmiInstantiateModel"))(name, g, f, fmiFalse);
      }
      current = nInstances++;
      instances[current].component = instance;
      instances[current].fmu = nFmus - 1;
      printf("instance %s\n", instance ? "yes" : "null");
    } else if (strcmp(c, "use") == 0 && a + 1 < argc) {
      const int k = atoi(argv[++a]);
      if (k < 0 || k >= nInstances) {
        fprintf(stderr, "fmi_host: no instance %d\n", k);
        return 2;
      }
      current = k;
      instance = instances[k].component;
      selectFmu(instances[k].fmu);
    } else if (strcmp(c, "load") == 0 && a + 1 < argc) {
      if (!loadFmu(argv[++a], NULL)) return 3;
    } else if (strcmp(c, "location") == 0 && a + 1 < argc) {
      const char *form = argv[++a];
      locationForm = strcmp(form, "path") == 0 ? locationPath : strcmp(form, "none") == 0 ? locationNone : locationURI;
    } else if (strcmp(c, "copytree") == 0 && a + 2 < argc) {
      copyTree(argv[a + 1], argv[a + 2]);
      a += 2;
    } else if (strcmp(c, "unload") == 0) {
      int k;
      for (k = 0; k < nFmus; ++k)
        if (fmus[k].binary == binary) fmus[k].binary = NULL;
      if (binary) dlclose(binary);
      binary = NULL;
    } else if (strcmp(c, "maps") == 0 && a + 1 < argc) {
      printf("maps %d\n", mappedFiles(argv[++a]));
    } else if (strcmp(c, "rmtree") == 0 && a + 1 < argc) {
      if (nftw(argv[++a], removeEntry, 16, FTW_DEPTH | FTW_PHYS) != 0) printf("rmtree failed %s\n", argv[a]);
    } else if (strcmp(c, "debug") == 0 && a + 1 < argc) {
      check("fmiSetDebugLogging", ((WithBoolean)fn("fmiSetDebugLogging"))(instance, (fmiBoolean)atoi(argv[++a])));
    } else if (strcmp(c, "setr") == 0 && a + 2 < argc) {
      setReal((fmiValueReference)strtoul(argv[a + 1], NULL, 10), strtod(argv[a + 2], NULL));
      a += 2;
    } else if (strcmp(c, "seti") == 0 && a + 2 < argc) {
      fmiValueReference vr = (fmiValueReference)strtoul(argv[a + 1], NULL, 10);
      fmiInteger v = atoi(argv[a + 2]);
      check("fmiSetInteger", ((SetInteger)fn("fmiSetInteger"))(instance, &vr, 1, &v));
      a += 2;
    } else if (strcmp(c, "setb") == 0 && a + 2 < argc) {
      fmiValueReference vr = (fmiValueReference)strtoul(argv[a + 1], NULL, 10);
      fmiBoolean v = (fmiBoolean)atoi(argv[a + 2]);
      check("fmiSetBoolean", ((SetBoolean)fn("fmiSetBoolean"))(instance, &vr, 1, &v));
      a += 2;
    } else if (strcmp(c, "sets") == 0 && a + 2 < argc) {
      fmiValueReference vr = (fmiValueReference)strtoul(argv[a + 1], NULL, 10);
      fmiString v = argv[a + 2];
      check("fmiSetString", ((SetString)fn("fmiSetString"))(instance, &vr, 1, &v));
      a += 2;
    } else if (strcmp(c, "getr") == 0 && a + 1 < argc) {
      fmiValueReference vr = (fmiValueReference)strtoul(argv[++a], NULL, 10);
      fmiReal v = NAN;
      fmiStatus s = ((GetReal)fn("fmiGetReal"))(instance, &vr, 1, &v);
      check("fmiGetReal", s);
      if (s == fmiOK) printf("value %u %.17g\n", vr, v);
    } else if (strcmp(c, "geti") == 0 && a + 1 < argc) {
      fmiValueReference vr = (fmiValueReference)strtoul(argv[++a], NULL, 10);
      fmiInteger v = 0;
      fmiStatus s = ((GetInteger)fn("fmiGetInteger"))(instance, &vr, 1, &v);
      check("fmiGetInteger", s);
      if (s == fmiOK) printf("value %u %d\n", vr, v);
    } else if (strcmp(c, "getb") == 0 && a + 1 < argc) {
      fmiValueReference vr = (fmiValueReference)strtoul(argv[++a], NULL, 10);
      fmiBoolean v = 0;
      fmiStatus s = ((GetBoolean)fn("fmiGetBoolean"))(instance, &vr, 1, &v);
      check("fmiGetBoolean", s);
      if (s == fmiOK) printf("value %u %d\n", vr, (int)v);
    } else if (strcmp(c, "gets") == 0 && a + 1 < argc) {
      fmiValueReference vr = (fmiValueReference)strtoul(argv[++a], NULL, 10);
      fmiString v = NULL;
      fmiStatus s = ((GetString)fn("fmiGetString"))(instance, &vr, 1, &v);
      check("fmiGetString", s);
      if (s == fmiOK) printf("value %u %s\n", vr, v);
    } else if (strcmp(c, "settime") == 0 && a + 1 < argc) {
      check("fmiSetTime", ((WithReal)fn("fmiSetTime"))(instance, strtod(argv[++a], NULL)));
    } else if (strcmp(c, "init") == 0 && a + 2 < argc) {
      const double t0 = strtod(argv[a + 1], NULL);
      const int stopDefined = strcmp(argv[a + 2], "-") != 0;
      const double tStop = stopDefined ? strtod(argv[a + 2], NULL) : 0;
      a += 2;
      t = t0;
      if (cosim)
        check("fmiInitializeSlave", ((InitializeSlave)fn("fmiInitializeSlave"))(instance, t0, (fmiBoolean)stopDefined, tStop));
      else {
        check("fmiSetTime", ((WithReal)fn("fmiSetTime"))(instance, t0));
        check("fmiInitialize", ((Initialize)fn("fmiInitialize"))(instance, fmiFalse, 0, &eventInfo));
      }
    } else if (strcmp(c, "euler") == 0 && a + 5 < argc) {
      euler(strtod(argv[a + 1], NULL), strtod(argv[a + 2], NULL), atol(argv[a + 3]), atol(argv[a + 4]), argv[a + 5]);
      a += 5;
    } else if (strcmp(c, "derivatives") == 0 && a + 1 < argc) {
      const size_t n = (size_t)atol(argv[++a]);
      fmiReal *d = calloc(n + 1, sizeof(fmiReal));
      check("fmiGetDerivatives", ((WithVector)fn("fmiGetDerivatives"))(instance, d, n));
      free(d);
    } else if (strcmp(c, "dostep") == 0 && a + 2 < argc) {
      check("fmiDoStep", ((DoStep)fn("fmiDoStep"))(instance, strtod(argv[a + 1], NULL), strtod(argv[a + 2], NULL), fmiTrue));
      a += 2;
    } else if (strcmp(c, "cosim") == 0 && a + 3 < argc) {
      const double H = strtod(argv[a + 1], NULL);
      const long n = atol(argv[a + 2]), yvr = atol(argv[a + 3]);
      const double t0 = t;
      long k;
      a += 3;
      for (k = 0; k < n; ++k) {
        check("fmiDoStep", ((DoStep)fn("fmiDoStep"))(instance, t0 + (double)k * H, H, fmiTrue));
        printf("row %.17g %.17g\n", t0 + (double)(k + 1) * H, yvr >= 0 ? getReal((fmiValueReference)yvr) : 0.0);
      }
      t = t0 + (double)n * H;
      printf("time %.17g\n", t);
    } else if (strcmp(c, "refused") == 0) {
      fmiValueReference vr = 0;
      fmiInteger order = 1;
      fmiReal value = 0;
      fmiStatus st;
      check("fmiCancelStep", ((OfInstance)fn("fmiCancelStep"))(instance));
      check("fmiSetRealInputDerivatives", ((Derivatives)fn("fmiSetRealInputDerivatives"))(instance, &vr, 1, &order, &value));
      check("fmiGetRealOutputDerivatives", ((Derivatives)fn("fmiGetRealOutputDerivatives"))(instance, &vr, 1, &order, &value));
      check("fmiGetStatus", ((StatusOf)fn("fmiGetStatus"))(instance, fmiDoStepStatus, &st));
      check("fmiGetRealStatus", ((StatusOf)fn("fmiGetRealStatus"))(instance, fmiLastSuccessfulTime, &value));
      check("fmiGetIntegerStatus", ((StatusOf)fn("fmiGetIntegerStatus"))(instance, fmiDoStepStatus, &order));
      check("fmiGetBooleanStatus", ((StatusOf)fn("fmiGetBooleanStatus"))(instance, fmiDoStepStatus, &order));
      check("fmiGetStringStatus", ((StatusOf)fn("fmiGetStringStatus"))(instance, fmiPendingStatus, &vr));
    } else if (strcmp(c, "nulls") == 0) {
      callWithNulls();
    } else if (strcmp(c, "filelimit") == 0 && a + 1 < argc) {
      /* A full disk from here on: no file of the process may grow beyond the size that
       * FILE has now, and a write beyond fails (SIGXFSZ ignored). */
      struct stat st;
      struct rlimit limit;
      if (stat(argv[++a], &st) != 0 || getrlimit(RLIMIT_FSIZE, &limit) != 0) {
        printf("filelimit failed %s\n", argv[a]);
        return 2;
      }
      signal(SIGXFSZ, SIG_IGN);
      limit.rlim_cur = (rlim_t)st.st_size;
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        printf("filelimit failed %s\n", argv[a]);
        return 2;
      }
    } else if (strcmp(c, "threads") == 0 && a + 6 < argc) {
      struct ThreadedInstance jobs[2];
      pthread_t threads[2];
      int k;
      if (nInstances + 2 > (int)(sizeof(instances) / sizeof(instances[0]))) {
        fprintf(stderr, "fmi_host: too many instances\n");
        return 2;
      }
      for (k = 0; k < 2; ++k) {
        jobs[k].name = argv[a + 1 + 2 * k];
        jobs[k].outputDir = argv[a + 2 + 2 * k];
        jobs[k].t0 = strtod(argv[a + 5], NULL);
        jobs[k].stopDefined = strcmp(argv[a + 6], "-") != 0;
        jobs[k].tStop = jobs[k].stopDefined ? strtod(argv[a + 6], NULL) : 0;
        jobs[k].component = NULL;
        /* Made here: its buffer is shared. */
        jobs[k].location = fmuLocation();
      }
      t = jobs[0].t0;
      a += 6;
      for (k = 0; k < 2; ++k)
        if (pthread_create(&threads[k], NULL, instantiateAndInitialize, &jobs[k]) != 0) {
          fprintf(stderr, "fmi_host: no thread\n");
          return 2;
        }
      for (k = 0; k < 2; ++k) pthread_join(threads[k], NULL);
      for (k = 0; k < 2; ++k) {
        current = nInstances++;
        instances[current].component = instance = jobs[k].component;
        instances[current].fmu = nFmus - 1;
        printf("instance %s\n", instance ? "yes" : "null");
      }
    } else if (strcmp(c, "terminate") == 0) {
      check(cosim ? "fmiTerminateSlave" : "fmiTerminate", ((OfInstance)fn(cosim ? "fmiTerminateSlave" : "fmiTerminate"))(instance));
    } else if (strcmp(c, "reset") == 0) {
      check("fmiResetSlave", ((OfInstance)fn("fmiResetSlave"))(instance));
    } else if (strcmp(c, "free") == 0) {
      ((Free)fn(cosim ? "fmiFreeSlaveInstance" : "fmiFreeModelInstance"))(instance);
      instance = NULL;
      if (current >= 0) instances[current].component = NULL;
    } else {
      printf("unknown command %s\n", c);
      return 2;
    }
  }
  return 0;
}
