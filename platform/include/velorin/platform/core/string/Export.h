/*
 * Exports the core string symbols only while their library is built.
 */
#pragma once

#if defined(VLRN_CORESTRING_BUILDING)
#define VLRN_CORESTRING_API __attribute__((visibility("default")))
#else
#define VLRN_CORESTRING_API
#endif
