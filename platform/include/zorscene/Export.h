/*
 * Keeps marked symbols exported even under -fvisibility=hidden, provided ZORSCENEFILE_BUILDING is
 * defined before inclusion.
 */
#pragma once

#if defined(ZORSCENEFILE_BUILDING)
#define ZORSCENEFILE_API __attribute__((visibility("default")))
#else
#define ZORSCENEFILE_API
#endif
