/*
 * Gives marked declarations an export attribute only when ZORSDK_BUILDING is defined.
 */
#pragma once

#if defined(ZORSDK_BUILDING)
/* Keeps them exported even under -fvisibility=hidden. */
#define ZORSDK_API __attribute__((visibility("default")))
#else
#define ZORSDK_API
#endif
