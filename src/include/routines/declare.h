// Declares the routines of the families that the including header asked for
// with `#define MORVANTIQUELAX_WANT_<family> MORVANTIQUELAX_PP_PROBE`, with the
// native signatures of the routine table, and their single draws
// (morvantiquelax::<name>_single, Morvantiquelax/single_draws.h).  No include
// guard: each subsystem header includes it once for its own family.
#include <Morvantiquelax/preprocessor.h>

#define MORVANTIQUELAX_ROUTINE(family, name, result, ...)        \
  MORVANTIQUELAX_PP_IF(MORVANTIQUELAX_PP_WANTED(family),         \
                       MORVANTIQUELAX_DECLARE(name, result, __VA_ARGS__))
#include <Morvantiquelax/routines.h>
#undef MORVANTIQUELAX_ROUTINE

#define MORVANTIQUELAX_SINGLE_DRAW(family, name, ...)                           \
  MORVANTIQUELAX_PP_IF(MORVANTIQUELAX_PP_WANTED(family), namespace morvantiquelax { \
    MORVANTIQUELAX_DECLARE(name##_single, double, __VA_ARGS__)                   \
  })
#include <Morvantiquelax/single_draws.h>
#undef MORVANTIQUELAX_SINGLE_DRAW
