#pragma once

// Marks the plug-in's exported surface. Everything else is hidden (the targets are built with
// hidden visibility). The folder libraries that make up the plug-in are compiled with
// VLRN_CONVERTERS_BUILDING so that the marked symbols keep default visibility.
#if defined(VLRN_CONVERTERS_BUILDING)
#define VLRN_CONVERTERS_API __attribute__((visibility("default")))
#else
#define VLRN_CONVERTERS_API
#endif
