// One step per row of one group of the PLL legal-value keys, in the keys' order: the includer
// defines the step of the group it walks (PLL_STEP_IOPLL, PLL_STEP_CMU_SEL or PLL_STEP_CMU, each
// taking key, kind and parameter); the other groups expand to nothing. Every step macro is undefined
// afterwards, so the file is included once per walk (no include guard).
#ifndef PLL_STEP_IOPLL
#define PLL_STEP_IOPLL(key, kind, parameter)
#endif
#ifndef PLL_STEP_CMU_SEL
#define PLL_STEP_CMU_SEL(key, kind, parameter)
#endif
#ifndef PLL_STEP_CMU
#define PLL_STEP_CMU(key, kind, parameter)
#endif
#define PLL_LEGAL_KEY(group, key, kind, parameter, rule, argument) PLL_STEP_##group(key, kind, parameter)
#include "platform/pll/pll_legal_value_keys.def"
#undef PLL_LEGAL_KEY
#undef PLL_STEP_IOPLL
#undef PLL_STEP_CMU_SEL
#undef PLL_STEP_CMU
