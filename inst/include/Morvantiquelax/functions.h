// Defines, in namespace Morvantiquelax, the typed client functions of the
// routines (Morvantiquelax/routines.h) and single draws
// (Morvantiquelax/single_draws.h) whose family the includer selects with
// MORVANTIQUELAX_PP_SELECTED(family), a macro giving 1 or 0.  No include
// guard: <Morvantiquelax.h> and each family header include it once.
#ifndef MORVANTIQUELAX_PP_SELECTED
#error "define MORVANTIQUELAX_PP_SELECTED(family) before including this file"
#endif

namespace Morvantiquelax {

#define MORVANTIQUELAX_ROUTINE(family, name, result, ...)   \
  MORVANTIQUELAX_PP_IF(MORVANTIQUELAX_PP_SELECTED(family),  \
                       MORVANTIQUELAX_DEFINE_FUNCTION(name, result, __VA_ARGS__))
#include <Morvantiquelax/routines.h>
#undef MORVANTIQUELAX_ROUTINE

#define MORVANTIQUELAX_SINGLE_DRAW(family, name, ...)        \
  MORVANTIQUELAX_PP_IF(MORVANTIQUELAX_PP_SELECTED(family),  \
                       MORVANTIQUELAX_DEFINE_SINGLE_DRAW(name, __VA_ARGS__))
#include <Morvantiquelax/single_draws.h>
#undef MORVANTIQUELAX_SINGLE_DRAW

}  // namespace Morvantiquelax
