// What the typed functions of <Morvantiquelax.h> call without R objects: the
// single draws (doubles in, one double out) and the random-number scope.
//
// The random-number scope.  While C code draws, R's generator keeps its
// state in R's memory; between R calls it is in the variable .Random.seed.
// GetRNGstate copies the variable into memory, PutRNGstate copies memory
// into a new variable (for the default generator an allocation of 2.5 kB).
// R code does both around every draw, and so does Rcpp's scope
// (Rcpp::RNGScope, which every function exported with Rcpp opens) at its
// start and end, also when it is opened inside another one: a scope opened
// around one call inside such a function reloads .Random.seed, which does not
// hold the draws the function has made since it started, and the call draws
// the same uniforms again.
//
// A call of the library therefore never reloads the state: it continues
// from R's memory, which R and every enclosing scope keep current, and saves
// it (PutRNGstate) after itself.  The one exception is a session in which R
// has not loaded the state yet (nothing drawn so far): then it is loaded
// once.  A client's Morvantiquelax::RNGScope loads the state when the
// outermost one opens, as Rcpp's scope does, so that a seed that R code set
// or assigned to .Random.seed (as parallel back-ends do in their workers) is
// followed; while it is open, calls neither load nor save, and Rcpp's scopes
// opened inside it do nothing either; the state is saved when the outermost
// one closes.
#include "native_calls.h"
#include "r_calls.h"
#include "r_thread.h"

#include <string>
#include <utility>

std::thread::id morvantiquelax::r_thread;

namespace {

using Morvantiquelax::native::done;
using Morvantiquelax::native::failed;
using Morvantiquelax::native::failure;
using Morvantiquelax::native::interrupted;
using Morvantiquelax::native::long_jump;

// Client random-number scopes that are open.
int open_scopes = 0;

// Whether R's generator state is known to be in R's memory.
bool state_loaded = false;

// The message of the calling thread's last failed call, for
// failure::message (a call from another thread fails too, with its own).
thread_local std::string last_message;

int fail(failure* f, std::string message) {
  last_message = std::move(message);
  f->message = last_message.c_str();
  return failed;
}

// The continuation token of the loads and saves below.
SEXP state_token = nullptr;

// Runs fn under R's unwind protection; an R error becomes outcome long_jump.
int protect(SEXP (*fn)(void*), failure* f) {
  try {
    morvantiquelax::protect_r_call(fn, nullptr, state_token);
    return done;
  } catch (Rcpp::LongjumpException& e) {
    f->token = e.token;
    return long_jump;
  }
}

// Loads the state when R's memory has never held it.  Memory that was never
// loaded is all zeros, so the test saves memory into .Random.seed, looks at
// the words, and puts the variable back as it was.
SEXP load_if_never_loaded(void*) {
  SEXP before = PROTECT(Rf_findVarInFrame(R_GlobalEnv, R_SeedsSymbol));
  PutRNGstate();
  SEXP saved = Rf_findVarInFrame(R_GlobalEnv, R_SeedsSymbol);
  bool loaded = false;
  if (TYPEOF(saved) == INTSXP) {
    for (R_xlen_t k = 1; k < XLENGTH(saved); ++k) loaded = loaded || INTEGER(saved)[k] != 0;
  }
  if (before != R_UnboundValue) Rf_defineVar(R_SeedsSymbol, before, R_GlobalEnv);
  if (!loaded) GetRNGstate();
  UNPROTECT(1);
  return R_NilValue;
}

int ensure_state_loaded(failure* f) {
  if (state_loaded) return done;
  const int result = protect(&load_if_never_loaded, f);
  state_loaded = result == done;
  return result;
}

SEXP save_state(void*) {
  PutRNGstate();
  return R_NilValue;
}

SEXP load_state(void*) {
  GetRNGstate();
  return R_NilValue;
}

// C-callable: opens (open != 0) or closes a random-number scope; open ==
// 2 opens a client's own scope, which loads the state when it is the
// outermost.  Closing without `f` lets an R error of the save jump (from a
// destructor).
int rng_scope(int open, failure* f) {
  failure unreported;
  const bool report = f != nullptr;
  if (!report) f = &unreported;
  if (!morvantiquelax::on_r_thread()) {
    return fail(f, Morvantiquelax::native::other_thread_message("RNGScope"));
  }
  if (open) {
    if (open == 2 && open_scopes == 0) {
      const int loaded = protect(&load_state, f);
      if (loaded != done) return loaded;
      state_loaded = true;
    } else {
      const int loaded = ensure_state_loaded(f);
      if (loaded != done) return loaded;
    }
    ++open_scopes;
    Rcpp::internal::beginSuspendRNGSynchronization();
    return done;
  }
  Rcpp::internal::endSuspendRNGSynchronization();
  if (--open_scopes > 0) return done;
  if (!report) {
    PutRNGstate();
    return done;
  }
  return protect(&save_state, f);
}

}  // namespace

int morvantiquelax::single_draw(const char* name, int arity, double (*draw)(const double*),
                                const double* args, int n_args, double* result, failure* f) {
  if (!morvantiquelax::on_r_thread()) {
    return fail(f, Morvantiquelax::native::other_thread_message(name));
  }
  if (n_args != arity) {
    return fail(f, std::string("Morvantiquelax::") + name +
                       ": the installed Morvantiquelax has no single draw with " +
                       std::to_string(n_args) +
                       " arguments; reinstall this package against the installed Morvantiquelax");
  }
  const bool own_scope = open_scopes == 0;
  if (own_scope) {
    const int loaded = ensure_state_loaded(f);
    if (loaded != done) return loaded;
  }
  int drawn = done;
  try {
    *result = draw(args);
  } catch (Rcpp::internal::InterruptedException&) {
    drawn = interrupted;
  } catch (Rcpp::LongjumpException& e) {
    f->token = e.token;
    drawn = long_jump;
  } catch (std::exception& e) {
    drawn = fail(f, e.what());
  } catch (...) {
    drawn = fail(f, "c++ exception (unknown reason)");
  }
  if (!own_scope) return drawn;
  // Saved also after a failure: the draws made up to it are R's.
  failure saving;
  const int saved = protect(&save_state, &saving);
  if (saved == done) return drawn;
  if (drawn == done) {
    f->token = saving.token;
    return saved;
  }
  R_ReleaseObject(saving.token);  // the routine's own failure is the one reported
  return drawn;
}

DL_FUNC morvantiquelax::rng_scope_callable() {
  return reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)(void)>(&rng_scope));
}
