// For per-thread objects that other files use by name.
#pragma once

// Such accesses take the general TLS model. With the usual one, GCC's null checks in sanitizer
// builds test flags that the linker's rewriting of the access no longer sets, and report a null
// pointer that is not there; the general model's accesses are rewritten safely.
#if defined(__GNUC__) && !defined(__clang__) && defined(__ELF__)
#define VELTO_MODULE_TLS __attribute__((tls_model("global-dynamic")))
#else
#define VELTO_MODULE_TLS
#endif
